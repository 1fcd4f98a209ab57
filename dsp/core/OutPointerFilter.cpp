/*
 * Collects the input ports' samples into a caller's array, with offset as the write position
 * carried between blocks. The constructor reduces both layouts to frame and channel counts.
 * process_impl reads through converted_inputs, so the base class's convert_inputs must have run
 * for the block first. Frames beyond frame_count are dropped until set_pointer goes back to frame
 * 0.
 */
#include "dsp/core/OutPointerFilter.h"

#include <algorithm>
#include <cstring>

namespace Vesk
{
template<typename T>
OutPointerFilter<T>::OutPointerFilter(T* array, int outer_size, long long inner_size, bool interleaved)
  : TypedBaseFilter<T>(interleaved ? static_cast<int>(inner_size) : outer_size, 0)
  , offset(0)
  , array(array)
  , frame_count(interleaved ? static_cast<long long>(outer_size) : inner_size)
  , channel_count(interleaved ? static_cast<int>(inner_size) : outer_size)
  , interleaved(interleaved)
{
}

template<typename T>
OutPointerFilter<T>::~OutPointerFilter()
{
}

template<typename T>
void OutPointerFilter<T>::set_pointer(T* array, long long size)
{
  this->array = array;
  frame_count = size;
  offset = 0;
}

template<typename T>
void OutPointerFilter<T>::process_impl(long long size)
{
  if (size <= 0)
  {
    return;
  }
  // With unequal rates the input blocks hold only size × input rate ÷ output rate samples.
  const long long readable = this->input_sampling_rate == this->output_sampling_rate
                                 ? size
                                 : size * static_cast<long long>(this->input_sampling_rate) /
                                       static_cast<long long>(this->output_sampling_rate);
  const long long frames = std::max(frame_count, 0LL);
  // Rates of 48000 in and 96000 out with size 100 make readable 50; a faster input makes it exceed
  // size, so size caps it.
  const long long stored = std::min(std::min(size, readable), std::max(frames - offset, 0LL));
  // Channels beyond the input ports are left untouched in the array.
  const int channels = std::max(std::min(channel_count, this->nb_input_ports), 0);
  if (stored > 0)
  {
    if (interleaved)
    {
      T* frame = array + offset * channel_count;
      // The step is channel_count, not channels, so frames stay aligned when there are fewer ports
      // than channels.
      for (long long k = 0; k < stored; ++k, frame += channel_count)
      {
        for (int c = 0; c < channels; ++c)
        {
          frame[c] = this->converted_inputs[c][k];
        }
      }
    }
    else
    {
      for (int c = 0; c < channels; ++c)
      {
        std::memcpy(array + c * frame_count + offset, this->converted_inputs[c],
                    static_cast<std::size_t>(stored) * sizeof(T));
      }
    }
  }
  offset += size;
}

// The template bodies are in this .cpp, so these instantiations are what other sources link
// against.
template class OutPointerFilter<short>;
template class OutPointerFilter<int>;
template class OutPointerFilter<long long>;
template class OutPointerFilter<float>;
template class OutPointerFilter<double>;
} // namespace Vesk
