#include "dsp/dynamics/ApplyGainFilter.h"

namespace Vesk
{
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
    const int nb_ports = this->nb_output_ports;
    if(nb_ports <= 0 || size <= 0)
    {
      return;
    }
    for(int channel = 0; channel < nb_ports; ++channel)
    {
      const T* __restrict gain = this->converted_inputs[2 * channel];
      const T* __restrict signal = this->converted_inputs[2 * channel + 1];
      T* __restrict out = this->outputs[channel];
      for(long long k = 0; k < size; ++k)
      {
        out[k] = gain[k] * signal[k];
      }
    }
  }

  template class ApplyGainFilter<float>;
  template class ApplyGainFilter<double>;
}
