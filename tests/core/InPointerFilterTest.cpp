/*
 * Plays raw arrays through a source filter and compares its output ports and read offset with
 * worked values. Processing a connected consumer makes the source run first, and the consumer's
 * compute function then copies what arrived. An interleaved array takes its outer size as the
 * frame count and its inner size as the channel count, and a planar array the other way round. The
 * offset counts requested frames since the last set_pointer and keeps growing past the end of the
 * array, where the output is zero. Rates are set before any block is processed.
 */
#include <cstdint>
#include <cstring>
#include <limits>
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
class Source : public Vesk::InPointerFilter<T>
{
public:
  using Vesk::InPointerFilter<T>::InPointerFilter;
  // The offset counts frames, not single samples: two blocks of 2 frames give 4, however many
  // channels there are.
  long long read_offset() const { return this->offset; }
};

/// A source and a consumer that keeps a copy of every block on each of its inputs.
template<typename T>
class SourceGraph
{
public:
  // Output p goes to input p, so the second argument of seen is also the channel number in the
  // array.
  SourceGraph(const T* array, int outer_size, long long inner_size, bool interleaved)
    : source(array, outer_size, inner_size, interleaved)
    , consumer(source.get_nb_output_ports(), 0)
  {
    for (int port = 0; port < source.get_nb_output_ports(); ++port)
    {
      consumer.set_input_port(port, &source, port);
    }
    set_rates(source, 1);
    set_rates(consumer, 1);
    // The lambda holds the address of this graph, and the consumer holds the address of source, so
    // a graph must stay where it was built and not be copied or moved.
    consumer.compute = [this](VeskTest::ProbeFilter<T>& self, long long size) {
      std::vector<std::vector<T>> block;
      for (int port = 0; port < self.get_nb_input_ports(); ++port)
      {
        // A negative size would put the end of the range before its start, so it is treated as an
        // empty block.
        block.emplace_back(self.input(port), self.input(port) + (size > 0 ? size : 0));
      }
      // Empty and negative blocks add an entry too, so the block index in seen counts process
      // calls, not calls that delivered samples.
      blocks.push_back(block);
    };
  }

  /// Block b, input port p.
  const std::vector<T>& seen(std::size_t b, int p) const { return blocks[b][p]; }

  // Must stay declared before consumer, whose constructor asks source for its port count.
  Source<T> source;
  VeskTest::ProbeFilter<T> consumer;
  std::vector<std::vector<std::vector<T>>> blocks;
};

// Both arrays describe the same three frames: channel 0 is 10, 11, 12 and channel 1 is 20, 21, 22.
// This lets one set of expected values serve both layouts.
const std::vector<double> interleaved_samples = {10, 20, 11, 21, 12, 22};
const std::vector<double> planar_samples = {10, 11, 12, 20, 21, 22};

// The parameter is true for interleaved, where the sizes are 3 frames by 2 channels, and false for
// planar, where they are 2 channels by 3 frames.
class SourceLayouts : public ::testing::TestWithParam<bool>
{
protected:
  const std::vector<double>& samples() const { return GetParam() ? interleaved_samples : planar_samples; }
  int outer() const { return GetParam() ? 3 : 2; }
  long long inner() const { return GetParam() ? 2 : 3; }
};

