/*
 * Checks that changing dynamics parameters, and running the chain at a constant block length, make
 * no heap allocations. Each test builds its objects first, switches the counting allocator on,
 * runs the operations and compares the count before and after.
 */
#include <vector>

#include <gtest/gtest.h>

#include "dsp/dynamics/GainCompressorFilter.h"
#include "tests/support/CountingAllocator.h"
#include "tests/support/LibraryChain.h"

namespace
{
TEST(DynamicsAllocation, TableRebuildsAllocateNothing)
{
  Vesk::GainCompressorFilter<double> filter(1);
  Vesk::GainCompressorFilter<float> single(1);
  CountingAllocator::SetCounting(true);
  const long long before = CountingAllocator::Count();
  filter.set_slope(4.0);
  filter.set_softness(0.01);
  filter.recomputeLUT();
  filter.set_threshold(0.5);
  filter.set_threshold_db(-6.0);
  single.set_slope(4.0f);
  single.set_softness(0.01f);
  CountingAllocator::SetCounting(false);
  EXPECT_EQ(CountingAllocator::Count(), before);
}

TEST(DynamicsAllocation, ChainAllocatesNothingAfterTheFirstBlockOfAConstantLength)
{
  const long long block = 256;
  std::vector<double> input(static_cast<std::size_t>(block), 0.5);
  std::vector<double> output(static_cast<std::size_t>(block));
  VeskTest::LibraryChain chain;
  chain.set_sampling_rate(48000);
  chain.gain.set_slope(2.0);
  chain.smoother.set_attack(0.99);
  chain.smoother.set_release(0.9);
  // The first pass runs uncounted, since it may allocate the buffers for 256 samples.
  chain.process(input.data(), output.data(), block);

  CountingAllocator::SetCounting(true);
  const long long before = CountingAllocator::Count();
  for (int pass = 0; pass < 10; ++pass)
  {
    chain.process(input.data(), output.data(), block);
    // The slope is set between passes, so the later ones run with values from 2 up to 10.
    chain.gain.set_slope(2.0 + pass);
  }
  CountingAllocator::SetCounting(false);
  EXPECT_EQ(CountingAllocator::Count(), before);
}
} // namespace
