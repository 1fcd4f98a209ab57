/*
 * Holds the throw out of line for the inline rate check.
 */
#include "dsp/dynamics/EqualSamplingRates.h"

#include <stdexcept>

namespace Vesk
{
void throw_unequal_sampling_rates()
{
  throw std::runtime_error("Input and output sampling rates must be equal for this filter, which does not resample");
}
} // namespace Vesk
