/*
 * Plays the host's side of an editor test over its own X connection. The server is shared through
 * gServer and has to be started before a host is constructed; a constructor that fails leaves
 * mDisplay null and a reason in mError. The remaining methods use mDisplay unchecked, so callers
 * test Ok() first. Events go out through XSendEvent, and Until alternates the editor's work with a
 * check of the outcome.
 */
#include "tests/graphics/X11TestHost.h"

#include "tests/graphics/XvfbServer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <thread>

namespace
{
XvfbServer* gServer = nullptr;
}

void X11TestHost::StartServer()
{
  // The old server goes first, so that its destructor restores DISPLAY before the new one records
  // the value to return to.
  delete gServer;
  gServer = new XvfbServer();
}

void X11TestHost::StopServer()
{
  delete gServer;
  gServer = nullptr;
}

const XvfbServer* X11TestHost::Server()
{
  return gServer;
}

X11TestHost::X11TestHost(int width, int height, unsigned long rgb)
{
  if (!gServer || !gServer->Running())
  {
    mError = gServer ? gServer->Error() : "no X server started";
    return;
  }
  mDisplay = XOpenDisplay(gServer->Display().c_str());
  if (!mDisplay)
  {
    mError = "cannot open display " + gServer->Display();
    return;
  }
  mParent = XCreateSimpleWindow(mDisplay, DefaultRootWindow(mDisplay), 0, 0, static_cast<unsigned>(width),
                                static_cast<unsigned>(height), 0, 0, rgb);
  XMapWindow(mDisplay, mParent);
  // Waits until the server has handled the map request, so that another connection can use the
  // window as a parent straight away.
  XSync(mDisplay, False);
}

X11TestHost::~X11TestHost()
{
  if (mDisplay)
  {
    XDestroyWindow(mDisplay, mParent);
    XCloseDisplay(mDisplay);
  }
}

void* X11TestHost::ParentHandle() const
{
  // The pointer carries the window's number itself and must not be dereferenced.
  return reinterpret_cast<void*>(static_cast<uintptr_t>(mParent));
}

bool X11TestHost::Viewable(unsigned long window) const
{
  XWindowAttributes attributes;
  // IsViewable also requires the ancestors to be mapped; a window mapped inside an unmapped parent
  // does not count.
  return window && XGetWindowAttributes(mDisplay, window, &attributes) && attributes.map_state == IsViewable;
}

PixelBuffer X11TestHost::Screenshot(unsigned long window, int width, int height) const
{
  if (!Viewable(window))
    return PixelBuffer();
  // The requested rectangle must lie within the window, otherwise the server answers with a
  // BadMatch error.
  XImage* image = XGetImage(mDisplay, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                            AllPlanes, ZPixmap);
  if (!image)
    return PixelBuffer();
  PixelBuffer shot(width, height);
  // Keeps the 24 colour bits and forces alpha to opaque, so that 0x203040 becomes 0xFF203040 and
  // compares equal to an opaque canvas pixel.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      shot.SetPixel(x, y, 0xFF000000u | static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF));
  XDestroyImage(image);
  return shot;
}

bool X11TestHost::SendButton(unsigned long window, int type, unsigned button, int x, int y, unsigned state,
                             unsigned long time) const
{
  XEvent e{};
  e.xbutton.type = type;
  e.xbutton.display = mDisplay;
  e.xbutton.window = window;
  e.xbutton.root = DefaultRootWindow(mDisplay);
  e.xbutton.time = time;
  e.xbutton.x = x;
  e.xbutton.y = y;
  e.xbutton.state = state;
  e.xbutton.button = button;
  e.xbutton.same_screen = True;
  const Status sent =
      XSendEvent(mDisplay, window, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
  XFlush(mDisplay);
  return sent != 0;
}

bool X11TestHost::SendMotion(unsigned long window, int x, int y, unsigned state, unsigned long time) const
{
  XEvent e{};
  e.xmotion.type = MotionNotify;
  e.xmotion.display = mDisplay;
  e.xmotion.window = window;
  e.xmotion.root = DefaultRootWindow(mDisplay);
  e.xmotion.time = time;
  e.xmotion.x = x;
  e.xmotion.y = y;
  e.xmotion.state = state;
  e.xmotion.same_screen = True;
  const Status sent = XSendEvent(mDisplay, window, False, PointerMotionMask, &e);
  XFlush(mDisplay);
  return sent != 0;
}

bool X11TestHost::Until(const std::function<bool()>& done, const std::function<void()>& turn,
                        std::chrono::milliseconds timeout, std::chrono::milliseconds pause) const
{
  // The deadline is checked only between rounds: a slow turn can overrun it, and a zero timeout
  // returns false without calling done.
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end)
  {
    if (turn)
      turn();
    // This round trip makes the server process what this connection has queued before done looks
    // at the result.
    XSync(mDisplay, False);
    if (done())
      return true;
    if (pause.count() > 0)
      std::this_thread::sleep_for(pause);
  }
  return false;
}
