#pragma once

#include "platform/iplug/IEditor.h"
#include "platform/iplug/graphics/IBitmap.h"
#include "platform/iplug/graphics/IMouseMod.h"
#include "platform/iplug/graphics/IRECT.h"
#include "platform/iplug/graphics/PixelBuffer.h"

#include <memory>
#include <string>
#include <vector>

class IControl;
class IPlugBase;

// Editor graphics of one plug-in instance: its size, its controls and the
// images they draw. The plug-in base owns it once attached and talks to it
// only through IEditor, so the framework does not depend on the drawing
// code.
//
// The plug-in builds it once, in its constructor: the images and controls
// (LoadImageStrip, AttachBackgroundImage, AttachEditorControl) are set up
// before the plug-in attaches the graphics and never change afterwards.
// The editor draws every control into a pixel buffer of its own, in list
// order; the platform view copies what changed to the screen and feeds the
// mouse events in.
//
// An image that can't be loaded leaves an empty bitmap (size 0 x 0) behind:
// the plug-in goes on without an editor, ImagesLoaded() answers false and
// LoadError() tells why.
class IGraphics : public IEditor
{
public:
  static constexpr int kDefaultFPS = 25;

  // An editor of width x height pixels repainted `fps` times a second (0:
  // the default, 25).
  IGraphics(IPlugBase* plug, int width, int height, int fps = 0);

  // Deletes the controls.
  ~IGraphics() override;

  IGraphics(const IGraphics&) = delete;
  IGraphics& operator=(const IGraphics&) = delete;

  // Pushes a parameter's normalised value (0..1) into every control bound to
  // that parameter and marks them for redraw. [any thread; no lock, no
  // allocation]
  void SetParameterFromPlug(int paramIdx, double normalizedValue) override;

  // The Linux view of this editor (CreateEditorView, EditorView.h) and the
  // one open now (GetEditorView).
  Steinberg::IPlugView* CreateView() override;
  Steinberg::IPlugView* OpenView() override;

  // --- Set-up [construction] ------------------------------------------------

  // The identifier of the bundle that holds the images, for example
  // "com.Pellamor.vst3.VeskCompressor". On Linux the bundle is the one that
  // holds this module (see ResourceLookup.h); the identifier names it in
  // messages.
  void SetBundleID(const char* bundleID);
  const char* GetBundleID() const { return mBundleID.c_str(); }

  // Loads image `id` (file `name`, found by ResourceLookup.h's rule, decoded
  // once per process) as a strip of `nStates` frames. An empty bitmap when
  // the image can't be loaded.
  IBitmap LoadImageStrip(int id, const char* name, int nStates, bool framesAreHorizontal = false);

  // Loads image `id` and puts a parameterless IBitmapControl of its size at
  // (0, 0) in front of the control list, so it is drawn first.
  void AttachBackgroundImage(int id, const char* name);

  // Appends `control` (owned from now on) and answers its index.
  int AttachEditorControl(IControl* control);

  // Whether every image asked for so far was loaded; if not, why.
  bool ImagesLoaded() const { return mLoadError.empty(); }
  const std::string& LoadError() const { return mLoadError; }

  // --- Queries -----------------------------------------------------------------

  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  int FPS() const { return mFPS; }
  IPlugBase* GetPlug() const { return mPlug; }
  int NControls() const { return int(mControls.size()); }
  IControl* GetControl(int idx) const;

  // --- Drawing [ui thread] -------------------------------------------------------

  // Collects the area of every control marked dirty into `rect` and clears
  // the marks; answers whether there was any.
  bool CollectDirty(IRECT* rect);

  // Marks every control for redraw.
  void SetAllControlsDirty();

  // Redraws `rect` (clipped to the editor): every control that overlaps it,
  // in list order, over opaque black.
  void Draw(const IRECT& rect);

  // Composites frame `frame` of `bitmap` with its top-left corner at
  // `dest`'s, clipped to `dest` and to the area being redrawn. For controls'
  // Draw.
  void DrawBitmap(const IBitmap& bitmap, const IRECT& dest, int frame);

  // The editor's pixels as last drawn.
  const PixelBuffer& GetCanvas() const { return mCanvas; }

  // --- Mouse [ui thread] -----------------------------------------------------------

  // The index of the topmost control containing (x, y): the list is
  // searched from the last control to the first. -1 when none does.
  int FindControl(int x, int y) const;

  // A button went down at (x, y). On a control with a parameter, a right
  // click or a Command click (whatever other keys are held) opens the
  // host's context menu for the parameter and starts no edit; any other
  // click tells the host an edit begins and captures the mouse for that
  // control.
  void OnMouseDown(int x, int y, const IMouseMod& mod);

  // The button went up: the captured control is told, then the host that
  // the edit ends.
  void OnMouseUp(int x, int y, const IMouseMod& mod);

  // Lets go of the mouse as if the button went up at the last position
  // (the window is closing, for example).
  void ReleaseMouseCapture();

  // Whether a control holds the mouse.
  bool HasMouseCapture() const { return mMouseCapture >= 0; }

  // The mouse moved to (x, y) with a button held: the captured control
  // gets the movement since the last event.
  void OnMouseDrag(int x, int y, const IMouseMod& mod);

  // The second press of a double-click: passed to the control under the
  // mouse; it starts no edit.
  void OnMouseDblClick(int x, int y, const IMouseMod& mod);

  // The wheel turned by `notches` over (x, y). On a control with a
  // parameter this is one edit of its own (begin, change, end) unless a
  // drag of that control is under way.
  void OnMouseWheel(int x, int y, const IMouseMod& mod, double notches);

private:
  void AddLoadError(const std::string& message);

  IPlugBase* mPlug;
  int mWidth;
  int mHeight;
  int mFPS;
  std::string mBundleID;
  std::string mLoadError;
  std::vector<std::unique_ptr<IControl>> mControls;

  PixelBuffer mCanvas;
  IRECT mClip;

  int mMouseCapture = -1;  // control holding the mouse, or -1
  bool mEditBegun = false; // whether the capture told the host an edit began
  int mLastX = 0, mLastY = 0;
};
