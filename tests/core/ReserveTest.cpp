/*
 * Checks that enlarging buffers between blocks changes neither the signal nor the past samples
 * that filters read at negative indices. ReserveChain runs one signal with and without reserves
 * and demands exactly equal results, pulling everything from the sink. ReservePort and the two
 * tests after it look at single buffers instead: their address, capacity and history before and
 * after a reserve.
 */
#include <cstdint>
#include <new>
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

/// source → one-pole feedback (output delay 3, reads out[k - 3]) → difference reading its
/// input history in place (input delay 1) → float three-tap filter on its own converted copy
/// (input delay 2) → sink: output history, input history read in place and a converted input
/// with history of its own.
class ReserveChain
{
public:
  // The last two arguments of each probe are its output delay and its input delay, in that order.
  ReserveChain()
    : source(nullptr, 1, 0, false)
    , feedback(1, 1, 3, 0)
    , difference(1, 1, 0, 1)
    , taps(1, 1, 0, 2)
    , sink(nullptr, 1, 0, false)
  {
    feedback.set_input_port(0, &source, 0);
    difference.set_input_port(0, &feedback, 0);
    taps.set_input_port(0, &difference, 0);
    sink.set_input_port(0, &taps, 0);
    // The five filters have different types, so they are handled through their common base class.
    for (Vesk::BaseFilter* filter : std::vector<Vesk::BaseFilter*>{&source, &feedback, &difference, &taps, &sink})
    {
      set_rates(*filter, 48000);
    }
    feedback.compute = [](Probe& self, long long size) {
      const double* in = self.input(0);
      double* out = self.output(0);
      for (long long k = 0; k < size; ++k)
      {
        // At k = 0 this reads out[-1] and out[-3], the results of earlier blocks. Since each
        // result feeds later ones, a single history sample lost in a reserve would spoil the rest
        // of the output.
        out[k] = 0.5 * out[k - 1] - 0.25 * out[k - 3] + in[k];
      }
    };
    difference.compute = [](Probe& self, long long size) {
      const double* in = self.input(0);
      double* out = self.output(0);
      for (long long k = 0; k < size; ++k)
      {
        // At k = 0 the previous sample comes from the history in front of feedback's output block,
        // so this depends on feedback's buffer being moved together with its past.
        out[k] = in[k] - in[k - 1];
      }
    };
    taps.compute = [](VeskTest::ProbeFilter<float>& self, long long size) {
      const float* in = self.input(0);
      float* out = self.output(0);
      for (long long k = 0; k < size; ++k)
      {
        // The float copy is separate from the upstream's double samples, so its two past samples
        // must survive a reserve in this filter's own buffer.
        out[k] = in[k] + 0.5f * in[k - 1] + 0.25f * in[k - 2];
      }
    };
  }

  void reserve(long long size)
  {
    source.reserve(size);
    feedback.reserve(size);
    difference.reserve(size);
    taps.reserve(size);
    sink.reserve(size);
  }

  /// Runs the schedule: a non-negative entry is a block of that length, a negative entry -n
  /// reserves n samples on every filter.
  std::vector<double> run(const std::vector<double>& signal, const std::vector<long long>& schedule)
  {
    // The signal must be at least as long as the sum of the block entries, because position is not
    // checked against its end.
    std::vector<double> output(signal.size(), 0.0);
    std::size_t position = 0;
    for (long long entry : schedule)
    {
      // Zero counts as an empty block, so a reserve of size 0 cannot be written in a schedule.
      if (entry < 0)
      {
        reserve(-entry);
        continue;
      }
      // Both pointers move to the same position before each block, so the pieces of output join up
      // in signal order. A reserve leaves position alone.
      source.set_pointer(signal.data() + position, entry);
      sink.set_pointer(output.data() + position, entry);
      sink.process(entry);
      position += static_cast<std::size_t>(entry);
    }
    return output;
  }

  Vesk::InPointerFilter<double> source;
  Probe feedback;
  Probe difference;
  VeskTest::ProbeFilter<float> taps;
  Vesk::OutPointerFilter<double> sink;
};

