#include "dsp/dynamics/AttackReleaseFilter.h"

#include <algorithm>
#include <stdexcept>

#include "dsp/dynamics/EqualSamplingRates.h"
#include "dsp/dynamics/SampleLoops.h"

namespace Vesk
{
namespace
{
// Both candidates are formed exactly as the chosen one would be, y·c + x·(1 − c), and the
// comparison then picks one: the serial path per sample is one product and one sum.
template<typename T>
void smooth(const T* in, T* out, long long size, T a, T r, T one_minus_a, T one_minus_r)
{
  T y = out[-1];
  for (long long k = 0; k < size; ++k)
  {
    const T x = in[k];
    const T rising = (y * a) + x * one_minus_a;
    const T falling = (y * r) + x * one_minus_r;
    y = y > x ? falling : rising;
    out[k] = y;
  }
}

void smooth(const double* in, double* out, long long size, double a, double r, double one_minus_a, double one_minus_r)
{
  SampleLoops::smooth(in, out, size, a, r, one_minus_a, one_minus_r);
}
} // namespace

template<typename T>
AttackReleaseFilter<T>::AttackReleaseFilter(int nb_channels)
  : TypedBaseFilter<T>(nb_channels, nb_channels)
  , attack(1)
  , release(1)
{
  this->output_delay = 1;
}

template<typename T>
AttackReleaseFilter<T>::~AttackReleaseFilter()
{
}

template<typename T>
void AttackReleaseFilter<T>::set_attack(T attack)
{
  if (attack <= 0)
  {
    throw std::out_of_range("Attack factor must be strictly positive value");
  }
  this->attack = attack;
}

template<typename T>
void AttackReleaseFilter<T>::set_release(T release)
{
  if (release <= 0)
  {
    throw std::out_of_range("Release factor must be strictly positive value");
  }
  this->release = release;
}

template<typename T>
T AttackReleaseFilter<T>::get_attack() const
{
  return attack;
}

template<typename T>
T AttackReleaseFilter<T>::get_release() const
{
  return release;
}

template<typename T>
void AttackReleaseFilter<T>::process_impl(long long size)
{
  require_equal_sampling_rates(*this);
  // Equal counts unless a port-count setter changed one side; never touch a missing port.
  const int nb_ports = std::min(this->nb_input_ports, this->nb_output_ports);
  if (nb_ports <= 0 || size <= 0)
  {
    return;
  }
  const T a = attack;
  const T r = release;
  const T one_minus_a = 1 - a;
  const T one_minus_r = 1 - r;
  for (int channel = 0; channel < nb_ports; ++channel)
  {
    smooth(this->converted_inputs[channel], this->outputs[channel], size, a, r, one_minus_a, one_minus_r);
  }
}

template class AttackReleaseFilter<float>;
template class AttackReleaseFilter<double>;
} // namespace Vesk
