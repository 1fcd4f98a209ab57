#pragma once

#include "platform/iplug/graphics/IGraphics.h"

#include <memory>
#include <string>

// The editor on Linux: an X11 child window inside a window of the host,
// on a display connection of its own. The host's run loop (or a thread of
// the view, where the host offers none) calls ProcessEvents when the
// connection has data and RepaintDirty at the frame rate; both, and every
// other call here, run on one thread at a time.
class IGraphicsLinux : public IGraphics
{
public:
  // Told when the graphics goes away while it is still in use.
  class Owner
  {
  public:
    // The graphics is being destroyed: stop calling it. [ui thread]
    virtual void GraphicsDestroyed() = 0;

  protected:
    virtual ~Owner() = default;
  };

  IGraphicsLinux(IPlugBase* plug, int width, int height, int fps = 0);

  // Closes the window and tells the owner.
  ~IGraphicsLinux() override;

  // Opens the editor as a child window of the X11 window `parent` (an
  // XID) on the display that DISPLAY names, draws every control and shows
  // it. Answers false, with the reason in `error`, when the images are
  // missing, the display can't be opened, `parent` is no window or its
  // visual is not true-colour. An open window is closed first. [ui thread]
  bool OpenWindow(unsigned long parent, std::string* error);

  // Ends an edit under way, then destroys the window and closes the
  // connection. Nothing happens when no window is open. [ui thread]
  void CloseWindow();

  bool WindowIsOpen() const;

  // The child window (an XID), or 0 when closed.
  unsigned long WindowID() const;

  // The file descriptor of the display connection, or -1 when closed.
  int ConnectionFileDescriptor() const;

  // Handles every event waiting on the connection: exposure repaints from
  // the pixel buffer; buttons 1 to 3, motion and the wheel (buttons 4 and
  // 5) become the editor's mouse events, with Shift, Control, Alt (Mod1)
  // and Command (Super, Mod4); a second press of button 1 within 400 ms
  // and 4 pixels of the first is a double-click. [ui thread]
  void ProcessEvents();

  // Redraws the controls marked dirty and copies that area to the window.
  // [ui thread, at the frame rate]
  void RepaintDirty();

  // The one object told about destruction (null for none).
  void SetOwner(Owner* owner) { mOwner = owner; }
  Owner* GetOwner() const { return mOwner; }

private:
  struct Window;
  void PutImage(const IRECT& rect);
  void HandleEvent(const void* xevent);

  std::unique_ptr<Window> mWindow;
  Owner* mOwner = nullptr;
};
