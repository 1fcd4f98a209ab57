/*
 * Turns vertical drags and wheel notches into value changes, each added to the control's current
 * value.
 */
#include "platform/iplug/graphics/IKnobControl.h"

IKnobControl::IKnobControl(IPlugBase* plug, const IRECT& rect, int paramIdx, double gearing)
  : IControl(plug, rect, paramIdx)
  , mGearing(gearing)
{
}

void IKnobControl::OnMouseDrag(int, int, int, int dY, const IMouseMod& mod)
{
  if (dY == 0 || mRECT.H() <= 0)
    return;
  const double gearing = (mod.C || mod.S) ? mGearing * 10.0 : mGearing;
  // T - B is the negative height: at height 50 and gearing 4, dY = -10 adds 10 / 50 / 4 = 0.05.
  SetValueFromUserInput(GetValue() + double(dY) / double(mRECT.T - mRECT.B) / gearing);
}

void IKnobControl::OnMouseWheel(int, int, const IMouseMod& mod, double notches)
{
  const double step = (mod.C || mod.S) ? 0.001 : 0.01;
  SetValueFromUserInput(GetValue() + notches * step);
}
