/*
 * Moves values between a control and its plug-in: SetValueFromPlug only stores and marks for
 * redraw, while SetValueFromUserInput also passes the clamped value on.
 */
#include "platform/iplug/graphics/IControl.h"

#include "platform/iplug/IPlugBase.h"

#include <algorithm>

IControl::IControl(IPlugBase* plug, const IRECT& rect, int paramIdx)
  : mPlug(plug)
  , mRECT(rect)
  , mParamIdx(paramIdx)
{
}

IControl::~IControl() = default;

void IControl::OnMouseDown(int, int, const IMouseMod&)
{
}

void IControl::OnMouseUp(int, int, const IMouseMod&)
{
}

void IControl::OnMouseDrag(int, int, int, int, const IMouseMod&)
{
}

void IControl::OnMouseDblClick(int, int, const IMouseMod&)
{
}

void IControl::OnMouseWheel(int, int, const IMouseMod&, double)
{
}

void IControl::SetValueFromPlug(double normalizedValue)
{
  // The exchange stores the new value and returns the old one in one atomic step, so repeating a
  // value causes no redraw.
  if (mValue.exchange(normalizedValue, std::memory_order_relaxed) != normalizedValue)
    SetDirty();
}

void IControl::SetValueFromUserInput(double normalizedValue)
{
  // Written as two tests so that a NaN becomes 0 instead of passing through.
  const double v = normalizedValue > 0.0 ? std::min(normalizedValue, 1.0) : 0.0;
  // Stored before the dirty mark, so a repaint that takes the mark sees this value.
  mValue.store(v, std::memory_order_relaxed);
  SetDirty();
  if (mParamIdx >= 0 && mPlug)
    mPlug->SetParameterFromGUI(mParamIdx, v);
}
