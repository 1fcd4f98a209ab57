#include "dsp/dynamics/VolumeFilter.h"

#include <algorithm>
#include <cmath>

#include "dsp/core/SaturatingCast.h"
#include "dsp/dynamics/EqualSamplingRates.h"
#include "dsp/dynamics/SampleLoops.h"

namespace Vesk
{
namespace
{
// The product of a sample and the volume, formed in double, back in the port's type: integer
// types truncate toward zero and saturate as the library's conversions do.
inline short from_product(double product, short*)
{
  return saturating_cast<short>(product);
}

inline int from_product(double product, int*)
{
  return saturating_cast<int>(product);
}

inline long long from_product(double product, long long*)
{
  return saturating_cast<long long>(product);
}

inline float from_product(double product, float*)
{
  return static_cast<float>(product);
}

template<typename T>
void scale(const T* in, double factor, T* out, long long size)
{
  for (long long k = 0; k < size; ++k)
  {
    out[k] = from_product(static_cast<double>(in[k]) * factor, out);
  }
}

void scale(const double* in, double factor, double* out, long long size)
{
  SampleLoops::scale(in, factor, out, size);
}
} // namespace

template<typename T>
VolumeFilter<T>::VolumeFilter(int nb_channels)
  : TypedBaseFilter<T>(nb_channels, nb_channels)
  , volume(1.0)
{
}

template<typename T>
VolumeFilter<T>::~VolumeFilter()
{
}

template<typename T>
void VolumeFilter<T>::set_volume(double volume)
{
  this->volume = volume;
}

template<typename T>
void VolumeFilter<T>::set_volume_db(double volume_db)
{
  volume = std::pow(10.0, volume_db / 20.0);
}

template<typename T>
void VolumeFilter<T>::process_impl(long long size)
{
  require_equal_sampling_rates(*this);
  // Equal counts unless a port-count setter changed one side; never touch a missing port.
  const int nb_ports = std::min(this->nb_input_ports, this->nb_output_ports);
  if (nb_ports <= 0 || size <= 0)
  {
    return;
  }
  const double factor = volume;
  for (int channel = 0; channel < nb_ports; ++channel)
  {
    scale(this->converted_inputs[channel], factor, this->outputs[channel], size);
  }
}

template class VolumeFilter<short>;
template class VolumeFilter<int>;
template class VolumeFilter<long long>;
template class VolumeFilter<float>;
template class VolumeFilter<double>;
} // namespace Vesk
