/*
 * Checks how typed filters hold and hand on sample buffers: when an output or input buffer is
 * allocated, kept, grown or dropped, and which past samples sit in front of a block. The tests
 * install compute callbacks on probe filters and look at what the callbacks see. HistoryRecorder
 * drives a lone source, while InputFixture and TypeReporter pair an upstream with a consumer.
 * Processing the consumer pulls a block from the upstream, which it then reads in place or through
 * its own buffer. Recorded state builds up over calls, so the order and length of the process
 * calls decide the expected values.
 */
#include <algorithm>
#include <new>
#include <random>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/core/ProbeFilter.h"

namespace
{
using VeskTest::set_rates;
typedef VeskTest::ProbeFilter<double> Probe;

// The numbers matter beyond this test: TypeReporter and TypeTestCase below use 4 as the code of a
// double filter and 9 as a code that matches none of these types.
TEST(TypedBaseFilter, TypeCodes)
{
  EXPECT_EQ(Vesk::TypedBaseFilter<short>(0, 0).get_type(), 0);
  EXPECT_EQ(Vesk::TypedBaseFilter<int>(0, 0).get_type(), 1);
  EXPECT_EQ(Vesk::TypedBaseFilter<long long>(0, 0).get_type(), 2);
  EXPECT_EQ(Vesk::TypedBaseFilter<float>(0, 0).get_type(), 3);
  EXPECT_EQ(Vesk::TypedBaseFilter<double>(0, 0).get_type(), 4);
}

// The port tables get one entry per port at construction, but an entry stays null with capacity 0
// until a block needs memory. Asking for an output array before the first pass gives null.
TEST(TypedBaseFilter, NewFilterHoldsNoBuffer)
{
  Probe filter(2, 3);
  ASSERT_EQ(filter.input_table_size(), 2u);
  ASSERT_EQ(filter.output_table_size(), 3u);
  for (int port = 0; port < 2; ++port)
  {
    EXPECT_EQ(filter.input(port), nullptr);
    EXPECT_EQ(filter.input_capacity(port), 0);
    EXPECT_FALSE(filter.holds_input_buffer(port));
  }
  for (int port = 0; port < 3; ++port)
  {
    EXPECT_EQ(filter.output(port), nullptr);
    EXPECT_EQ(filter.output_capacity(port), 0);
    EXPECT_FALSE(filter.holds_output_buffer(port));
    EXPECT_EQ(filter.get_output_array(port), nullptr);
  }
}

// This uses the filter class itself rather than the probe and installs no compute callback, so the
// buffers seen after the pass do not depend on a callback having run.
TEST(TypedBaseFilter, PlainTypedFilterPreparesOneBufferPerOutputPort)
{
  Vesk::TypedBaseFilter<float> filter(0, 2);
  set_rates(filter, 1);
  filter.process(4);
  EXPECT_NE(filter.get_output_array(0), nullptr);
  EXPECT_NE(filter.get_output_array(1), nullptr);
  EXPECT_NE(filter.get_output_array(0), filter.get_output_array(1));
}

/// A source with output delay d that writes 1, 2, 3, ... and records, for every block, the
/// history it finds at -d .. -1 and its output pointer.
class HistoryRecorder
{
public:
  // The callback captures this, so a recorder has to stay at the address where it was built; a
  // copied or moved one would have a callback that still writes into the old object.
  explicit HistoryRecorder(int delay)
    : filter(0, 1, delay)
    , delay(delay)
  {
    set_rates(filter, 1);
    filter.compute = [this](Probe& self, long long size) {
      double* out = self.output(0);
      pointers.push_back(out);
      capacities.push_back(self.output_capacity(0));
      // The buffer holds d samples in front of the output pointer, so the range from out - d to
      // out is readable. Without a buffer there is nothing to step back from, and an empty vector
      // is recorded. this->delay names the member, since the constructor parameter of the same
      // name is not captured.
      histories.push_back(out == nullptr ? std::vector<double>() : std::vector<double>(out - this->delay, out));
      for (long long k = 0; k < size; ++k)
      {
        // Values run on across blocks instead of restarting, so a nonzero sample found in a
        // history tells exactly which earlier sample it was.
        out[k] = next;
        written.push_back(next);
        next += 1;
      }
    };
  }

