#pragma once

#include "platform/iplug/graphics/IMouseMod.h"
#include "platform/iplug/graphics/IRECT.h"

#include <atomic>

class IGraphics;
class IPlugBase;

// A rectangle of the editor that draws itself and may answer the mouse.
// A control bound to a parameter holds that parameter's normalised value
// (0..1); the plug-in side sets it from any thread (SetValueFromPlug), the
// editor reads it while drawing, so it is atomic. A control is marked dirty
// whenever what it shows changes and is redrawn at the next repaint.
class IControl
{
public:
  // A control covering `rect`, bound to parameter `paramIdx` (or to none
  // when it is negative). It starts dirty, with the value 0.
  IControl(IPlugBase* plug, const IRECT& rect, int paramIdx = -1);
  virtual ~IControl();

  IControl(const IControl&) = delete;
  IControl& operator=(const IControl&) = delete;

  // Draws the control with `graphics` (which clips to what is redrawn). [ui thread]
  virtual void Draw(IGraphics& graphics) = 0;

  // Mouse events inside the editor, in editor pixels. The editor has
  // already told the host that an edit begins (for a control with a
  // parameter) before OnMouseDown, and tells it the edit ends after
  // OnMouseUp. The defaults do nothing. [ui thread]
  virtual void OnMouseDown(int x, int y, const IMouseMod& mod);
  virtual void OnMouseUp(int x, int y, const IMouseMod& mod);
  // `dX`, `dY`: movement since the last event, positive right and down.
  virtual void OnMouseDrag(int x, int y, int dX, int dY, const IMouseMod& mod);
  virtual void OnMouseDblClick(int x, int y, const IMouseMod& mod);
  // `notches`: wheel steps, positive away from the user.
  virtual void OnMouseWheel(int x, int y, const IMouseMod& mod, double notches);

  // The value pushed from the plug-in (host automation, state or preset
  // restore); marks the control dirty if it changed. [any thread; no lock,
  // no allocation]
  void SetValueFromPlug(double normalizedValue);

  // The value set by the user: clamped to 0..1, shown at the next repaint
  // and, for a control with a parameter, sent to the plug-in through
  // SetParameterFromGUI. [ui thread]
  void SetValueFromUserInput(double normalizedValue);

  double GetValue() const { return mValue.load(std::memory_order_relaxed); }
  int ParamIdx() const { return mParamIdx; }
  const IRECT& GetRECT() const { return mRECT; }
  IPlugBase* GetPlug() const { return mPlug; }

  // Marks the control for redraw. [any thread]
  void SetDirty() { mDirty.store(true, std::memory_order_release); }

  // Whether the control waits for a redraw; TakeDirty also clears the mark.
  bool IsDirty() const { return mDirty.load(std::memory_order_acquire); }
  bool TakeDirty() { return mDirty.exchange(false, std::memory_order_acq_rel); }

protected:
  IPlugBase* mPlug;
  IRECT mRECT;
  int mParamIdx;

private:
  std::atomic<double> mValue{0.0};
  std::atomic<bool> mDirty{true};
};