TEST_P(SourceLayouts, CopiesChannelsAndPadsWithZerosPastTheEnd)
{
  // Heap copy of the exact size, so a read past the end shows under the address sanitizer.
  const std::vector<double> array = samples();
  SourceGraph<double> graph(array.data(), outer(), inner(), GetParam());
  ASSERT_EQ(graph.source.get_nb_output_ports(), 2);
  ASSERT_EQ(graph.source.get_nb_input_ports(), 0);

  graph.consumer.process(2);
  EXPECT_EQ(graph.seen(0, 0), (std::vector<double>{10, 11}));
  EXPECT_EQ(graph.seen(0, 1), (std::vector<double>{20, 21}));
  // Starts at frame 2 of 3, so one frame is copied and the second place in each channel must be
  // filled with zero.
  graph.consumer.process(2);
  EXPECT_EQ(graph.seen(1, 0), (std::vector<double>{12, 0}));
  EXPECT_EQ(graph.seen(1, 1), (std::vector<double>{22, 0}));
  // The offset moves by the block length, 2 + 2, and not by the 3 frames that existed.
  EXPECT_EQ(graph.source.read_offset(), 4);
  // This block starts at offset 4, already beyond the array, so the count of frames left must not
  // be used as a negative number.
  graph.consumer.process(3);
  EXPECT_EQ(graph.seen(2, 0), (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(graph.seen(2, 1), (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(graph.source.read_offset(), 7);
}

TEST_P(SourceLayouts, BlockStartingAtTheEndIsAllZeros)
{
  const std::vector<double> array = samples();
  SourceGraph<double> graph(array.data(), outer(), inner(), GetParam());
  // Uses up exactly the 3 frames, so the next block starts on the boundary with nothing left to
  // copy.
  graph.consumer.process(3);
  graph.consumer.process(2);
  EXPECT_EQ(graph.seen(1, 0), (std::vector<double>{0, 0}));
  EXPECT_EQ(graph.seen(1, 1), (std::vector<double>{0, 0}));
  EXPECT_EQ(graph.source.read_offset(), 5);
}

TEST_P(SourceLayouts, SetPointerRestartsAtFrameZeroOfTheNewArray)
{
  const std::vector<double> array = samples();
  SourceGraph<double> graph(array.data(), outer(), inner(), GetParam());
  graph.consumer.process(2);
  // Both forms hold channel 0 as 1, 3 and channel 1 as 2, 4.
  const std::vector<double> next = GetParam() ? std::vector<double>{1, 2, 3, 4} : std::vector<double>{1, 3, 2, 4};
  // The old offset is 2 and the new array has 2 frames, so without the restart the next block
  // would be all zeros. Only the frame count is passed; the channel count stays as constructed.
  graph.source.set_pointer(next.data(), 2);
  EXPECT_EQ(graph.source.read_offset(), 0);
  graph.consumer.process(3);
  EXPECT_EQ(graph.seen(1, 0), (std::vector<double>{1, 3, 0}));
  EXPECT_EQ(graph.seen(1, 1), (std::vector<double>{2, 4, 0}));
  EXPECT_EQ(graph.source.get_nb_output_ports(), 2);
}

TEST_P(SourceLayouts, EmptyBlockReadsNothing)
{
  const std::vector<double> array = samples();
  SourceGraph<double> graph(array.data(), outer(), inner(), GetParam());
  graph.consumer.process(1);
  graph.consumer.process(0);
  EXPECT_EQ(graph.source.read_offset(), 1);
  graph.consumer.process(-3);
  EXPECT_EQ(graph.source.read_offset(), 1);
  graph.consumer.process(1);
  // Index 3 is the fourth call. Frame 1 arrives here because the blocks of length 0 and -3 left
  // the offset at 1.
  EXPECT_EQ(graph.seen(3, 0), std::vector<double>{11});
}

INSTANTIATE_TEST_SUITE_P(InterleavedAndPlanar, SourceLayouts, ::testing::Bool());

TEST(PointerSource, NoArrayGivesZerosAndStillAdvances)
{
  for (bool interleaved : {false, true})
  {
    // Describes one channel without frames in each layout: 1 by 0 for planar, 0 by 1 for
    // interleaved. One output port therefore exists although there is no array.
    Source<float> source(nullptr, interleaved ? 0 : 1, interleaved ? 1 : 0, interleaved);
    set_rates(source, 1);
    source.process(4);
    EXPECT_EQ(source.read_offset(), 4);
    EXPECT_EQ(std::vector<float>(source.get_output_array(0), source.get_output_array(0) + 4),
              std::vector<float>(4, 0.0f));
    // A negative frame count with a null array must act like an empty array, so the next block is
    // zeros again.
    source.set_pointer(nullptr, -5);
    source.process(2);
    EXPECT_EQ(source.get_output_array(0)[1], 0.0f);
  }
}

TEST(PointerSource, NoChannelsStillAdvances)
{
  // With no ports there is nothing to fill, so this shows that the offset advances per block and
  // not as part of copying a channel.
  Source<short> source(nullptr, 0, 16, false);
  EXPECT_EQ(source.get_nb_output_ports(), 0);
  set_rates(source, 1);
  source.process(8);
  EXPECT_EQ(source.read_offset(), 8);
}

TEST(PointerSource, NegativeChannelCountIsRejected)
{
  // The channel count is the outer size when planar and the inner size when interleaved, so the
  // negative value changes place between the two lines.
  EXPECT_THROW(Source<double>(nullptr, -1, 0, false), std::length_error);
  EXPECT_THROW(Source<double>(nullptr, 0, -2, true), std::length_error);
}

TEST(PointerSource, SharedSourceAdvancesOncePerPass)
{
  const std::vector<int> array = {1, 2, 3, 4, 5, 6};
  Source<int> source(array.data(), 1, 6, false);
  VeskTest::ProbeFilter<int> consumer(2, 0);
  consumer.set_input_port(0, &source, 0);
  // Both inputs read the same output. If the source ran once per connection, the offset would be 4
  // and the last sample checked below would be 4 instead of 2.
  consumer.set_input_port(1, &source, 0);
  set_rates(source, 1);
  set_rates(consumer, 1);
  consumer.process(2);
  EXPECT_EQ(source.read_offset(), 2);
  EXPECT_EQ(source.get_output_array(0)[1], 2);
}

TEST(PointerSource, PortCountChangesNeverReadPastTheChannels)
{
  for (bool interleaved : {false, true})
  {
    const std::vector<long long> array =
        interleaved ? std::vector<long long>{1, 10, 2, 20} : std::vector<long long>{1, 2, 10, 20};
    Source<long long> source(array.data(), 2, 2, interleaved);
    set_rates(source, 1);

    // Fewer ports must not change the step through an interleaved array: it stays 2, giving 1, 2.
    // A step of one would give 1, 10.
    source.set_nb_output_ports(1);
    source.process(2);
    EXPECT_EQ(source.get_output_array(0)[0], 1);
    EXPECT_EQ(source.get_output_array(0)[1], 2);

    // Rewinds to frame 0, since the block above already moved the offset to the end.
    source.set_pointer(array.data(), 2);
    // Port 2 has no channel in the array, so it must deliver zeros rather than read on behind
    // channel 1.
    source.set_nb_output_ports(3);
    source.process(2);
    EXPECT_EQ(source.get_output_array(1)[1], 20);
    EXPECT_EQ(source.get_output_array(2)[0], 0);
    EXPECT_EQ(source.get_output_array(2)[1], 0);
  }
}

TEST(PointerSource, SamplesPassBitForBitIntoTheSinkInBothLayouts)
{
  // Signed zeros, a NaN with a payload, a subnormal and an infinity, through source and sink of
  // the same type: nothing converts, so every bit pattern arrives unchanged.
  std::uint64_t payload = 0x7ff80000000abcdeULL;
  double nan_with_payload;
  // Copying the bytes sets the exact bit pattern without any numeric conversion.
  std::memcpy(&nan_with_payload, &payload, sizeof payload);
  const std::vector<double> values = {
      -0.0, nan_with_payload, std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::infinity(), 0.0,
      -1.5};
  for (bool interleaved : {false, true})
  {
    Vesk::InPointerFilter<double> source(values.data(), interleaved ? 3 : 2, interleaved ? 2 : 3, interleaved);
    // Filled with a value that is not among the samples, so an element the sink skips makes the
    // comparison fail.
    std::vector<double> array(values.size(), 7.0);
    Vesk::OutPointerFilter<double> sink(array.data(), interleaved ? 3 : 2, interleaved ? 2 : 3, interleaved);
    sink.set_input_port(0, &source, 0);
    sink.set_input_port(1, &source, 1);
    set_rates(source, 1);
    set_rates(sink, 1);
    sink.process(3);
    // Compares bytes because == cannot do this job: it holds -0.0 equal to 0.0 and a NaN unequal
    // to itself.
    EXPECT_EQ(std::memcmp(array.data(), values.data(), values.size() * sizeof(double)), 0)
        << (interleaved ? "interleaved" : "planar");
  }
}

TEST(PointerSource, HostStyleUseCopiesEveryBlockWhole)
{
  std::vector<double> host(64);
  Source<double> source(nullptr, 1, 0, false);
  set_rates(source, 44100);
  for (int block = 0; block < 3; ++block)
  {
    for (std::size_t k = 0; k < host.size(); ++k)
    {
      // Blocks hold 0 to 63, 100 to 163 and 200 to 263, so samples left over from an earlier block
      // cannot pass for new ones.
      host[k] = block * 100.0 + static_cast<double>(k);
    }
    // The same buffer is handed over again for each block. This call rewinds the offset, which is
    // why it reads 64 after each block and not 128 or 192.
    source.set_pointer(host.data(), 64);
    source.process(64);
    EXPECT_EQ(source.read_offset(), 64);
    EXPECT_EQ(std::vector<double>(source.get_output_array(0), source.get_output_array(0) + 64), host);
  }
}
} // namespace
