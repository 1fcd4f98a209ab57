/*
 * Checks that cutting a signal into blocks of varying length changes no output sample. One chain
 * of filters with input and output history processes the signal as a single block, and a second,
 * newly built chain processes it piece by piece. The outputs are then compared exactly, so a
 * history sample lost or shifted between blocks shows up as a difference.
 */
#include <cmath>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/core/InPointerFilter.h"
#include "dsp/core/OutPointerFilter.h"
#include "tests/core/ProbeFilter.h"

namespace
{
using VeskTest::set_rates;
typedef VeskTest::ProbeFilter<double> Probe;

/// source → one-pole feedback (output delay 1) → difference reading its input history in place
/// (input delay 1) → three-tap filter on its own input copy (input delay 2) → sink.
class HistoryChain
{
public:
  // After the two port counts, the probes take the output delay and then the input delay.
  HistoryChain()
    : source(nullptr, 1, 0, false)
    , feedback(1, 1, 1, 0)
    , difference(1, 1, 0, 1)
    , taps(1, 1, 0, 2)
    , sink(nullptr, 1, 0, false)
  {
    feedback.set_input_port(0, &source, 0);
    difference.set_input_port(0, &feedback, 0);
    taps.set_input_port(0, &difference, 0);
    sink.set_input_port(0, &taps, 0);
    for (Vesk::BaseFilter* filter : std::vector<Vesk::BaseFilter*>{&source, &feedback, &difference, &taps, &sink})
    {
      set_rates(*filter, 44100);
    }
    feedback.compute = [](Probe& self, long long size) {
      const double* in = self.input(0);
      double* out = self.output(0);
      for (long long k = 0; k < size; ++k)
      {
        // At k = 0 this reads out[-1], the last output of the previous block, which the output
        // delay of 1 keeps available.
        out[k] = 0.5 * out[k - 1] + in[k];
      }
    };
    difference.compute = [](Probe& self, long long size) {
      const double* in = self.input(0);
      double* out = self.output(0);
      for (long long k = 0; k < size; ++k)
      {
        out[k] = in[k] - in[k - 1];
      }
    };
    taps.compute = [](Probe& self, long long size) {
      const double* in = self.input(0);
      double* out = self.output(0);
      for (long long k = 0; k < size; ++k)
      {
        // The first sample of a block reads in[-1] and in[-2], hence the input delay of 2.
        out[k] = in[k] + 0.5 * in[k - 1] + 0.25 * in[k - 2];
      }
    };
  }

  // The sizes must add up to no more than signal.size(), since position advances through both
  // vectors by them.
  std::vector<double> run(const std::vector<double>& signal, const std::vector<long long>& sizes)
  {
    std::vector<double> output(signal.size(), 0.0);
    std::size_t position = 0;
    for (long long size : sizes)
    {
      // Both ends must point at the current block before the sink pulls the chain.
      source.set_pointer(signal.data() + position, size);
      sink.set_pointer(output.data() + position, size);
      sink.process(size);
      position += static_cast<std::size_t>(size);
    }
    return output;
  }

  Vesk::InPointerFilter<double> source;
  Probe feedback;
  Probe difference;
  Probe taps;
  Vesk::OutPointerFilter<double> sink;
};

std::vector<double> test_signal(std::size_t length)
{
  // A fixed seed gives both chains and repeated runs the same signal.
  std::mt19937 generator(7);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  std::vector<double> signal(length);
  for (double& sample : signal)
  {
    sample = value(generator);
  }
  return signal;
}

std::vector<long long> random_mix()
{
  std::mt19937 generator(99);
  // Both bounds are included, so empty blocks can occur.
  std::uniform_int_distribution<long long> length(0, 600);
  std::vector<long long> sizes(60);
  for (long long& size : sizes)
  {
    size = length(generator);
  }
  return sizes;
}

class BlockSplitting : public ::testing::TestWithParam<std::vector<long long>>
{
};

// Hosts change the block length from one block to the next; the history must not notice.
TEST_P(BlockSplitting, SplitSignalGivesTheSameOutputAsOneBlock)
{
  const std::vector<long long> sizes = GetParam();
  const long long total = std::accumulate(sizes.begin(), sizes.end(), 0LL);
  const std::vector<double> signal = test_signal(static_cast<std::size_t>(total));

  HistoryChain whole;
  const std::vector<double> expected = whole.run(signal, {total});
  HistoryChain split;
  const std::vector<double> actual = split.run(signal, sizes);

  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k)
  {
    // No tolerance is needed: each sample goes through the same operations in the same order
    // wherever the cuts fall.
    ASSERT_EQ(actual[k], expected[k]) << "sample " << k;
  }
}

// {512, 256, 256} becomes Blocks_512_256_256. Lists of more than 12 entries share one fixed name,
// so a second long list would clash with the first.
std::string sequence_name(const ::testing::TestParamInfo<std::vector<long long>>& info)
{
  if (info.param.size() > 12)
  {
    return "RandomMix";
  }
  std::string name = "Blocks";
  for (long long size : info.param)
  {
    name += "_" + std::to_string(size);
  }
  return name;
}

// Blocks of one sample are shorter than the two-sample history, which must then span several
// blocks; empty blocks must leave it untouched.
INSTANTIATE_TEST_SUITE_P(HostBlockLengths, BlockSplitting,
                         ::testing::Values(std::vector<long long>{512, 256, 256},
                                           std::vector<long long>{512, 256, 1024},
                                           std::vector<long long>{64, 1, 0, 2, 63, 0, 0, 3, 64},
                                           std::vector<long long>{1, 1, 1, 1, 1, 1, 1, 1}, random_mix()),
                         sequence_name);
} // namespace
