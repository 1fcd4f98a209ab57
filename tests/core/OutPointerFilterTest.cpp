/*
 * Pulls known samples into a sink filter and compares the array it writes, element by element,
 * with the expected contents. Processing the sink makes the connected source run first; the sink
 * then stores the frames that fit, starting at its write offset. The offset advances by the
 * requested length even when frames are dropped, and set_pointer puts it back to 0. Inputs must be
 * connected and rates set before a block can run.
 */
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/core/InPointerFilter.h"
#include "dsp/core/OutPointerFilter.h"
#include "tests/core/ProbeFilter.h"

namespace
{
using VeskTest::set_rates;

template<typename T>
class Sink : public Vesk::OutPointerFilter<T>
{
public:
  using Vesk::OutPointerFilter<T>::OutPointerFilter;
  // Counts frames requested since the last set_pointer, so it can exceed the number of frames
  // stored.
  long long write_offset() const { return this->offset; }
};

// Differs from each sample of SinkGraph, so an element that still holds it was not written.
const double untouched = -7;

/// Two channels a = 1, 2, 3, ... and b = 11, 12, 13, ... pulled into a sink.
template<typename T>
class SinkGraph
{
public:
  SinkGraph(T* array, int outer_size, long long inner_size, bool interleaved)
    : samples{1, 2, 3, 4, 5, 6, 11, 12, 13, 14, 15, 16}
    , source(samples.data(), 2, 6, false)
    , sink(array, outer_size, inner_size, interleaved)
  {
    // Connects as many ports as the sink has channels, at most two here, because the source offers
    // only outputs 0 and 1.
    for (int port = 0; port < sink.get_nb_input_ports(); ++port)
    {
      sink.set_input_port(port, &source, port);
    }
    set_rates(source, 1);
    set_rates(sink, 1);
  }

