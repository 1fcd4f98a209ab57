#ifndef VESK_TESTS_SUPPORT_COMPRESSORGRAPH_H
#define VESK_TESTS_SUPPORT_COMPRESSORGRAPH_H

#include "dsp/core/BaseFilter.h"

namespace VeskTest
{
/// Connects seven filters as the plug-in connects its chain: source → power → gain computer →
/// smoother → multiplier input 0, source → multiplier input 1 (the signal), multiplier →
/// volume → sink. Each filter needs the ports it is connected by; no rate is set.
inline void wire_compressor_graph(Vesk::BaseFilter& source, Vesk::BaseFilter& power, Vesk::BaseFilter& gain,
                                  Vesk::BaseFilter& smoother, Vesk::BaseFilter& multiplier, Vesk::BaseFilter& volume,
                                  Vesk::BaseFilter& sink)
{
  power.set_input_port(0, &source, 0);
  gain.set_input_port(0, &power, 0);
  smoother.set_input_port(0, &gain, 0);
  multiplier.set_input_port(0, &smoother, 0);
  multiplier.set_input_port(1, &source, 0);
  volume.set_input_port(0, &multiplier, 0);
  sink.set_input_port(0, &volume, 0);
}
} // namespace VeskTest

#endif
