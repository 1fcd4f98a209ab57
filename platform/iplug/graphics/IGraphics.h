#pragma once

// Editor graphics of one plug-in instance: its size, its controls and the
// images they draw. The plug-in base owns it once attached and talks to it
// only through the virtual operations below, so the base does not depend on
// the drawing code.
class IGraphics
{
public:
  virtual ~IGraphics() = default;

  // Pushes a parameter's normalised value (0..1) into every control bound to
  // that parameter and marks them for redraw. Callable from any thread.
  virtual void SetParameterFromPlug(int paramIdx, double normalizedValue) = 0;
};