std::vector<double> test_signal(std::size_t length)
{
  // The fixed seed yields the same signal on each run, which keeps a failure repeatable.
  std::mt19937 generator(11);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  std::vector<double> signal(length);
  for (double& sample : signal)
  {
    sample = value(generator);
  }
  return signal;
}

long long total_length(const std::vector<long long>& schedule)
{
  long long total = 0;
  for (long long entry : schedule)
  {
    // Reserves take no samples: for 512, -4096, 256, 1024 the total is 1792.
    total += entry > 0 ? entry : 0;
  }
  return total;
}

/// Blocks of random length 0..700 with a reserve of random size 0..2000 before about a third of them.
std::vector<long long> random_schedule()
{
  std::mt19937 generator(5);
  std::uniform_int_distribution<long long> length(0, 700);
  std::uniform_int_distribution<long long> reservation(0, 2000);
  std::uniform_int_distribution<int> coin(0, 2);
  std::vector<long long> schedule;
  for (int k = 0; k < 80; ++k)
  {
    if (coin(generator) == 0)
    {
      // If the drawn size is 0, the entry is 0 as well, and run treats it as one more empty block.
      schedule.push_back(-reservation(generator));
    }
    schedule.push_back(length(generator));
  }
  return schedule;
}

class ReserveBetweenBlocks : public ::testing::TestWithParam<std::vector<long long>>
{
};

// A reserve between blocks must leave the history as the next block expects it, whatever
// the lengths before and after it.
TEST_P(ReserveBetweenBlocks, OutputEqualsTheRunWithoutReserve)
{
  const std::vector<long long> schedule = GetParam();
  // Dropping the reserves keeps the same block borders, so the reserves are the one difference
  // between the two runs.
  std::vector<long long> blocks_only;
  for (long long entry : schedule)
  {
    if (entry >= 0)
    {
      blocks_only.push_back(entry);
    }
  }
  const std::vector<double> signal = test_signal(static_cast<std::size_t>(total_length(schedule)));

  ReserveChain plain;
  const std::vector<double> expected = plain.run(signal, blocks_only);
  ReserveChain whole;
  // One block holding the whole signal must match the split run too. This shows that the expected
  // values do not themselves depend on where the blocks are cut.
  ASSERT_EQ(whole.run(signal, {static_cast<long long>(signal.size())}), expected);
  ReserveChain reserved;
  const std::vector<double> actual = reserved.run(signal, schedule);

  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k)
  {
    // Exact equality is meant: the same operations run in the same order, so even the last bit has
    // to agree.
    ASSERT_EQ(actual[k], expected[k]) << "sample " << k;
  }
}

// Test names may not contain a minus sign, so a reserve is spelled out: 512, -4096, 256, 1024
// becomes Run_512_reserve4096_256_1024. The random schedule has at least 80 entries and gets a
// short fixed name; the written lists stay below the limit of 16.
std::string schedule_name(const ::testing::TestParamInfo<std::vector<long long>>& info)
{
  if (info.param.size() > 16)
  {
    return "RandomMix";
  }
  std::string name = "Run";
  for (long long entry : info.param)
  {
    name += entry < 0 ? "_reserve" + std::to_string(-entry) : "_" + std::to_string(entry);
  }
  return name;
}

// The lists place reserves before the first block, between blocks and next to empty blocks. Sizes
// 32, 64 and 65 lie below, at and above the 64 samples in use. Blocks of 1 or 2 samples are
// shorter than the feedback delay of 3, so the history there spans several blocks.
INSTANTIATE_TEST_SUITE_P(BlockLengths, ReserveBetweenBlocks,
                         ::testing::Values(std::vector<long long>{-4096, 512, 256, 256, 1024},
                                           std::vector<long long>{512, -4096, 256, 1024},
                                           std::vector<long long>{512, 256, -4096, 256, 1},
                                           std::vector<long long>{2, -8, 1, -16, 5, 0, -64, 0, 2},
                                           std::vector<long long>{7, 0, -100, 0, 3},
                                           std::vector<long long>{64, -32, 64, -64, 64, -65, 65},
                                           std::vector<long long>{-1, 1, -2, 1, 1, -3, 2}, random_schedule()),
                         schedule_name);

