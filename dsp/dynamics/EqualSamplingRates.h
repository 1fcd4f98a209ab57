#ifndef VESK_DSP_DYNAMICS_EQUALSAMPLINGRATES_H
#define VESK_DSP_DYNAMICS_EQUALSAMPLINGRATES_H

#include "dsp/core/BaseFilter.h"

namespace Vesk
{
/// Throws std::runtime_error when the rates differ. The dynamics filters do not resample: a
/// block of size output samples reads size samples of each input, which the base prepares only
/// at equal rates.
void throw_unequal_sampling_rates();

/// Called by a dynamics filter's pass before it reads any input.
inline void require_equal_sampling_rates(const BaseFilter& filter)
{
  if (filter.get_input_sampling_rate() != filter.get_output_sampling_rate())
  {
    throw_unequal_sampling_rates();
  }
}
} // namespace Vesk

#endif
