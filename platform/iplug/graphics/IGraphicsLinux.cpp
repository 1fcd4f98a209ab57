/*
 * Shows the editor's canvas in an X11 child window and turns X events into the base class's mouse
 * calls. OpenWindow builds the window state in a local object and moves it into mWindow only once
 * set-up has succeeded, so an early return cleans up through that object's destructor. Controls
 * draw into the canvas, PutImage converts a rectangle of it to the visual's pixel format, and
 * XPutImage sends it to the window. An exposure only copies the canvas again, while RepaintDirty
 * redraws the changed area first.
 */
#include "platform/iplug/graphics/IGraphicsLinux.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <mutex>

namespace
{
constexpr unsigned long kDoubleClickMs = 400;
constexpr int kDoubleClickSlop = 4;

// Xlib reports protocol errors through one process-wide handler, whose
// default ends the process. While the window is being set up a handler of
// ours records them instead; the lock keeps two editors from swapping
// handlers at once.
std::mutex sErrorHandlerLock;
int sLastXError = 0;

int RecordXError(Display*, XErrorEvent* event)
{
  sLastXError = event->error_code;
  return 0;
}

// Bits of one component in a visual's mask: where it starts and its top value.
struct Channel
{
  int shift = 0;
  unsigned long max = 0;

  explicit Channel(unsigned long mask)
  {
    if (!mask)
      return;
    // Mask 0xFF0000 shifts 16 times and leaves a top value of 0xFF. A zero mask has to be turned
    // away above, as this loop would never end on it.
    while (!(mask & 1))
    {
      mask >>= 1;
      ++shift;
    }
    max = mask;
  }

  // Rescales 0..255 to 0..max, rounded to nearest: with a five-bit component (max 31), 128 becomes
  // (3968 + 127) / 255 = 16 and 255 becomes 31.
  unsigned long Encode(uint32_t value8) const { return ((value8 * max + 127) / 255) << shift; }
};

IMouseMod ModFromState(unsigned int state)
{
  IMouseMod mod;
  mod.L = (state & Button1Mask) != 0;
  mod.R = (state & Button3Mask) != 0;
  mod.S = (state & ShiftMask) != 0;
  mod.C = (state & ControlMask) != 0;
  mod.A = (state & Mod1Mask) != 0;
  mod.Cmd = (state & Mod4Mask) != 0;
  return mod;
}
} // namespace

struct IGraphicsLinux::Window
{
  Display* display = nullptr;
  ::Window window = 0;
  GC gc = nullptr;
  XImage* image = nullptr;
  Channel red{0}, green{0}, blue{0};
  // Area gathered from a run of Expose events, copied to the window when the last of the run
  // arrives.
  IRECT exposed;
  Time lastPressTime = 0;
  int lastPressX = 0, lastPressY = 0;
  bool lastPressValid = false;

  // Each member is tested because set-up can stop half way. The connection is closed last, since
  // the graphics context and the window are released through it.
  ~Window()
  {
    if (image)
      XDestroyImage(image); // frees the pixel memory too
    if (gc)
      XFreeGC(display, gc);
    if (window)
      XDestroyWindow(display, window);
    if (display)
      XCloseDisplay(display);
  }
};

IGraphicsLinux::IGraphicsLinux(IPlugBase* plug, int width, int height, int fps)
  : IGraphics(plug, width, height, fps)
{
}

IGraphicsLinux::~IGraphicsLinux()
{
  // The owner is told while the window still exists, so it can stop using the connection before
  // that is closed.
  if (mOwner)
    mOwner->GraphicsDestroyed();
  // Done here rather than left to the member's destructor, because ending a drag needs the base
  // class's controls, which are still alive at this point.
  CloseWindow();
}

