#pragma once

#include "platform/iplug/graphics/IControl.h"

// A rotary control turned by dragging and by the mouse wheel. Dragging
// moves the value by dY / (top - bottom) / gearing, so moving up raises it
// and one sweep from 0 to 1 takes `gearing` control heights; Control or
// Shift make the gearing ten times finer. Each wheel notch moves the value
// by 0.01 (0.001 with Control or Shift). The value stays within 0..1. A
// double-click changes nothing.
class IKnobControl : public IControl
{
public:
  static constexpr double kDefaultGearing = 4.0;

  IKnobControl(IPlugBase* plug, const IRECT& rect, int paramIdx, double gearing = kDefaultGearing);

  void OnMouseDrag(int x, int y, int dX, int dY, const IMouseMod& mod) override;
  void OnMouseWheel(int x, int y, const IMouseMod& mod, double notches) override;

  double GetGearing() const { return mGearing; }

protected:
  double mGearing;
};
