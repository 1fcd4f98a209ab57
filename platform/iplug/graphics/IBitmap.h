#pragma once

#include "platform/iplug/graphics/IRECT.h"
#include "platform/iplug/graphics/PixelBuffer.h"

#include <memory>

// An image strip of N frames of equal size, stacked vertically (or side by
// side), sharing the decoded pixels of the image cache. Frames are numbered
// 1 to N from the top (or the left). A bitmap whose image could not be
// loaded has no pixels and a size of 0 x 0.
struct IBitmap
{
  std::shared_ptr<const PixelBuffer> mData; // decoded pixels, or null
  int ID = 0;                               // resource identifier
  int W = 0;                                // width of the whole image
  int H = 0;                                // height of the whole image
  int N = 1;                                // number of frames
  bool mFramesAreHorizontal = false;

  IBitmap() = default;
  IBitmap(std::shared_ptr<const PixelBuffer> data, int id, int nFrames, bool framesAreHorizontal);

  bool IsValid() const { return mData != nullptr; }

  // Size of one frame: the whole image divided by N along the strip, truncated.
  int FrameWidth() const;
  int FrameHeight() const;

  // Where frame `frame` (clamped to 1..N) lies in the image.
  IRECT FrameRect(int frame) const;

  // The frame that shows the normalised value `value`: i = (N - 1) * value
  // + 0.5 truncated toward zero, frame i + 1 clamped to 1..N.
  int FrameForValue(double value) const;
};
