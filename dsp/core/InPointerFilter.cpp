/*
 * Feeds a caller's array into the output ports block by block, with offset as the read position
 * carried between calls. The constructor reduces both layouts to a frame count and a channel
 * count, from which process_impl locates each sample. Once offset reaches the end, blocks are all
 * zeros until set_pointer goes back to frame 0.
 */
#include "dsp/core/InPointerFilter.h"

#include <algorithm>
#include <cstring>

namespace Vesk
{
template<typename T>
InPointerFilter<T>::InPointerFilter(const T* array, int outer_size, long long inner_size, bool interleaved)
  : TypedBaseFilter<T>(0, interleaved ? static_cast<int>(inner_size) : outer_size)
  , offset(0)
  , array(array)
  , frame_count(interleaved ? static_cast<long long>(outer_size) : inner_size)
  , channel_count(interleaved ? static_cast<int>(inner_size) : outer_size)
  , interleaved(interleaved)
{
}

template<typename T>
InPointerFilter<T>::~InPointerFilter()
{
}

template<typename T>
void InPointerFilter<T>::set_pointer(const T* array, long long size)
{
  this->array = array;
  // For a planar array this is also the distance between channels, so it must match the new
  // array's real channel length.
  frame_count = size;
  offset = 0;
}

template<typename T>
void InPointerFilter<T>::process_impl(long long size)
{
  if (size <= 0)
  {
    return;
  }
  const long long frames = std::max(frame_count, 0LL);
  // With 10 frames, offset 8 and size 4, two frames are copied and two zeroed below. Offset then
  // becomes 12, and the inner max turns the next -2 into 0.
  const long long copied = std::min(size, std::max(frames - offset, 0LL));
  const int ports = this->nb_output_ports;
  // Ports beyond the array's channels, or channels beyond the ports, are never touched in the array.
  const int channels = std::max(std::min(channel_count, ports), 0);
  if (copied > 0)
  {
    if (interleaved)
    {
      const T* frame = array + offset * channel_count;
      for (long long k = 0; k < copied; ++k, frame += channel_count)
      {
        for (int c = 0; c < channels; ++c)
        {
          this->outputs[c][k] = frame[c];
        }
      }
    }
    else
    {
      for (int c = 0; c < channels; ++c)
      {
        std::memcpy(this->outputs[c], array + c * frame_count + offset, static_cast<std::size_t>(copied) * sizeof(T));
      }
    }
  }
  for (int c = 0; c < ports; ++c)
  {
    const long long first_zero = c < channels ? copied : 0;
    std::fill(this->outputs[c] + first_zero, this->outputs[c] + size, T(0));
  }
  offset += size;
}

template class InPointerFilter<short>;
template class InPointerFilter<int>;
template class InPointerFilter<long long>;
template class InPointerFilter<float>;
template class InPointerFilter<double>;
} // namespace Vesk