bool IGraphicsLinux::OpenWindow(unsigned long parent, std::string* error)
{
  CloseWindow();
  if (!ImagesLoaded())
  {
    *error = "the editor's images are missing: " + LoadError();
    return false;
  }
  if (Width() <= 0 || Height() <= 0)
  {
    *error = "the editor has no size";
    return false;
  }

  auto w = std::make_unique<Window>();
  w->display = XOpenDisplay(nullptr);
  if (!w->display)
  {
    const char* name = std::getenv("DISPLAY");
    *error = std::string("cannot open the X display \"") + (name ? name : "") + "\"";
    return false;
  }

  {
    std::lock_guard<std::mutex> guard(sErrorHandlerLock);
    sLastXError = 0;
    // Lets errors from earlier requests arrive under the old handler, so that what is recorded
    // below belongs to this set-up.
    XSync(w->display, False);
    auto previous = XSetErrorHandler(RecordXError);
    XWindowAttributes parentAttributes;
    const bool parentOk = XGetWindowAttributes(w->display, ::Window(parent), &parentAttributes) != 0;
    XSync(w->display, False);
    if (parentOk && sLastXError == 0)
    {
      XSetWindowAttributes attributes;
      attributes.event_mask =
          ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | StructureNotifyMask;
      // Without a background the server does not clear exposed areas first, which would show as a
      // flash before the canvas is copied in.
      attributes.background_pixmap = None;
      w->window = XCreateWindow(w->display, ::Window(parent), 0, 0, unsigned(Width()), unsigned(Height()), 0,
                                CopyFromParent, InputOutput, CopyFromParent, CWEventMask | CWBackPixmap, &attributes);
      // XCreateWindow answers an identifier without waiting for the server; the sync brings any
      // refusal in while the recording handler is still installed.
      XSync(w->display, False);
    }
    const int xError = sLastXError;
    XSetErrorHandler(previous);
    if (!parentOk || xError != 0 || !w->window)
    {
      // Zero stops the destructor from destroying an unknown window, an error that would reach the
      // restored handler.
      w->window = 0; // never created, or already refused by the server
      *error = "the host's parent window " + std::to_string(parent) + " is not usable";
      return false;
    }
  }

  XWindowAttributes attributes;
  XGetWindowAttributes(w->display, w->window, &attributes);
  if (!attributes.visual || attributes.visual->c_class != TrueColor)
  {
    *error = "the host's window has no true-colour visual";
    return false;
  }
  w->red = Channel(attributes.visual->red_mask);
  w->green = Channel(attributes.visual->green_mask);
  w->blue = Channel(attributes.visual->blue_mask);

  // Created without pixel memory, so that Xlib works out bytes_per_line, padding included, for the
  // allocation below.
  w->image = XCreateImage(w->display, attributes.visual, unsigned(attributes.depth), ZPixmap, 0, nullptr,
                          unsigned(Width()), unsigned(Height()), 32, 0);
  if (!w->image)
  {
    *error = "cannot create an image for the editor";
    return false;
  }
  // XDestroyImage releases this block with free, so it has to come from the C allocator.
  w->image->data = static_cast<char*>(std::calloc(size_t(w->image->bytes_per_line), size_t(Height())));
  w->gc = XCreateGC(w->display, w->window, 0, nullptr);
  if (!w->image->data || !w->gc)
  {
    *error = "out of memory for the editor's window";
    return false;
  }

  // XEmbed: protocol version 0, mapped.
  const Atom xembedInfo = XInternAtom(w->display, "_XEMBED_INFO", False);
  // Xlib takes format 32 property data as an array of long, even where long has 64 bits.
  const long info[2] = {0, 1};
  XChangeProperty(w->display, w->window, xembedInfo, xembedInfo, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(info), 2);

  mWindow = std::move(w);
  SetAllControlsDirty();
  IRECT all;
  // Called only to clear the marks: the full draw that follows covers every control, so the
  // collected area is not used.
  CollectDirty(&all);
  Draw(IRECT(0, 0, Width(), Height()));
  PutImage(IRECT(0, 0, Width(), Height()));
  XMapWindow(mWindow->display, mWindow->window);
  XFlush(mWindow->display);
  return true;
}

void IGraphicsLinux::CloseWindow()
{
  if (!mWindow)
    return;
  if (HasMouseCapture())
    ReleaseMouseCapture();
  mWindow.reset();
}

bool IGraphicsLinux::WindowIsOpen() const
{
  return mWindow != nullptr;
}

unsigned long IGraphicsLinux::WindowID() const
{
  return mWindow ? mWindow->window : 0;
}

int IGraphicsLinux::ConnectionFileDescriptor() const
{
  return mWindow ? ConnectionNumber(mWindow->display) : -1;
}

void IGraphicsLinux::ProcessEvents()
{
  if (!mWindow)
    return;
  // mWindow is tested on every turn because handling an event may have closed the window.
  while (mWindow && XPending(mWindow->display) > 0)
  {
    XEvent event;
    XNextEvent(mWindow->display, &event);
    HandleEvent(&event);
  }
}

