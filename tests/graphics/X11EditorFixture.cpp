/*
 * Gives each test a fresh host window, plug-in and attached editor, while one X server lasts for
 * the whole suite.
 */
#include "tests/graphics/X11EditorFixture.h"

void X11EditorFixture::SetUpTestSuite()
{
  X11TestHost::StartServer();
}

void X11EditorFixture::TearDownTestSuite()
{
  X11TestHost::StopServer();
}

void X11EditorFixture::SetUp()
{
  x11 = std::make_unique<X11TestHost>(600, 300, 0x203040);
  ASSERT_TRUE(x11->Ok()) << x11->Error();
  plug = std::make_unique<EditorTestPlug>();
  graphics = AttachTestEditor(plug.get());
  ASSERT_TRUE(graphics->ImagesLoaded()) << graphics->LoadError();
}

void X11EditorFixture::TearDown()
{
  // The editor's window sits inside the host's, so the plug-in goes before x11 destroys the
  // parent.
  plug.reset();
  x11.reset();
}
