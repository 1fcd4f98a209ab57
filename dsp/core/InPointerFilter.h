#ifndef VESK_DSP_CORE_INPOINTERFILTER_H
#define VESK_DSP_CORE_INPOINTERFILTER_H

#include "dsp/core/TypedBaseFilter.h"

namespace Vesk
{
/// Source filter: one output port per channel of a caller-owned array, copied block by block
/// without conversion; frames past the end of the array give zeros.
/// Planar arrays hold one channel after another, interleaved arrays one frame after another.
/// Only the first min(channel_count, output port count) ports are read from the array; any
/// further output port gives zeros. Negative sizes read nothing.
template<typename T>
class InPointerFilter : public TypedBaseFilter<T>
{
protected:
  /// Frame of the array at which the next block starts.
  long long offset;
  /// The caller's array; not owned.
  const T* array;
  /// Frames per channel in the array.
  long long frame_count;
  /// Channels in the array; the output port count at construction.
  int channel_count;
  /// True for an interleaved array, false for a planar one.
  bool interleaved;

public:
  /// Planar: outer_size channels of inner_size frames; interleaved: outer_size frames of
  /// inner_size channels. A negative channel count throws std::length_error.
  InPointerFilter(const T* array, int outer_size, long long inner_size, bool interleaved);
  ~InPointerFilter() override;

  /// Reads from frame 0 of another array of size frames per channel; channels and layout stay.
  void set_pointer(const T* array, long long size);

protected:
  /// Copies the next size frames of every channel into the output ports, then advances offset.
  void process_impl(long long size) override;
};
} // namespace Vesk

#endif
