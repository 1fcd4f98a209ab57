/*
 * Multiplies pairs of converted inputs into one output each, block by block. The pass checks the
 * sampling rates, works out how many outputs have both inputs, then runs one product loop per
 * channel. The float filter uses the plain loop here, the double one SampleLoops.
 */
#include "dsp/dynamics/ApplyGainFilter.h"

#include <algorithm>

#include "dsp/dynamics/EqualSamplingRates.h"
#include "dsp/dynamics/SampleLoops.h"

namespace Vesk
{
namespace
{
template<typename T>
void multiply(const T* a, const T* b, T* out, long long size)
{
  for (long long k = 0; k < size; ++k)
  {
    out[k] = a[k] * b[k];
  }
}

// For T = double, overload resolution prefers this non-template function to the template above.
void multiply(const double* a, const double* b, double* out, long long size)
{
  SampleLoops::multiply(a, b, out, size);
}
} // namespace

template<typename T>
ApplyGainFilter<T>::ApplyGainFilter(int nb_channels)
  : TypedBaseFilter<T>(2 * nb_channels, nb_channels)
{
  this->output_delay = 1;
}

template<typename T>
ApplyGainFilter<T>::~ApplyGainFilter()
{
}

template<typename T>
void ApplyGainFilter<T>::process_impl(long long size)
{
  require_equal_sampling_rates(*this);
  // Each output needs its pair of inputs, which a port-count setter may have taken away.
  const int nb_ports = std::min(this->nb_output_ports, this->nb_input_ports / 2);
  // With 5 input ports and 3 outputs, 5 / 2 leaves 2 channels, and output 2 is not written.
  if (nb_ports <= 0 || size <= 0)
  {
    return;
  }
  for (int channel = 0; channel < nb_ports; ++channel)
  {
    multiply(this->converted_inputs[2 * channel], this->converted_inputs[2 * channel + 1], this->outputs[channel],
             size);
  }
}

template class ApplyGainFilter<float>;
template class ApplyGainFilter<double>;
} // namespace Vesk
