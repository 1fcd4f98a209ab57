/*
 * Draws a knob as one frame of its strip, picked from the current value at each draw.
 */
#include "platform/iplug/graphics/IKnobMultiControl.h"

#include "platform/iplug/graphics/IGraphics.h"

// `bitmap` must not be null, as its frame size sets the rectangle.
IKnobMultiControl::IKnobMultiControl(IPlugBase* plug, int x, int y, int paramIdx, const IBitmap* bitmap)
  : IKnobControl(plug, IRECT(x, y, x + bitmap->FrameWidth(), y + bitmap->FrameHeight()), paramIdx)
  , mBitmap(*bitmap)
{
}

void IKnobMultiControl::Draw(IGraphics& graphics)
{
  graphics.DrawBitmap(mBitmap, mRECT, CurrentFrame());
}