  // Must stay declared before source, which is built from the address of its data. It holds 6
  // frames per channel, twice what the layout tests' arrays take, so frames dropped there are real
  // samples and not padding.
  std::vector<double> samples;
  Vesk::InPointerFilter<double> source;
  Sink<T> sink;
};

class SinkLayouts : public ::testing::TestWithParam<bool>
{
protected:
  int outer() const { return GetParam() ? 3 : 2; }
  long long inner() const { return GetParam() ? 2 : 3; }
  /// The array holding a[0 .. 2] and b[0 .. 2] of the given frames, in this layout.
  std::vector<double> layout(const std::vector<double>& a, const std::vector<double>& b) const
  {
    if (GetParam())
    {
      return {a[0], b[0], a[1], b[1], a[2], b[2]};
    }
    return {a[0], a[1], a[2], b[0], b[1], b[2]};
  }
};

TEST_P(SinkLayouts, StoresFramesThatFitAndDropsTheRest)
{
  // Exact size on the heap: a write past the end shows under the address sanitizer.
  std::vector<double> array(6, untouched);
  SinkGraph<double> graph(array.data(), outer(), inner(), GetParam());
  ASSERT_EQ(graph.sink.get_nb_input_ports(), 2);
  ASSERT_EQ(graph.sink.get_nb_output_ports(), 0);

  graph.sink.process(2);
  EXPECT_EQ(array, layout({1, 2, untouched}, {11, 12, untouched}));
  // Starts at frame 2 of 3: 3 and 13 are stored, 4 and 14 are dropped. In the planar layout a 4
  // written too far would land on the first element of channel b, which the comparison would show.
  graph.sink.process(2);
  EXPECT_EQ(array, layout({1, 2, 3}, {11, 12, 13}));
  EXPECT_EQ(graph.sink.write_offset(), 4);
  // Starts at offset 4, past the end, so the array must not change.
  graph.sink.process(2);
  EXPECT_EQ(array, layout({1, 2, 3}, {11, 12, 13}));
  EXPECT_EQ(graph.sink.write_offset(), 6);
}

TEST_P(SinkLayouts, BlockStartingAtTheEndStoresNothingUntilSetPointer)
{
  std::vector<double> array(6, untouched);
  SinkGraph<double> graph(array.data(), outer(), inner(), GetParam());
  graph.sink.process(3);
  const std::vector<double> full = array;
  graph.sink.process(2);
  EXPECT_EQ(graph.sink.write_offset(), 5);
  EXPECT_EQ(array, full);

  graph.sink.set_pointer(array.data(), 3);
  EXPECT_EQ(graph.sink.write_offset(), 0);
  // Only the sink was rewound. The source has already given 3 + 2 frames, so its sixth frame, 6
  // and 16, lands in frame 0.
  graph.sink.process(1);
  EXPECT_EQ(array, layout({6, 2, 3}, {16, 12, 13}));
}

TEST_P(SinkLayouts, EmptyBlockStoresNothing)
{
  std::vector<double> array(6, untouched);
  SinkGraph<double> graph(array.data(), outer(), inner(), GetParam());
  graph.sink.process(0);
  graph.sink.process(-4);
  EXPECT_EQ(graph.sink.write_offset(), 0);
  EXPECT_EQ(array, std::vector<double>(6, untouched));
}

TEST_P(SinkLayouts, LoweredInputCountWritesOnlyTheRemainingChannels)
{
  std::vector<double> array(6, untouched);
  SinkGraph<double> graph(array.data(), outer(), inner(), GetParam());
  // The array keeps its two-channel shape. In the interleaved layout channel a must still go to
  // every second element, leaving the places of channel b untouched.
  graph.sink.set_nb_input_ports(1);
  graph.sink.process(3);
  EXPECT_EQ(array, layout({1, 2, 3}, {untouched, untouched, untouched}));
}

TEST_P(SinkLayouts, RaisedInputCountIgnoresTheExtraPort)
{
  std::vector<double> array(6, untouched);
  SinkGraph<double> graph(array.data(), outer(), inner(), GetParam());
  graph.sink.set_nb_input_ports(3);
  // The extra port is connected because processing throws on an unconnected input. Its samples
  // have no channel in the array and must not be written.
  graph.sink.set_input_port(2, &graph.source, 0);
  graph.sink.process(3);
  EXPECT_EQ(array, layout({1, 2, 3}, {11, 12, 13}));
}

INSTANTIATE_TEST_SUITE_P(InterleavedAndPlanar, SinkLayouts, ::testing::Bool());

TEST(PointerSink, NoArrayStoresNothingAndStillAdvances)
{
  SinkGraph<double> graph(nullptr, 1, 0, false);
  graph.sink.process(4);
  EXPECT_EQ(graph.sink.write_offset(), 4);
  // Also rewinds the offset, so the next block ends at 4 and not at 8.
  graph.sink.set_pointer(nullptr, -3);
  graph.sink.process(4);
  EXPECT_EQ(graph.sink.write_offset(), 4);
}

TEST(PointerSink, NoChannelsStillAdvancesAndPullsNothing)
{
  // Without inputs there is nothing to connect, and processing needs only the rates.
  Sink<int> sink(nullptr, 0, 10, false);
  EXPECT_EQ(sink.get_nb_input_ports(), 0);
  set_rates(sink, 1);
  sink.process(5);
  EXPECT_EQ(sink.write_offset(), 5);
}

TEST(PointerSink, NeedsConnectedInputsAndARate)
{
  std::vector<float> array(4);
  Sink<float> sink(array.data(), 1, 4, false);
  // Neither a rate nor an input is set at this point. The second attempt has the rates and still
  // throws because of the missing input.
  EXPECT_THROW(sink.process(4), std::runtime_error);
  set_rates(sink, 1);
  EXPECT_THROW(sink.process(4), std::runtime_error);
  // A block that throws must leave the offset alone, or a later valid block would start in the
  // wrong place.
  EXPECT_EQ(sink.write_offset(), 0);
}

TEST(PointerSink, NegativeChannelCountIsRejected)
{
  // The negative value stands where each layout keeps its channel count: outer size for planar,
  // inner size for interleaved.
  EXPECT_THROW(Sink<double>(nullptr, -1, 0, false), std::length_error);
  EXPECT_THROW(Sink<double>(nullptr, 0, -2, true), std::length_error);
}

TEST(PointerSink, UnequalRatesStoreNoMoreThanTheInputBlockHolds)
{
  const std::vector<double> samples = {1, 2, 3, 4, 5, 6};
  Vesk::InPointerFilter<double> source(samples.data(), 1, 6, false);
  std::vector<double> array(6, untouched);
  Sink<double> sink(array.data(), 1, 6, false);
  sink.set_input_port(0, &source, 0);
  set_rates(source, 1);
  sink.set_input_sampling_rate(1);
  sink.set_output_sampling_rate(2);
  // At an output rate of twice the input rate, 4 output frames need only 2 input frames. Just
  // those 2 are stored, while the offset still advances by 4.
  sink.process(4);
  EXPECT_EQ(array, (std::vector<double>{1, 2, untouched, untouched, untouched, untouched}));
  EXPECT_EQ(sink.write_offset(), 4);
}

TEST(PointerSink, ShortSinkStoresConvertedSamples)
{
  const std::vector<double> samples = {0.5, -1.0, 1.0, -0.25, 0.0000001};
  Vesk::InPointerFilter<double> source(samples.data(), 1, 5, false);
  // The filling of 99 proves that the final 0 was written by the sink.
  std::vector<short> array(5, 99);
  Sink<short> sink(array.data(), 1, 5, false);
  sink.set_input_port(0, &source, 0);
  set_rates(source, 48000);
  set_rates(sink, 48000);
  sink.process(5);
  // The samples are scaled by 32768: 0.5 becomes 16384 and -0.25 becomes -8192. Full scale 1.0
  // would be 32768, which a short cannot hold, so it is limited to 32767. The tiny last sample
  // comes to about 0.003 and ends as 0.
  EXPECT_EQ(array, (std::vector<short>{16384, -32768, 32767, -8192, 0}));
}

TEST(PointerSink, HostStyleUseStoresEveryBlockWhole)
{
  std::vector<long long> input(32);
  Vesk::InPointerFilter<long long> source(nullptr, 1, 0, false);
  Sink<long long> sink(nullptr, 1, 0, false);
  sink.set_input_port(0, &source, 0);
  set_rates(source, 44100);
  set_rates(sink, 44100);
  for (int block = 0; block < 3; ++block)
  {
    for (std::size_t k = 0; k < input.size(); ++k)
    {
      // From the second block on, values such as 2^40 - 1 need more bits than an int or a float
      // mantissa offers, so a detour through a narrower type would show.
      input[k] = (static_cast<long long>(block) << 40) - static_cast<long long>(k);
    }
    std::vector<long long> output(32, 0);
    // Both pointers are replaced before processing, so source and sink start at frame 0 together
    // in each block.
    source.set_pointer(input.data(), 32);
    sink.set_pointer(output.data(), 32);
    sink.process(32);
    EXPECT_EQ(sink.write_offset(), 32);
    EXPECT_EQ(output, input);
  }
}
} // namespace
