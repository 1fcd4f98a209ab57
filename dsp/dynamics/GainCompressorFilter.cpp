#include "dsp/dynamics/GainCompressorFilter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "dsp/dynamics/EqualSamplingRates.h"
#include "dsp/dynamics/GainTableBuilder.h"
#include "dsp/dynamics/SampleLoops.h"
#include "dsp/dynamics/Truncation.h"

namespace Vesk
{
namespace
{
double threshold_from_db(double threshold_db)
{
  return std::pow(10.0, (-threshold_db) / 10.0);
}

float threshold_from_db(float threshold_db)
{
  const float exponent = threshold_db / -10.0f;
  return static_cast<float>(std::pow(10.0, static_cast<double>(exponent)));
}

// Index of entry of v = ratio × 1024: v truncated to 32 bits (NaN, infinities and values
// outside the 32-bit range give the most negative value), widened with its sign and compared
// unsigned with the table length; what fails the test reads the last entry. With a length
// below 2^31 this is the same as comparing the 32-bit truncation as unsigned.
inline std::uint32_t entry_index(std::int32_t truncated, std::uint32_t length)
{
  const std::uint32_t index = static_cast<std::uint32_t>(truncated);
  return index < length ? index : length - 1;
}

template<typename T>
void look_up(const T* in, T* out, long long size, T scale, const T* table, std::size_t table_length)
{
  const std::uint32_t length = static_cast<std::uint32_t>(table_length);
  for (long long k = 0; k < size; ++k)
  {
    const T v = (in[k] * scale) * static_cast<T>(1024);
    out[k] = table[entry_index(truncate_to_int32(v), length)];
  }
}

void look_up(const double* in, double* out, long long size, double scale, const double* table, std::size_t table_length)
{
  SampleLoops::look_up(in, out, size, scale, table, static_cast<std::uint32_t>(table_length) - 1);
}
} // namespace

template<typename T>
GainCompressorFilter<T>::GainCompressorFilter(int nb_channels)
  : TypedBaseFilter<T>(nb_channels, nb_channels)
  , inverse_threshold(1)
  , slope(1)
  , softness(static_cast<T>(1e-4))
{
  gain_table.reserve(gain_table_size);
  gain_table.resize(gain_table_size);
  recomputeLUT();
}

template<typename T>
GainCompressorFilter<T>::~GainCompressorFilter()
{
}

template<typename T>
void GainCompressorFilter<T>::recomputeLUT()
{
  // The table never changes length, so it is refilled in place.
  build_gain_table(gain_table.data(), slope, softness);
}

template<typename T>
void GainCompressorFilter<T>::set_threshold(T threshold)
{
  if (0 >= threshold)
  {
    throw std::out_of_range("Threshold factor must be strictly positive value");
  }
  inverse_threshold = 1 / threshold;
}

template<typename T>
void GainCompressorFilter<T>::set_threshold_db(T threshold_db)
{
  inverse_threshold = threshold_from_db(threshold_db);
}

template<typename T>
T GainCompressorFilter<T>::get_threshold() const
{
  return 1 / inverse_threshold;
}

template<typename T>
void GainCompressorFilter<T>::set_slope(T slope)
{
  if (1 > slope)
  {
    throw std::out_of_range("Slope factor must be higher than or equal to 1");
  }
  this->slope = slope;
  recomputeLUT();
}

template<typename T>
T GainCompressorFilter<T>::get_slope() const
{
  return slope;
}

template<typename T>
void GainCompressorFilter<T>::set_softness(T softness)
{
  if (0 >= softness)
  {
    throw std::out_of_range("Softness factor must be strictly positive value");
  }
  this->softness = softness;
  recomputeLUT();
}

template<typename T>
T GainCompressorFilter<T>::get_softness() const
{
  return softness;
}

template<typename T>
void GainCompressorFilter<T>::swap_gain_table(std::vector<T>& table, T slope, T softness)
{
  if (1 > slope)
  {
    throw std::out_of_range("Slope factor must be higher than or equal to 1");
  }
  if (0 >= softness)
  {
    throw std::out_of_range("Softness factor must be strictly positive value");
  }
  if (table.size() != static_cast<std::size_t>(gain_table_size))
  {
    throw std::invalid_argument("Gain table must hold 65536 entries");
  }
  gain_table.swap(table);
  this->slope = slope;
  this->softness = softness;
}

template<typename T>
void GainCompressorFilter<T>::process_impl(long long size)
{
  require_equal_sampling_rates(*this);
  // Equal counts unless a port-count setter changed one side; never touch a missing port.
  const int nb_ports = std::min(this->nb_output_ports, this->nb_input_ports);
  if (nb_ports <= 0 || size <= 0)
  {
    return;
  }
  const T scale = inverse_threshold;
  for (int channel = 0; channel < nb_ports; ++channel)
  {
    look_up(this->converted_inputs[channel], this->outputs[channel], size, scale, gain_table.data(), gain_table.size());
  }
}

template class GainCompressorFilter<float>;
template class GainCompressorFilter<double>;
} // namespace Vesk
