/*
 * Counts heap allocations while a filter graph runs blocks, to show that a reserve of the largest
 * length makes later blocks free of them. Counting is switched on just around a measured reserve,
 * and the difference between two readings is checked. A last case without a reserve proves that
 * the counter does see growth.
 */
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
class ReservedGraph : public ::testing::Test, public VeskTest::HistoryGraph
{
protected:
  // Bounds both the reserved size and the random lengths, so no random block can need more than
  // was reserved.
  static constexpr long long kMaximum = 4096;

  ReservedGraph()
    : HistoryGraph(kMaximum, 2, 5, -0.125)
  {
  }

  // The seed is fixed by the caller, so a failing sequence of lengths can be repeated.
  static std::vector<long long> random_lengths(unsigned seed, int count)
  {
    std::mt19937 generator(seed);
    std::uniform_int_distribution<long long> length(1, kMaximum);
    std::vector<long long> sizes(static_cast<std::size_t>(count));
    for (long long& size : sizes)
    {
      size = length(generator);
    }
    return sizes;
  }
};

TEST_F(ReservedGraph, RandomBlockLengthsAfterTheFirstBlockAllocateNothing)
{
  const std::vector<long long> sizes = random_lengths(3, 200);
  // The first block makes buffers for a single sample, which leaves the reserve below something to
  // grow.
  ASSERT_GT(allocations_during({1}), 0);
  CountingAllocator::SetCounting(true);
  const long long before = CountingAllocator::Count();
  reserve(kMaximum);
  CountingAllocator::SetCounting(false);
  EXPECT_GT(CountingAllocator::Count() - before, 0);
  EXPECT_EQ(allocations_during(sizes), 0);
  // Going from full length to 0 and 1 and back shows that short blocks do not give capacity away.
  EXPECT_EQ(allocations_during({kMaximum, 0, 1, kMaximum}), 0);
  EXPECT_NE(output[kMaximum - 1], 0.0);
}

TEST_F(ReservedGraph, ReservingBeforeTheFirstBlockCoversEveryPort)
{
  // The converted input needs a buffer of its own: the reserve makes it too.
  reserve(kMaximum);
  const std::vector<long long> sizes = random_lengths(8, 100);
  // This is the first block of all, so anything the reserve had left to be made on first use would
  // be counted here.
  EXPECT_EQ(allocations_during({17}), 0);
  EXPECT_EQ(allocations_during(sizes), 0);
}

TEST_F(ReservedGraph, ReserveWithEnoughCapacityAllocatesNothing)
{
  reserve(kMaximum);
  allocations_during({kMaximum});
  CountingAllocator::SetCounting(true);
  const long long before = CountingAllocator::Count();
  // Covers a size equal to the capacity, smaller ones, zero and a negative one.
  for (long long size : {kMaximum, 1LL, 0LL, -1LL, 2048LL})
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
  // One sample more than the longest block so far is enough to force growth.
  EXPECT_GT(allocations_during({65}), 0);
}
} // namespace