// The filter copies its input and keeps 2 past outputs, so expected history can be read straight
// from the samples passed to block.
class ReservePort : public ::testing::Test
{
protected:
  ReservePort()
    : source(nullptr, 1, 0, false)
    , filter(1, 1, 2, 0)
  {
    filter.set_input_port(0, &source, 0);
    set_rates(source, 44100);
    set_rates(filter, 44100);
    filter.compute = [](Probe& self, long long size) {
      double* out = self.output(0);
      for (long long k = 0; k < size; ++k)
      {
        out[k] = self.input(0)[k];
      }
    };
  }

  // A temporary vector passed here lives until the call is over, which covers the processing. The
  // source is left with its address, so the next block has to set a new pointer first, as this
  // method does.
  void block(const std::vector<double>& samples)
  {
    source.set_pointer(samples.data(), static_cast<long long>(samples.size()));
    filter.process(static_cast<long long>(samples.size()));
  }

  Vesk::InPointerFilter<double> source;
  Probe filter;
};

TEST_F(ReservePort, GrowsTheCapacityAndKeepsTheLastBlockAndItsHistory)
{
  block({1, 2, 3});
  // The shorter second block leaves 2, 3 as history and 4, 5 as the current block, all of which
  // the reserve must carry over.
  block({4, 5});
  filter.reserve(100);
  EXPECT_EQ(filter.output_capacity(0), 100);
  const double* out = filter.output(0);
  ASSERT_NE(out, nullptr);
  // Positions -2 .. 1: the history before the last block, then the last block itself.
  EXPECT_EQ(out[-2], 2.0);
  EXPECT_EQ(out[-1], 3.0);
  EXPECT_EQ(out[0], 4.0);
  EXPECT_EQ(out[1], 5.0);
  // Downstream filters read through this address, so it has to follow the buffer when it moves.
  EXPECT_EQ(filter.get_output_array(0), out);
}

TEST_F(ReservePort, EnoughCapacityChangesNothing)
{
  block({1, 2, 3, 4});
  const double* before = filter.output(0);
  // The capacity is 4, so these sizes are equal, smaller, zero and negative, and none of them may
  // move or shrink the buffer.
  for (long long size : {4LL, 1LL, 0LL, -7LL})
  {
    filter.reserve(size);
    EXPECT_EQ(filter.output(0), before) << size;
    EXPECT_EQ(filter.output_capacity(0), 4) << size;
  }
  // The history is now 3, 4, the end of the first block, which shows that the ignored reserves did
  // not disturb it.
  block({5});
  EXPECT_EQ(filter.output(0)[-2], 3.0);
  EXPECT_EQ(filter.output(0)[-1], 4.0);
}

TEST_F(ReservePort, BeforeTheFirstBlockGivesZeroHistoryAndTheBlockReusesTheBuffer)
{
  filter.reserve(16);
  const double* reserved = filter.output(0);
  ASSERT_NE(reserved, nullptr);
  // Nothing has been processed yet, so the past must read as silence and not as uninitialised
  // memory.
  EXPECT_EQ(reserved[-2], 0.0);
  EXPECT_EQ(reserved[-1], 0.0);
  block({9, 8, 7});
  // Three samples fit into the reserved 16, so the first block must keep both the address and the
  // capacity.
  EXPECT_EQ(filter.output(0), reserved);
  EXPECT_EQ(filter.output_capacity(0), 16);
  block({6});
  EXPECT_EQ(filter.output(0)[-2], 8.0);
  EXPECT_EQ(filter.output(0)[-1], 7.0);
}

TEST_F(ReservePort, InputReadInPlaceGetsNoBufferOfItsOwn)
{
  block({1, 2});
  filter.reserve(64);
  EXPECT_EQ(filter.input_capacity(0), 0);
  EXPECT_FALSE(filter.holds_input_buffer(0));
  block({3});
  // Source and filter both use double and the filter needs no input history, so it reads the
  // source's output directly and a reserve has no input buffer to make.
  EXPECT_EQ(filter.input(0), source.get_output_array(0));
  EXPECT_EQ(filter.input_capacity(0), 0);
}

