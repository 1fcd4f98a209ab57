/*
 * Finds the part of an image strip to draw: FrameForValue turns a value into a frame number
 * counted from 1, and FrameRect turns that number into pixels.
 */
#include "platform/iplug/graphics/IBitmap.h"

#include <algorithm>
#include <cmath>

// The size is read from mData because `data` has already been moved from. A frame count below 1
// becomes 1, so the frame size divisions never divide by zero.
IBitmap::IBitmap(std::shared_ptr<const PixelBuffer> data, int id, int nFrames, bool framesAreHorizontal)
  : mData(std::move(data))
  , ID(id)
  , W(mData ? mData->Width() : 0)
  , H(mData ? mData->Height() : 0)
  , N(nFrames > 0 ? nFrames : 1)
  , mFramesAreHorizontal(framesAreHorizontal)
{
}

int IBitmap::FrameWidth() const
{
  return mFramesAreHorizontal ? W / N : W;
}

int IBitmap::FrameHeight() const
{
  return mFramesAreHorizontal ? H : H / N;
}

IRECT IBitmap::FrameRect(int frame) const
{
  const int index = std::clamp(frame, 1, N) - 1;
  const int fw = FrameWidth(), fh = FrameHeight();
  if (mFramesAreHorizontal)
    return IRECT(index * fw, 0, (index + 1) * fw, fh);
  return IRECT(0, index * fh, fw, (index + 1) * fh);
}

int IBitmap::FrameForValue(double value) const
{
  // With N = 5, a value of 0.5 gives 2.5, cut to 2, so frame 3.
  const double i = std::trunc(double(N - 1) * value + 0.5);
  // Compared as doubles, so values far outside 0..1 never overflow an int.
  if (i < 0.0)
    return 1;
  if (i < double(N))
    return int(i) + 1;
  return N;
}
