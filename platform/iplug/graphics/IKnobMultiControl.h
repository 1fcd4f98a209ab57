#pragma once

#include "platform/iplug/graphics/IBitmap.h"
#include "platform/iplug/graphics/IKnobControl.h"

// A knob drawn as one frame of an image strip: the frame for its value
// (IBitmap::FrameForValue), at (x, y), the size of one frame.
class IKnobMultiControl : public IKnobControl
{
public:
  // The bitmap is copied (it shares the decoded pixels).
  IKnobMultiControl(IPlugBase* plug, int x, int y, int paramIdx, const IBitmap* bitmap);

  void Draw(IGraphics& graphics) override;

  const IBitmap& GetBitmap() const { return mBitmap; }

  // The frame that Draw shows for the current value.
  int CurrentFrame() const { return mBitmap.FrameForValue(GetValue()); }

private:
  IBitmap mBitmap;
};
