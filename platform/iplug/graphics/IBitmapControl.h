#pragma once

#include "platform/iplug/graphics/IBitmap.h"
#include "platform/iplug/graphics/IControl.h"

// Shows one frame of a bitmap at (x, y), the size of one frame: frame 1 for
// a single-frame bitmap, otherwise the frame for the control's value.
class IBitmapControl : public IControl
{
public:
  // Bound to parameter `paramIdx` (none when negative); the bitmap is copied.
  IBitmapControl(IPlugBase* plug, int x, int y, int paramIdx, const IBitmap* bitmap);

  // Bound to no parameter.
  IBitmapControl(IPlugBase* plug, int x, int y, const IBitmap* bitmap);

  void Draw(IGraphics& graphics) override;

  const IBitmap& GetBitmap() const { return mBitmap; }

protected:
  IBitmap mBitmap;
};
