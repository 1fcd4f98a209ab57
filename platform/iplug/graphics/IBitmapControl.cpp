/*
 * Draws the strip frame that matches the control's value, in a rectangle fixed at construction to
 * the size of one frame.
 */
#include "platform/iplug/graphics/IBitmapControl.h"

#include "platform/iplug/graphics/IGraphics.h"

// `bitmap` must not be null: its frame size is read to build the base class.
IBitmapControl::IBitmapControl(IPlugBase* plug, int x, int y, int paramIdx, const IBitmap* bitmap)
  : IControl(plug, IRECT(x, y, x + bitmap->FrameWidth(), y + bitmap->FrameHeight()), paramIdx)
  , mBitmap(*bitmap)
{
}

IBitmapControl::IBitmapControl(IPlugBase* plug, int x, int y, const IBitmap* bitmap)
  : IBitmapControl(plug, x, y, -1, bitmap)
{
}

void IBitmapControl::Draw(IGraphics& graphics)
{
  const int frame = mBitmap.N > 1 ? mBitmap.FrameForValue(GetValue()) : 1;
  graphics.DrawBitmap(mBitmap, mRECT, frame);
}
