/*
 * Links the seven filters once, in the constructor, then runs them by pulling from the sink.
 * set_sampling_rate belongs before the first process call.
 */
#include "tests/support/LibraryChain.h"
#include "tests/support/CompressorGraph.h"

namespace VeskTest
{
LibraryChain::LibraryChain()
  : source(nullptr, 1, 0, false)
  , power(1)
  , gain(1)
  , smoother(1)
  , multiplier(1)
  , volume(1)
  , sink(nullptr, 1, 0, false)
{
  VeskTest::wire_compressor_graph(source, power, gain, smoother, multiplier, volume, sink);
}

void LibraryChain::set_sampling_rate(int rate)
{
  Vesk::BaseFilter* const filters[] = {&source, &power, &gain, &smoother, &multiplier, &volume, &sink};
  for (Vesk::BaseFilter* filter : filters)
  {
    filter->set_input_sampling_rate(rate);
    filter->set_output_sampling_rate(rate);
  }
}

void LibraryChain::process(const double* input, double* output, long long frames)
{
  // Both ends are pointed at this call's buffers before the pull that uses them.
  source.set_pointer(input, frames);
  sink.set_pointer(output, frames);
  sink.process(frames);
}
} // namespace VeskTest
