#include "dsp/dynamics/PowerFilter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "dsp/dynamics/EqualSamplingRates.h"
#include "dsp/dynamics/SampleLoops.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Vesk
{
namespace
{
/// The recursion as defined, from the previous output y, over samples begin … end − 1.
template<typename T>
void smooth_power(const T* in, T* out, long long begin, long long end, T y, T memory)
{
  for (long long k = begin; k < end; ++k)
  {
    const T x = in[k];
    T t = 1 - memory;
    t = t * x;
    t = t * x;
    y = (y * memory) + t;
    out[k] = y;
  }
}

/// With memory ±0 and a finite previous output, y·memory is a zero that adds nothing to the
/// term ((1 − 0)·x)·x = x·x, so each output is the square of its input, independently of the
/// others, as long as the outputs before it are finite. Writes the squares and returns whether
/// all of them are finite.
template<typename T>
bool square_all(const T* in, T* out, long long size)
{
  bool finite = true;
  for (long long k = 0; k < size; ++k)
  {
    const T t = in[k] * in[k];
    out[k] = t;
    finite = finite && t <= std::numeric_limits<T>::max();
  }
  return finite;
}

bool square_all(const double* in, double* out, long long size)
{
  return SampleLoops::square(in, out, size);
}

#if defined(__SSE2__)
bool square_all(const float* in, float* out, long long size)
{
  const __m128 largest = _mm_set1_ps(std::numeric_limits<float>::max());
  __m128 not_finite = _mm_setzero_ps();
  long long k = 0;
  for (; k + 4 <= size; k += 4)
  {
    const __m128 x = _mm_loadu_ps(in + k);
    const __m128 t = _mm_mul_ps(x, x);
    _mm_storeu_ps(out + k, t);
    not_finite = _mm_or_ps(not_finite, _mm_cmpnle_ps(t, largest));
  }
  bool finite = _mm_movemask_ps(not_finite) == 0;
  for (; k < size; ++k)
  {
    const float t = in[k] * in[k];
    out[k] = t;
    finite = finite && t <= std::numeric_limits<float>::max();
  }
  return finite;
}
#endif

/// Position of the first non-finite output before the last one, or size when there is none.
template<typename T>
long long first_non_finite(const T* out, long long size)
{
  for (long long k = 0; k + 1 < size; ++k)
  {
    if (!(out[k] <= std::numeric_limits<T>::max()))
    {
      return k;
    }
  }
  return size;
}
} // namespace

template<typename T>
PowerFilter<T>::PowerFilter(int nb_channels)
  : TypedBaseFilter<T>(nb_channels, nb_channels)
  , memory(0)
{
  this->output_delay = 1;
}

template<typename T>
PowerFilter<T>::~PowerFilter()
{
}

template<typename T>
void PowerFilter<T>::set_memory(T memory)
{
  if (memory < 0 || memory >= 1)
  {
    throw std::out_of_range("Memory factor must be a positive value less than 1 (so that it doesn't diverge)");
  }
  this->memory = memory;
}

template<typename T>
T PowerFilter<T>::get_memory() const
{
  return memory;
}

template<typename T>
void PowerFilter<T>::process_impl(long long size)
{
  require_equal_sampling_rates(*this);
  // Equal counts unless a port-count setter changed one side; never touch a missing port.
  const int nb_ports = std::min(this->nb_input_ports, this->nb_output_ports);
  if (nb_ports <= 0 || size <= 0)
  {
    return;
  }
  const T m = memory;
  for (int channel = 0; channel < nb_ports; ++channel)
  {
    const T* in = this->converted_inputs[channel];
    T* out = this->outputs[channel];
    const T previous = out[-1];
    if (m == 0 && std::isfinite(previous))
    {
      if (!square_all(in, out, size))
      {
        // From the first non-finite output on, the recursion takes over again (0 × ∞ is NaN).
        const long long stop = first_non_finite(out, size);
        if (stop < size)
        {
          smooth_power(in, out, stop + 1, size, out[stop], m);
        }
      }
    }
    else
    {
      smooth_power(in, out, 0, size, previous, m);
    }
  }
}

template class PowerFilter<float>;
template class PowerFilter<double>;
} // namespace Vesk
