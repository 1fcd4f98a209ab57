#pragma once

#include "tests/graphics/EditorTestPlug.h"
#include "tests/graphics/X11TestHost.h"

#include <gtest/gtest.h>

#include <memory>

// The test plug-in with its editor attached (not yet opened), and a host
// stand-in with a mapped 600 x 300 window on the suite's private X server.
class X11EditorFixture : public testing::Test
{
protected:
  /// Starts the suite's X server.
  static void SetUpTestSuite();
  /// Stops it.
  static void TearDownTestSuite();

  /// Connects the host, maps its window, creates the plug-in and its editor.
  void SetUp() override;
  /// Drops the plug-in (closing the editor's window with the graphics), then the host.
  void TearDown() override;

  std::unique_ptr<X11TestHost> x11;
  std::unique_ptr<EditorTestPlug> plug;
  IGraphicsLinux* graphics = nullptr; // owned by the plug-in
};