void IGraphicsLinux::RepaintDirty()
{
  IRECT dirty;
  if (!CollectDirty(&dirty) || dirty.Empty())
    return;
  Draw(dirty);
  // The canvas is brought up to date even with no window open; only the copy to the screen is
  // skipped.
  if (mWindow)
  {
    PutImage(dirty);
    XFlush(mWindow->display);
  }
}

void IGraphicsLinux::PutImage(const IRECT& rect)
{
  const IRECT r = rect.Intersect(IRECT(0, 0, Width(), Height()));
  if (!mWindow || r.Empty())
    return;
  Window& w = *mWindow;
  const PixelBuffer& canvas = GetCanvas();
  for (int y = r.T; y < r.B; ++y)
  {
    const uint32_t* row = canvas.Row(y);
    for (int x = r.L; x < r.R; ++x)
    {
      // The canvas is drawn over opaque black, so its components are final.
      const uint32_t p = row[x];
      // XPutPixel deals with the image's depth and byte order, so the loop only has to place the
      // components by mask.
      XPutPixel(w.image, x, y,
                w.red.Encode((p >> 16) & 0xFF) | w.green.Encode((p >> 8) & 0xFF) | w.blue.Encode(p & 0xFF));
    }
  }
  XPutImage(w.display, w.window, w.gc, w.image, r.L, r.T, r.L, r.T, unsigned(r.W()), unsigned(r.H()));
}

void IGraphicsLinux::HandleEvent(const void* xevent)
{
  const XEvent& event = *static_cast<const XEvent*>(xevent);
  Window& w = *mWindow;
  switch (event.type)
  {
  case Expose:
  {
    const XExposeEvent& e = event.xexpose;
    w.exposed = w.exposed.Union(IRECT(e.x, e.y, e.x + e.width, e.y + e.height));
    if (e.count == 0)
    {
      PutImage(w.exposed);
      w.exposed = IRECT();
      XFlush(w.display);
    }
    break;
  }
  case ButtonPress:
  {
    const XButtonEvent& e = event.xbutton;
    IMouseMod mod = ModFromState(e.state);
    if (e.button == Button4 || e.button == Button5)
    {
      // X reports a wheel notch as a press and a release of button 4 or 5. The press counts as the
      // notch, and ButtonRelease ignores the other half.
      OnMouseWheel(e.x, e.y, mod, e.button == Button4 ? 1.0 : -1.0);
      break;
    }
    if (e.button != Button1 && e.button != Button2 && e.button != Button3)
      break;
    // The state of an X button event describes the moment before it, so the button now going down
    // is missing there and is filled in here.
    mod.L = e.button == Button1;
    mod.R = e.button == Button3;
    // A second press 399 ms after the first still counts, one after 400 ms does not; a distance of
    // exactly 4 pixels on either axis does.
    const bool doubleClick = e.button == Button1 && w.lastPressValid && e.time - w.lastPressTime < kDoubleClickMs &&
                             std::abs(e.x - w.lastPressX) <= kDoubleClickSlop &&
                             std::abs(e.y - w.lastPressY) <= kDoubleClickSlop;
    if (doubleClick)
    {
      // Makes a third quick press an ordinary one instead of a second double-click.
      w.lastPressValid = false;
      OnMouseDblClick(e.x, e.y, mod);
    }
    else
    {
      // A press of button 2 or 3 in between breaks the pair.
      w.lastPressValid = e.button == Button1;
      w.lastPressTime = e.time;
      w.lastPressX = e.x;
      w.lastPressY = e.y;
      OnMouseDown(e.x, e.y, mod);
    }
    break;
  }
  case ButtonRelease:
  {
    const XButtonEvent& e = event.xbutton;
    if (e.button == Button1 || e.button == Button2 || e.button == Button3)
      OnMouseUp(e.x, e.y, ModFromState(e.state));
    break;
  }
  case MotionNotify:
  {
    const XMotionEvent& e = event.xmotion;
    // Motion is selected with or without buttons, and plain hovering is dropped here.
    if (e.state & (Button1Mask | Button2Mask | Button3Mask))
      OnMouseDrag(e.x, e.y, ModFromState(e.state));
    break;
  }
  default:
    break;
  }
}
