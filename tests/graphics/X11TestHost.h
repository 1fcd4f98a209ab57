#pragma once

// A host stand-in for editor tests on a private X server: a connection of
// its own and a mapped top-level window that an editor opens inside, with
// the host-side chores of those tests (screenshots, synthetic pointer
// events, waiting for a condition).
//
// Xlib is not included here: it defines macros such as None, Bool and
// Status that clash with the test framework and the interface headers.
// Window and Time are Xlib's XIDs (unsigned long).

#include "platform/iplug/graphics/PixelBuffer.h"

#include <chrono>
#include <functional>
#include <string>

class XvfbServer;
typedef struct _XDisplay Display;

class X11TestHost
{
public:
  /// Starts the server that a suite's tests share. [SetUpTestSuite]
  static void StartServer();
  /// Stops that server. [TearDownTestSuite]
  static void StopServer();
  /// The server started last; null while none is.
  static const XvfbServer* Server();

  /// Connects to the server and maps a `width` × `height` top-level window
  /// filled with `rgb` (0xRRGGBB), synced; Ok() tells whether it worked.
  X11TestHost(int width, int height, unsigned long rgb);
  /// Destroys the window and closes the connection.
  ~X11TestHost();

  X11TestHost(const X11TestHost&) = delete;
  X11TestHost& operator=(const X11TestHost&) = delete;

  /// Whether the server runs and the window is mapped; if not, Error() says why.
  bool Ok() const { return mDisplay != nullptr; }
  const std::string& Error() const { return mError; }

  /// The host's connection and its window.
  Display* Connection() const { return mDisplay; }
  unsigned long Parent() const { return mParent; }
  /// The window as IPlugView::attached takes it for "X11EmbedWindowID".
  void* ParentHandle() const;

  /// Whether `window` exists and is viewable.
  bool Viewable(unsigned long window) const;

  /// The top-left `width` × `height` pixels of `window` as the server holds
  /// them, opaque 0xFFRRGGBB; empty while the window is not viewable, since
  /// reading it then is an X error that ends the process.
  PixelBuffer Screenshot(unsigned long window, int width, int height) const;

  /// Sends a ButtonPress or ButtonRelease to `window` as the server would,
  /// and flushes; answers whether XSendEvent took it.
  bool SendButton(unsigned long window, int type, unsigned button, int x, int y, unsigned state,
                  unsigned long time = 0) const;
  /// Sends a MotionNotify to `window`, and flushes; answers whether XSendEvent took it.
  bool SendMotion(unsigned long window, int x, int y, unsigned state, unsigned long time = 0) const;

  /// Until `done` holds or `timeout` passes: calls `turn` (if any), syncs
  /// with the server, checks `done`, then sleeps `pause`. Answers whether
  /// `done` held.
  bool Until(const std::function<bool()>& done, const std::function<void()>& turn, std::chrono::milliseconds timeout,
             std::chrono::milliseconds pause) const;

private:
  Display* mDisplay = nullptr;
  unsigned long mParent = 0;
  std::string mError;
};