  // Each pass that reaches the callback adds one entry to histories, pointers and capacities, even
  // for length 0. Entry n therefore belongs to block n, also when the blocks come from several run
  // calls.
  void run(const std::vector<long long>& sizes)
  {
    for (long long size : sizes)
    {
      filter.process(size);
    }
  }

  /// The last d values written before block `block`, zeros where fewer were written.
  std::vector<double> expected_history(std::size_t written_before) const
  {
    std::vector<double> history(delay, 0.0);
    for (int k = 0; k < delay; ++k)
    {
      // The index is negative where the history reaches back before the first sample. With d = 3
      // and 2 values written, k = 0, 1, 2 gives -1, 0, 1, so the result is 0, 1, 2. The cast keeps
      // the subtraction signed; in std::size_t it would wrap around.
      const long long index = static_cast<long long>(written_before) - delay + k;
      if (index >= 0)
      {
        history[k] = written[index];
      }
    }
    return history;
  }

  Probe filter;
  int delay;
  double next = 1;
  std::vector<double> written;
  std::vector<std::vector<double>> histories;
  std::vector<double*> pointers;
  std::vector<long long> capacities;
};

TEST(OutputHistory, FirstBlockStartsFromZeros)
{
  HistoryRecorder recorder(1);
  recorder.run({4});
  // Capacity counts the block only: it is 4 here, not 5, although one history sample sits in
  // front.
  EXPECT_EQ(recorder.capacities[0], 4);
  EXPECT_NE(recorder.pointers[0], nullptr);
  EXPECT_EQ(recorder.histories[0], std::vector<double>{0.0});
}

TEST(OutputHistory, DelayThreeWithBlocksOfTwo)
{
  HistoryRecorder recorder(3);
  recorder.run({2, 2, 2});
  // Blocks [1 2], [3 4], [5 6].
  EXPECT_EQ(recorder.histories[0], (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(recorder.histories[1], (std::vector<double>{0, 1, 2}));
  EXPECT_EQ(recorder.histories[2], (std::vector<double>{2, 3, 4}));
}

TEST(OutputHistory, ConstantBlocksReuseTheBuffer)
{
  HistoryRecorder recorder(1);
  recorder.run({4, 4, 4});
  EXPECT_EQ(recorder.pointers[1], recorder.pointers[0]);
  EXPECT_EQ(recorder.pointers[2], recorder.pointers[0]);
  EXPECT_EQ(recorder.histories[1], std::vector<double>{4});
  EXPECT_EQ(recorder.histories[2], std::vector<double>{8});
}

TEST(OutputHistory, LongerBlockGrowsTheBufferAndCarriesTheHistory)
{
  HistoryRecorder recorder(1);
  recorder.run({4, 8});
  // Growing from 4 to 8 samples must take the history along: the 4 that ended the first block
  // still precedes sample 0 in the enlarged buffer.
  EXPECT_EQ(recorder.capacities[1], 8);
  EXPECT_EQ(recorder.histories[1], std::vector<double>{4});
}

TEST(OutputHistory, EmptyFirstBlockAllocatesNothing)
{
  HistoryRecorder recorder(1);
  recorder.run({0});
  EXPECT_EQ(recorder.pointers[0], nullptr);
  EXPECT_EQ(recorder.capacities[0], 0);
  EXPECT_FALSE(recorder.filter.holds_output_buffer(0));
  recorder.run({3});
  // The empty pass already took entry 0, so the first block with samples is entry 1, and it still
  // starts from a zero history.
  EXPECT_EQ(recorder.histories[1], std::vector<double>{0});
}

TEST(OutputHistory, EmptyBlockKeepsTheBufferAndTheHistory)
{
  HistoryRecorder recorder(1);
  recorder.run({4, 0, 4});
  EXPECT_EQ(recorder.pointers[1], recorder.pointers[0]);
  // A block of length 0 leaves the capacity at 4, and the value 4 written before it is still the
  // previous sample for the third block.
  EXPECT_EQ(recorder.capacities[1], 4);
  EXPECT_EQ(recorder.histories[2], std::vector<double>{4});
}

std::vector<long long> random_block_lengths()
{
  // The fixed seed repeats the same lengths from run to run. The range includes 0, so empty blocks
  // can turn up among the others.
  std::mt19937 generator(2024);
  std::uniform_int_distribution<long long> length(0, 40);
  std::vector<long long> lengths(40);
  for (long long& value : lengths)
  {
    value = length(generator);
  }
  return lengths;
}

class HistoryAcrossBlockLengths : public ::testing::TestWithParam<std::tuple<std::vector<long long>, int>>
{
};

// Every block, whatever the lengths before it, finds the last d samples written, oldest first.
TEST_P(HistoryAcrossBlockLengths, CarriesTheLastSamplesWritten)
{
  const std::vector<long long> sizes = std::get<0>(GetParam());
  HistoryRecorder recorder(std::get<1>(GetParam()));
  std::size_t written_before = 0;
  long long longest = 0;
  for (std::size_t block = 0; block < sizes.size(); ++block)
  {
    recorder.run({sizes[block]});
    longest = std::max(longest, sizes[block]);
    // Capacity follows the longest block so far and does not shrink: lengths 512, 256, 1024 give
    // 512, 512, 1024.
    EXPECT_EQ(recorder.capacities[block], longest) << "block " << block;
    // While the blocks so far have all been empty there is no buffer, as in the first block of 0,
    // 3, 1, 0, 1, and so no history to compare.
    if (recorder.pointers[block] != nullptr)
    {
      EXPECT_EQ(recorder.histories[block], recorder.expected_history(written_before)) << "block " << block;
    }
    // Updated only after the comparison, because the expected history of a block must not include
    // the samples that block wrote itself.
    written_before = recorder.written.size();
  }
}

// Nine length sequences times five delays give 45 cases. Several blocks are shorter than the
// larger delays, so a history can span more than one earlier block.
INSTANTIATE_TEST_SUITE_P(
    Sequences, HistoryAcrossBlockLengths,
    ::testing::Combine(::testing::Values(std::vector<long long>{2, 2, 2}, std::vector<long long>{4, 8, 8},
                                         std::vector<long long>{4, 2, 2, 3}, std::vector<long long>{4, 0, 0, 2, 0, 3},
                                         std::vector<long long>{0, 3, 1, 0, 1}, std::vector<long long>{512, 256, 256},
                                         std::vector<long long>{512, 256, 1024},
                                         std::vector<long long>{4, 2, 1, 6, 1, 1, 8}, random_block_lengths()),
                       ::testing::Values(0, 1, 2, 3, 5)),
    [](const ::testing::TestParamInfo<std::tuple<std::vector<long long>, int>>& info) {
      const std::vector<long long>& sizes = std::get<0>(info.param);
      std::string name = "Delay" + std::to_string(std::get<1>(info.param));
      // Test names must be unique and may hold only letters, digits and underscores. Short
      // sequences are spelled out, such as Delay1_4_8_8; the random one has 40 lengths and gets a
      // fixed suffix. A second sequence of over 12 lengths would clash with it.
      if (sizes.size() > 12)
      {
        return name + "_RandomMix";
      }
      for (long long size : sizes)
      {
        name += "_" + std::to_string(size);
      }
      return name;
    });

TEST(OutputHistory, OutputCountResetStartsAgainFromZeros)
{
  HistoryRecorder recorder(1);
  recorder.run({4});
  // The count stays at 1, yet setting it drops the buffer. The next block then finds 0 in front of
  // it, not the 4 that was written last.
  recorder.filter.set_nb_output_ports(1);
  EXPECT_EQ(recorder.filter.get_output_array(0), nullptr);
  EXPECT_EQ(recorder.filter.output_capacity(0), 0);
  recorder.run({4});
  EXPECT_EQ(recorder.histories[1], std::vector<double>{0});
}

TEST(OutputHistory, InputCountResetLeavesOutputsAlone)
{
  HistoryRecorder recorder(1);
  recorder.run({4});
  // The source already has 0 inputs, so the call changes no count; it must still leave the output
  // memory and the 4 in its history alone.
  recorder.filter.set_nb_input_ports(0);
  recorder.run({4});
  EXPECT_EQ(recorder.pointers[1], recorder.pointers[0]);
  EXPECT_EQ(recorder.histories[1], std::vector<double>{4});
}

TEST(OutputHistory, NegativeOutputCountThrowsAndKeepsTheBuffers)
{
  HistoryRecorder recorder(1);
  recorder.run({4});
  double* before = recorder.filter.output(0);
  // A caller that catches this exception still has the pointer and the capacity of 4 from the last
  // pass.
  EXPECT_THROW(recorder.filter.set_nb_output_ports(-1), std::length_error);
  EXPECT_EQ(recorder.filter.output(0), before);
  EXPECT_EQ(recorder.filter.output_capacity(0), 4);
}

TEST(OutputHistory, FailedAllocationKeepsThePreviousBuffer)
{
  HistoryRecorder recorder(1);
  recorder.run({4});
  double* before = recorder.filter.output(0);
  // 2^62 doubles would take 2^65 bytes, more than a 64-bit size can express, so the request fails
  // without using up memory.
  EXPECT_THROW(recorder.filter.process(1LL << 62), std::bad_alloc);
  EXPECT_EQ(recorder.filter.output(0), before);
  EXPECT_EQ(recorder.filter.output_capacity(0), 4);
  EXPECT_TRUE(recorder.filter.pending());
  recorder.run({4});
  // The failed pass never reached the callback, so the value 4 from the first block is still the
  // last one written.
  EXPECT_EQ(recorder.histories.back(), std::vector<double>{4});
}

/// An upstream writing 1, 2, 3, ... on every output port, and a consumer that records what its
/// input port 0 shows.
template<typename Upstream, typename Consumer>
class InputFixture
{
public:
  // Both callbacks capture this, so the fixture must stay where it was built. The tests process
  // only the consumer, which pulls the upstream's blocks.
  InputFixture(int upstream_outputs, int upstream_delay, int consumer_delay, int connected_port = 0)
    : upstream(0, upstream_outputs, upstream_delay)
    , consumer(1, 0, 0, consumer_delay)
  {
    consumer.set_input_port(0, &upstream, connected_port);
    set_rates(upstream, 1);
    set_rates(consumer, 1);
    upstream.compute = [this](VeskTest::ProbeFilter<Upstream>& self, long long size) {
      for (int port = 0; port < self.get_nb_output_ports(); ++port)
      {
        for (long long k = 0; k < size; ++k)
        {
          // The offset of 1000 per port shows which output was read: the first sample is 1 on port
          // 0 and 1001 on port 1.
          self.output(port)[k] = static_cast<Upstream>(next + k + 1000 * port);
        }
      }
      // Advanced once per block, after the port loop, so that all ports count the same samples.
      next += size;
    };
    consumer.compute = [this, consumer_delay](VeskTest::ProbeFilter<Consumer>& self, long long size) {
      const Consumer* in = self.input(0);
      // The copy starts consumer_delay samples before the block, so sample 0 sits at index
      // consumer_delay. An input without a buffer, as after an empty first block, is recorded as
      // an empty vector.
      seen.emplace_back(in == nullptr ? std::vector<Consumer>()
                                      : std::vector<Consumer>(in - consumer_delay, in + size));
    };
  }

  VeskTest::ProbeFilter<Upstream> upstream;
  VeskTest::ProbeFilter<Consumer> consumer;
  long long next = 1;
  /// Per block: input history followed by the block.
  std::vector<std::vector<Consumer>> seen;
};

class InPlaceReading : public ::testing::TestWithParam<int>
{
};

TEST_P(InPlaceReading, SameTypeWithEnoughUpstreamHistoryReadsTheUpstreamBuffer)
{
  const int consumer_delay = GetParam();
  // The upstream keeps one past sample and the consumer needs 0 or 1, so its history suffices and
  // the consumer allocates nothing.
  InputFixture<double, double> graph(1, 1, consumer_delay);
  graph.consumer.process(4);
  EXPECT_EQ(graph.consumer.input(0), graph.upstream.get_output_array(0));
  EXPECT_FALSE(graph.consumer.holds_input_buffer(0));
  EXPECT_EQ(graph.consumer.input_capacity(0), 0);
  graph.consumer.process(2);
  graph.consumer.process(3);
  EXPECT_EQ(graph.consumer.input(0), graph.upstream.get_output_array(0));
  if (consumer_delay == 1)
  {
    // The upstream's output history, read in place: 6 ended the block of 2.
    EXPECT_EQ(graph.seen[2], (std::vector<double>{6, 7, 8, 9}));
  }
  else
  {
    EXPECT_EQ(graph.seen[2], (std::vector<double>{7, 8, 9}));
  }
}

INSTANTIATE_TEST_SUITE_P(ConsumerDelays, InPlaceReading, ::testing::Values(0, 1));

TEST(OwnInputBuffer, ConsumerNeedingMoreHistoryKeepsItsOwnCopy)
{
  // The types match, but the upstream keeps no history and the consumer needs two samples, so
  // sharing the buffer is ruled out.
  InputFixture<double, double> graph(1, 0, 2);
  graph.consumer.process(4);
  EXPECT_NE(graph.consumer.input(0), graph.upstream.get_output_array(0));
  EXPECT_TRUE(graph.consumer.holds_input_buffer(0));
  EXPECT_EQ(graph.consumer.input_capacity(0), 4);
  graph.consumer.process(4);
  graph.consumer.process(2);
  graph.consumer.process(3);
  graph.consumer.process(0);
  graph.consumer.process(1);
  EXPECT_EQ(graph.seen[0], (std::vector<double>{0, 0, 1, 2, 3, 4}));
  EXPECT_EQ(graph.seen[1], (std::vector<double>{3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(graph.seen[2], (std::vector<double>{7, 8, 9, 10}));
  // The block of 2 filled only part of the capacity of 4, yet 9 and 10 come next in the history:
  // it follows the samples last read, not the end of the buffer.
  EXPECT_EQ(graph.seen[3], (std::vector<double>{9, 10, 11, 12, 13}));
  EXPECT_EQ(graph.seen[4], (std::vector<double>{12, 13}));
  EXPECT_EQ(graph.seen[5], (std::vector<double>{12, 13, 14}));
  EXPECT_EQ(graph.consumer.input_capacity(0), 4);
}

TEST(OwnInputBuffer, InputCountResetStartsTheHistoryAgain)
{
  InputFixture<double, double> graph(1, 0, 1);
  graph.consumer.process(3);
  graph.consumer.set_nb_input_ports(1);
  EXPECT_EQ(graph.consumer.input(0), nullptr);
  EXPECT_FALSE(graph.consumer.holds_input_buffer(0));
  graph.consumer.set_input_port(0, &graph.upstream, 0);
  graph.consumer.process(3);
  // The upstream was not reset and goes on with 4, 5, 6. The history in front is 0 rather than 3
  // because the consumer's buffer was dropped.
  EXPECT_EQ(graph.seen[1], (std::vector<double>{0, 4, 5, 6}));
}

TEST(OwnInputBuffer, EmptyFirstBlockLeavesThePortWithoutBuffer)
{
  InputFixture<short, double> graph(1, 0, 0);
  EXPECT_NO_THROW(graph.consumer.process(0));
  EXPECT_EQ(graph.consumer.input(0), nullptr);
  EXPECT_EQ(graph.consumer.input_capacity(0), 0);
}

TEST(ConvertedInput, OtherTypeIsConvertedIntoTheOwnBuffer)
{
  InputFixture<short, double> graph(1, 0, 0);
  // This replaces the fixture's callback and ignores the size, so the pass below must be at least
  // 3 samples long.
  graph.upstream.compute = [](VeskTest::ProbeFilter<short>& self, long long) {
    self.output(0)[0] = 16384;
    self.output(0)[1] = -32768;
    self.output(0)[2] = 1;
  };
  graph.consumer.process(3);
  EXPECT_TRUE(graph.consumer.holds_input_buffer(0));
  // Converting short to double divides by 32768: 16384 gives 0.5 and -32768 gives -1.
  EXPECT_EQ(graph.seen[0], (std::vector<double>{0.5, -1.0, 1.0 / 32768}));
}

TEST(ConvertedInput, ReadsTheConnectedOutputPort)
{
  // The float upstream forces a conversion, while the double one below is read in place; both
  // paths have to honour the connected port.
  InputFixture<float, double> converted(2, 0, 0, 1);
  converted.consumer.process(2);
  EXPECT_EQ(converted.seen[0], (std::vector<double>{1001, 1002}));

  InputFixture<double, double> in_place(2, 0, 0, 1);
  in_place.consumer.process(2);
  EXPECT_EQ(in_place.consumer.input(0), in_place.upstream.get_output_array(1));
  EXPECT_EQ(in_place.seen[0], (std::vector<double>{1001, 1002}));
}

/// A double filter that logs every get_type call under its name and reports a chosen code.
class TypeReporter : public Probe
{
public:
  // The log is held by reference and must outlive the reporter. Sharing one between two reporters
  // records the order of calls across both filters.
  TypeReporter(int nb_inputs, int nb_outputs, int output_delay, int input_delay, std::string name,
               std::vector<std::string>& log)
    : Probe(nb_inputs, nb_outputs, output_delay, input_delay)
    , reporter_name(std::move(name))
    , log(log)
  {
  }

  int get_type() const override
  {
    log.push_back(reporter_name);
    return code;
  }

  // Only the reported code changes; the samples remain double whatever value is set. The default
  // of 4 is the true code of a double filter.
  int code = 4;

private:
  std::string reporter_name;
  std::vector<std::string>& log;
};

struct TypeTestCase
{
  const char* name;
  int upstream_delay;
  int consumer_delay;
  int upstream_code;
  /// The get_type calls of one block, in order.
  std::vector<std::string> calls;
  // Whether the consumer is expected to read the upstream's buffer; otherwise it must hold one of
  // its own.
  bool in_place;
};

// Names the case in test listings and failure messages.
void PrintTo(const TypeTestCase& c, std::ostream* os)
{
  *os << c.name;
}

class InPlaceTest : public ::testing::TestWithParam<TypeTestCase>
{
};

// The in-place test compares the delays first and asks the types only when the upstream keeps
// enough history, upstream first; an own buffer asks the upstream's type again to convert.
// Every block asks anew.
TEST_P(InPlaceTest, AsksTheTypesAsVirtualCallsEveryBlock)
{
  const TypeTestCase test = GetParam();
  std::vector<std::string> log;
  TypeReporter upstream(0, 1, test.upstream_delay, 0, "upstream", log);
  TypeReporter consumer(1, 0, 0, test.consumer_delay, "consumer", log);
  upstream.code = test.upstream_code;
  set_rates(upstream, 1);
  set_rates(consumer, 1);
  consumer.set_input_port(0, &upstream, 0);
  for (int block = 0; block < 3; ++block)
  {
    // Clearing before each pass keeps calls from the setup and from earlier blocks out of the
    // comparison.
    log.clear();
    consumer.process(4);
    EXPECT_EQ(log, test.calls) << "block " << block;
    EXPECT_EQ(consumer.input(0) == upstream.output(0), test.in_place) << "block " << block;
    EXPECT_EQ(consumer.holds_input_buffer(0), !test.in_place) << "block " << block;
  }
}

// With delays 1 and 1 both types are asked and match. With 0 against 2 the first comparison is
// skipped, and the one call comes from converting. With code 9 the types differ, so the upstream
// is asked a second time.
INSTANTIATE_TEST_SUITE_P(
    Cases, InPlaceTest,
    ::testing::Values(TypeTestCase{"SameTypeEnoughHistory", 1, 1, 4, {"upstream", "consumer"}, true},
                      TypeTestCase{"TooLittleHistory", 0, 2, 4, {"upstream"}, false},
                      TypeTestCase{"UnknownUpstreamCode", 1, 0, 9, {"upstream", "consumer", "upstream"}, false}),
    [](const ::testing::TestParamInfo<TypeTestCase>& info) { return std::string(info.param.name); });

TEST(ConvertedInput, UnknownUpstreamCodeConvertsNothing)
{
  std::vector<std::string> log;
  TypeReporter upstream(0, 1, 0, 0, "upstream", log);
  Probe consumer(1, 0, 0, 1);
  upstream.code = 9;
  set_rates(upstream, 1);
  set_rates(consumer, 1);
  consumer.set_input_port(0, &upstream, 0);
  upstream.compute = [](Probe& self, long long size) { std::fill(self.output(0), self.output(0) + size, 7.0); };
  std::vector<double> seen;
  consumer.compute = [&seen](Probe& self, long long size) {
    // Fill the own buffer so that a later block shows whether anything was written into it.
    seen.assign(self.input(0) - 1, self.input(0) + size);
    std::fill(self.input(0), self.input(0) + size, -1.0);
  };
  consumer.process(3);
  // Only the history sample is checked after the first pass, as nothing was converted into the
  // three samples behind it.
  EXPECT_EQ(seen[0], 0.0);
  EXPECT_EQ(consumer.input_capacity(0), 3);
  consumer.process(3);
  // The callback left -1 everywhere in the block. One of those is now the history and the other
  // three were not overwritten; a conversion would have brought in 7.
  EXPECT_EQ(seen, (std::vector<double>{-1.0, -1.0, -1.0, -1.0}));
}

/// A consumer reading both outputs of an upstream whose output count is then lowered, or set
/// negative (which the setter refuses, leaving the count at the negative value).
struct LostPortCase
{
  const char* name;
  // Selects a float upstream, which makes the double consumer convert instead of reading in place.
  bool other_type;
  int new_count;
  // Lowering to one output leaves input 0 valid, so input 1 fails. With a count of 0 or -1 the
  // first input already fails.
  int failing_input_port;
};

// Names the case in test listings and failure messages.
void PrintTo(const LostPortCase& c, std::ostream* os)
{
  *os << c.name;
}

class LostUpstreamPort : public ::testing::TestWithParam<LostPortCase>
{
protected:
  template<typename Upstream>
  void run_case()
  {
    const LostPortCase c = GetParam();
    VeskTest::ProbeFilter<Upstream> upstream(0, 2);
    Probe consumer(2, 1);
    set_rates(upstream, 1);
    set_rates(consumer, 1);
    consumer.set_input_port(0, &upstream, 0);
    consumer.set_input_port(1, &upstream, 1);
    upstream.compute = [](VeskTest::ProbeFilter<Upstream>& self, long long size) {
      for (int port = 0; port < self.get_nb_output_ports(); ++port)
      {
        std::fill(self.output(port), self.output(port) + size, Upstream(0.5));
      }
    };
    int computed = 0;
    consumer.compute = [&computed](Probe&, long long) { ++computed; };
    // A normal pass comes first, so that buffers and pointers from it exist when the output count
    // changes.
    consumer.process(4);
    ASSERT_EQ(computed, 1);

    if (c.new_count < 0)
    {
      EXPECT_THROW(upstream.set_nb_output_ports(c.new_count), std::length_error);
    }
    else
    {
      upstream.set_nb_output_ports(c.new_count);
    }
    // A longer block than the upstream's old buffers: a read of either would overflow it.
    try
    {
      consumer.process(16);
      // FAIL returns from run_case, so the checks after the catch block are skipped when no
      // exception comes.
      FAIL() << "the pass read an output port the upstream no longer has";
    }
    catch (const std::runtime_error& error)
    {
      EXPECT_EQ(std::string(error.what()), "Input port " + std::to_string(c.failing_input_port) +
                                               " is connected to an output port its filter no longer has");
    }
    // The callback must not have run in the failed pass, and the pass stays pending.
    EXPECT_EQ(computed, 1);
    EXPECT_TRUE(consumer.pending());

    // With the ports back, the pass runs again.
    upstream.set_nb_output_ports(2);
    // The inputs are not connected again: the consumer's connections outlast the lowered count and
    // work once the ports exist.
    consumer.process(16);
    EXPECT_EQ(computed, 2);
  }
};

TEST_P(LostUpstreamPort, PassThrowsNamingTheInputPortBeforeReadingIt)
{
  if (GetParam().other_type)
  {
    run_case<float>();
  }
  else
  {
    run_case<double>();
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, LostUpstreamPort,
                         ::testing::Values(LostPortCase{"InPlaceLoweredToOne", false, 1, 1},
                                           LostPortCase{"InPlaceLoweredToZero", false, 0, 0},
                                           LostPortCase{"InPlaceLeftNegative", false, -1, 0},
                                           LostPortCase{"ConvertedLoweredToOne", true, 1, 1},
                                           LostPortCase{"ConvertedLoweredToZero", true, 0, 0},
                                           LostPortCase{"ConvertedLeftNegative", true, -1, 0}),
                         [](const ::testing::TestParamInfo<LostPortCase>& info) {
                           return std::string(info.param.name);
                         });
} // namespace
