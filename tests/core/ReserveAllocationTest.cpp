#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/core/InPointerFilter.h"
#include "dsp/core/OutPointerFilter.h"
#include "dsp/core/TypedBaseFilter.h"
#include "tests/core/HistoryFilters.h"
#include "tests/core/ProbeFilter.h"
#include "tests/support/CountingAllocator.h"

namespace
{
  using VeskTest::set_rates;

  class ReservedGraph : public ::testing::Test
  {
  protected:
    static constexpr long long kMaximum = 4096;

    ReservedGraph() : input(kMaximum, 0.25), output(kMaximum, 0.0), source(nullptr, 1, 0, false), sink(nullptr, 1, 0, false)
    {
      for(std::size_t k = 0; k < input.size(); ++k)
      {
        input[k] = (k % 5 == 0) ? 0.5 : -0.125;
      }
      feedback.set_input_port(0, &source, 0);
      difference.set_input_port(0, &feedback, 0);
      sink.set_input_port(0, &difference, 0);
      for(Vesk::BaseFilter* filter : std::vector<Vesk::BaseFilter*>{&source, &feedback, &difference, &sink})
      {
        set_rates(*filter, 48000);
      }
    }

    void reserve(long long size)
    {
      source.reserve(size);
      feedback.reserve(size);
      difference.reserve(size);
      sink.reserve(size);
    }

    long long allocations_during(const std::vector<long long>& sizes)
    {
      CountingAllocator::SetCounting(true);
      const long long before = CountingAllocator::Count();
      for(long long size : sizes)
      {
        source.set_pointer(input.data(), size);
        sink.set_pointer(output.data(), size);
        sink.process(size);
      }
      CountingAllocator::SetCounting(false);
      return CountingAllocator::Count() - before;
    }

    static std::vector<long long> random_lengths(unsigned seed, int count)
    {
      std::mt19937 generator(seed);
      std::uniform_int_distribution<long long> length(1, kMaximum);
      std::vector<long long> sizes(static_cast<std::size_t>(count));
      for(long long& size : sizes)
      {
        size = length(generator);
      }
      return sizes;
    }

    std::vector<double> input;
    std::vector<double> output;
    Vesk::InPointerFilter<double> source;
    VeskTest::FeedbackFilter feedback;
    VeskTest::DifferenceFilter difference{2};
    Vesk::OutPointerFilter<double> sink;
  };

  TEST_F(ReservedGraph, RandomBlockLengthsAfterTheFirstBlockAllocateNothing)
  {
    const std::vector<long long> sizes = random_lengths(3, 200);
    ASSERT_GT(allocations_during({1}), 0);
    CountingAllocator::SetCounting(true);
    const long long before = CountingAllocator::Count();
    reserve(kMaximum);
    CountingAllocator::SetCounting(false);
    EXPECT_GT(CountingAllocator::Count() - before, 0);
    EXPECT_EQ(allocations_during(sizes), 0);
    EXPECT_EQ(allocations_during({kMaximum, 0, 1, kMaximum}), 0);
    EXPECT_NE(output[kMaximum - 1], 0.0);
  }

  TEST_F(ReservedGraph, ReservingBeforeTheFirstBlockCoversEveryPort)
  {
    // The converted input needs a buffer of its own: the reserve makes it too.
    reserve(kMaximum);
    const std::vector<long long> sizes = random_lengths(8, 100);
    EXPECT_EQ(allocations_during({17}), 0);
    EXPECT_EQ(allocations_during(sizes), 0);
  }

  TEST_F(ReservedGraph, ReserveWithEnoughCapacityAllocatesNothing)
  {
    reserve(kMaximum);
    allocations_during({kMaximum});
    CountingAllocator::SetCounting(true);
    const long long before = CountingAllocator::Count();
    for(long long size : {kMaximum, 1LL, 0LL, -1LL, 2048LL})
    {
      reserve(size);
    }
    CountingAllocator::SetCounting(false);
    EXPECT_EQ(CountingAllocator::Count() - before, 0);
  }

  TEST_F(ReservedGraph, WithoutReserveALongerBlockStillAllocates)
  {
    // Shows that the counter sees the buffers grow when nothing was reserved.
    allocations_during({64});
    EXPECT_GT(allocations_during({65}), 0);
  }
}