TEST_F(ReservePort, ImpossibleSizeThrowsAndKeepsThePort)
{
  block({1, 2, 3});
  const double* before = filter.output(0);
  // Adding the delay of 2 to the largest value would overflow, and 2^62 samples of 8 bytes are
  // 2^65 bytes. Both must end in an exception and not in a small buffer from a wrapped size.
  EXPECT_THROW(filter.reserve(static_cast<long long>(INT64_MAX)), std::bad_alloc);
  EXPECT_THROW(filter.reserve(1LL << 62), std::bad_alloc);
  EXPECT_EQ(filter.output(0), before);
  EXPECT_EQ(filter.output_capacity(0), 3);
  // Processing goes on after the failed reserves with the old buffer and its history 2, 3.
  block({4});
  EXPECT_EQ(filter.output(0)[-2], 2.0);
  EXPECT_EQ(filter.output(0)[-1], 3.0);
}

// A port with its own converted buffer (float consumer of a double upstream) grows it too.
TEST(ReserveConvertedInput, GrowsTheOwnBufferAndKeepsTheInputHistory)
{
  Vesk::InPointerFilter<double> source(nullptr, 1, 0, false);
  VeskTest::ProbeFilter<float> consumer(1, 1, 0, 2);
  consumer.set_input_port(0, &source, 0);
  set_rates(source, 44100);
  set_rates(consumer, 44100);
  std::vector<float> seen;
  consumer.compute = [&seen](VeskTest::ProbeFilter<float>& self, long long size) {
    // Starts at -2 so that the two samples of input history are recorded ahead of the block.
    for (long long k = -2; k < size; ++k)
    {
      seen.push_back(self.input(0)[k]);
    }
  };
  const std::vector<double> first{1, 2, 3};
  source.set_pointer(first.data(), 3);
  consumer.process(3);
  ASSERT_EQ(consumer.input_capacity(0), 3);

  consumer.reserve(50);
  EXPECT_EQ(consumer.input_capacity(0), 50);
  // Removes what the first block recorded, 0, 0, 1, 2, 3, so that only the block after the reserve
  // is compared.
  seen.clear();
  const std::vector<double> second{4};
  source.set_pointer(second.data(), 1);
  consumer.process(1);
  // The history 2, 3 lay in the old buffer of capacity 3 and must have been copied to the larger
  // one before 4 arrived.
  EXPECT_EQ(seen, (std::vector<float>{2, 3, 4}));
  EXPECT_EQ(consumer.input_capacity(0), 50);
}
TEST(ReserveConvertedInput, BeforeTheFirstBlockMakesTheBufferANeededPortWillUse)
{
  Vesk::InPointerFilter<double> source(nullptr, 1, 0, false);
  VeskTest::ProbeFilter<float> consumer(1, 1, 0, 2);
  // Has no upstream, so there is no type to convert from and its reserve must make no input
  // buffer.
  VeskTest::ProbeFilter<double> unconnected(1, 1, 0, 2);
  consumer.set_input_port(0, &source, 0);
  set_rates(source, 44100);
  set_rates(consumer, 44100);
  std::vector<float> seen;
  consumer.compute = [&seen](VeskTest::ProbeFilter<float>& self, long long size) {
    for (long long k = -2; k < size; ++k)
    {
      seen.push_back(self.input(0)[k]);
    }
  };
  // The connection has to exist before this call, because the double upstream is what tells the
  // float consumer that it needs a buffer of its own.
  consumer.reserve(8);
  unconnected.reserve(8);
  EXPECT_EQ(consumer.input_capacity(0), 8);
  EXPECT_EQ(unconnected.input_capacity(0), 0);
  const float* reserved = consumer.input(0);
  const std::vector<double> first{1, 2};
  source.set_pointer(first.data(), 2);
  consumer.process(2);
  // The same address shows that the block used the reserved buffer, and the leading zeros below
  // are its fresh history.
  EXPECT_EQ(consumer.input(0), reserved);
  EXPECT_EQ(seen, (std::vector<float>{0, 0, 1, 2}));
}
} // namespace
