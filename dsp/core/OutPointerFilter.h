#ifndef VESK_DSP_CORE_OUTPOINTERFILTER_H
#define VESK_DSP_CORE_OUTPOINTERFILTER_H

#include "dsp/core/TypedBaseFilter.h"

namespace Vesk
{
/// Sink filter: one input port per channel of a caller-owned array, stored block by block;
/// frames past the end of the array are dropped, never written outside it.
/// Planar arrays hold one channel after another, interleaved arrays one frame after another.
/// Only the first min(channel_count, input port count) channels are written; negative sizes
/// write nothing; with unequal rates no more frames are stored than the input blocks hold.
template<typename T>
class OutPointerFilter : public TypedBaseFilter<T>
{
protected:
  /// Frame of the array at which the next block starts.
  long long offset;
  /// The caller's array; not owned.
  T* array;
  /// Frames per channel in the array.
  long long frame_count;
  /// Channels in the array; the input port count at construction.
  int channel_count;
  /// True for an interleaved array, false for a planar one.
  bool interleaved;

public:
  /// Planar: outer_size channels of inner_size frames; interleaved: outer_size frames of
  /// inner_size channels. A negative channel count throws std::length_error.
  OutPointerFilter(T* array, int outer_size, long long inner_size, bool interleaved);
  ~OutPointerFilter() override;

  /// Writes from frame 0 of another array of size frames per channel; channels and layout stay.
  void set_pointer(T* array, long long size);

protected:
  /// Stores the frames of the block that fit into the array, then advances offset by size.
  void process_impl(long long size) override;
};
} // namespace Vesk

#endif
