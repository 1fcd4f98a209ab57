#include "dsp/dynamics/PowerFilter.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace Vesk
{
  namespace
  {
    /// The recursion as defined, from the previous output y, over samples begin … end − 1.
    template<typename T>
    void smooth_power(const T* in, T* out, long long begin, long long end, T y, T memory)
    {
      for(long long k = begin; k < end; ++k)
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
    /// others, as long as the outputs before it are finite. Returns the position of the first
    /// non-finite output before the last one, or end when there is none.
    template<typename T>
    long long square_while_finite(const T* in, T* out, long long end)
    {
      bool finite = true;
      for(long long k = 0; k < end; ++k)
      {
        const T t = in[k] * in[k];
        out[k] = t;
        finite &= t <= std::numeric_limits<T>::max();
      }
      if(finite)
      {
        return end;
      }
      for(long long k = 0; k + 1 < end; ++k)
      {
        if(!(out[k] <= std::numeric_limits<T>::max()))
        {
          return k;
        }
      }
      return end;
    }
  }

  template<typename T>
  PowerFilter<T>::PowerFilter(int nb_channels)
  : TypedBaseFilter<T>(nb_channels, nb_channels),
    memory(0)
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
    if(memory < 0 || memory >= 1)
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
    const int nb_ports = this->nb_input_ports;
    if(nb_ports <= 0 || size <= 0)
    {
      return;
    }
    const T m = memory;
    for(int channel = 0; channel < nb_ports; ++channel)
    {
      const T* in = this->converted_inputs[channel];
      T* out = this->outputs[channel];
      const T previous = out[-1];
      if(m == 0 && std::isfinite(previous))
      {
        const long long stop = square_while_finite(in, out, size);
        if(stop < size)
        {
          smooth_power(in, out, stop + 1, size, out[stop], m);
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
}
