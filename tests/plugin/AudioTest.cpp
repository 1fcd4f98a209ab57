// Audio through the plug-in equals the library chain run offline with the
// same settings, sample for sample and bit for bit.
#include "tests/plugin/PluginFixture.h"
#include "tests/support/OfflineChain.h"

#include <cmath>
#include <random>

namespace PluginTest
{
namespace
{
using CompressorParameterTable::PlainFromNormalized;

// A test signal with quiet and loud passages, so that the gain moves.
double Signal(long long i)
{
  const double t = static_cast<double>(i) / 44100.0;
  // Swings between 0 and 1 at 0.7 Hz, while the burst factor below is 1.8 for samples 0 to 5999,
  // 0.25 for 6000 to 17999, and repeats every 18000 samples.
  const double envelope = 0.5 + 0.5 * std::sin(2 * M_PI * 0.7 * t);
  const double burst = (i / 6000) % 3 == 0 ? 1.8 : 0.25;
  return envelope * burst * std::sin(2 * M_PI * 220.0 * t) + 0.05 * std::sin(2 * M_PI * 3100.0 * t);
}

// One parameter point within a block: `offset` counts samples from the block's start and `value`
// is normalised, so it is converted before the reference gets it.
struct Automation
{
  ParamID id;
  int offset;
  double value;
};

class Audio : public PluginFixture, public ::testing::WithParamInterface<int32>
{
protected:
  static constexpr int kMaxBlock = 2048;

  // Processes one block of `n` samples starting at signal position `pos`
  // through the plug-in and the reference; compares them.
  void Block(OfflineChain& reference, ProcessBuffers& buffers, long long pos, int n,
             const std::vector<Automation>& points, bool bypassed)
  {
    // The test parameter is the sample size, so each test runs once with float buffers and once
    // with double.
    const bool is32 = GetParam() == kSample32;
    IPtr<ParameterChanges> changes(new ParameterChanges());
    for (const Automation& a : points)
      changes->AddPoint(a.id, a.offset, a.value);
    // The last point of each queue applies, before the block.
    for (const Automation& a : points)
    {
      // Points {2, 0, 0.1} and {2, 50, 0.9} both yield 0.9 here, so the reference is set twice to
      // the same final value and the order of the outer loop does not matter.
      double last = a.value;
      for (const Automation& b : points)
        if (b.id == a.id)
          last = b.value;
      // Ids from 6 up are not passed to the reference; bypass reaches it through the `bypassed`
      // flag instead.
      if (a.id < 6)
        reference.SetValue(static_cast<int>(a.id), PlainFromNormalized(static_cast<int>(a.id), last));
    }

    std::vector<double> in(static_cast<size_t>(n)), expected(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
      double x = Signal(pos + i);
      // The reference must start from the rounded value that a float buffer can hold, or the exact
      // comparison below would fail on input rounding alone.
      if (is32)
        x = static_cast<float>(x);
      in[static_cast<size_t>(i)] = x;
      buffers.SetInput(0, i, x);
    }
    // The reference is not run for a bypassed block, so its history stays where it was; a later
    // processed block shows whether the plug-in's chain stood still too.
    if (bypassed)
      expected = in;
    else
      reference.Process(in.data(), expected.data(), n);

    buffers.SetNumSamples(n);
    // Clears what the previous block left, so that stale samples cannot pass for new output.
    buffers.FillOutputs(0.0);
    buffers.Data().inputParameterChanges = changes.get();
    ASSERT_EQ(processor()->process(buffers.Data()), kResultOk);
    for (int i = 0; i < n; ++i)
    {
      // The chain computes in double; its result is narrowed once, at the end, to compare equal
      // with a float output.
      const double want =
          is32 ? static_cast<float>(expected[static_cast<size_t>(i)]) : expected[static_cast<size_t>(i)];
      ASSERT_EQ(buffers.Output(0, i), want) << "sample " << pos + i << " (block of " << n << ")";
    }
    ASSERT_TRUE(buffers.GuardsIntact());
  }
};
} // namespace

TEST_P(Audio, MatchesTheLibraryChainWithAutomationAtBlockBoundaries)
{
  Start(44100., kMaxBlock, GetParam());
  OfflineChain reference(44100.);
  ProcessBuffers buffers(GetParam(), 1, 1, kMaxBlock);

  // The fixed seed repeats the same block lengths and points on each run, so a failure can be
  // reproduced.
  std::mt19937 random(1234);
  std::uniform_int_distribution<int> length(1, kMaxBlock);
  std::uniform_int_distribution<int> param(0, 5);
  std::uniform_real_distribution<double> value(0.0, 1.0);
  long long pos = 0;
  for (int block = 0; pos < 3 * 44100; ++block)
  {
    // Blocks 3, 10, 17 and so on hold a single sample, a length the random draw would seldom give.
    const int n = block % 7 == 3 ? 1 : length(random);
    std::vector<Automation> points;
    if (block % 3 == 0)
    {
      // Several points for one parameter: the last one wins.
      const ParamID id = static_cast<ParamID>(param(random));
      points.push_back({id, 0, value(random)});
      // With n = 1 the three offsets 0, n / 2 and n - 1 are all 0, so only the order of adding
      // tells the points apart.
      points.push_back({id, n / 2, value(random)});
      points.push_back({static_cast<ParamID>(param(random)), n - 1, value(random)});
    }
    Block(reference, buffers, pos, n, points, false);
    // A failed ASSERT inside Block returns from Block only, so the loop has to stop itself.
    if (HasFatalFailure())
      return;
    pos += n;
  }
}

TEST_P(Audio, NewSampleRateKeepsTheHistory)
{
  Start(44100., kMaxBlock, GetParam());
  OfflineChain reference(44100.);
  ProcessBuffers buffers(GetParam(), 1, 1, kMaxBlock);
  long long pos = 0;
  for (int n : {512, 300, 1000})
  {
    Block(reference, buffers, pos, n, {}, false);
    pos += n;
  }
  Stop();
  Start(48000., kMaxBlock, GetParam());
  // The same reference object goes on with only its rate changed, so it still carries the state of
  // the 1812 samples before. A plug-in that cleared its history on the restart would differ from
  // the first block on.
  reference.SetSampleRate(48000.);
  for (int n : {256, 2048, 7})
  {
    Block(reference, buffers, pos, n, {}, false);
    pos += n;
  }
}

TEST_P(Audio, BypassedBlocksCopyTheInputAndLeaveTheChainAlone)
{
  Start(44100., kMaxBlock, GetParam());
  OfflineChain reference(44100.);
  ProcessBuffers buffers(GetParam(), 1, 1, kMaxBlock);
  long long pos = 0;
  Block(reference, buffers, pos, 700, {{2, 0, 0.6}}, false);
  pos += 700;
  Block(reference, buffers, pos, 500, {{kBypassId, 0, 1.0}}, true);
  pos += 500;
  Block(reference, buffers, pos, 300, {}, true);
  pos += 300;
  // The reference last ran up to sample 700 and now resumes at 1500, the 800 bypassed samples
  // having never reached it. The point at offset 10 ends bypass for the whole block, so all 900
  // samples are expected to be processed.
  Block(reference, buffers, pos, 900, {{kBypassId, 10, 0.0}}, false);
}

TEST_P(Audio, ZeroSampleBlockAppliesChangesAndTouchesNoAudio)
{
  Start(44100., kMaxBlock, GetParam());
  OfflineChain reference(44100.);
  ProcessBuffers buffers(GetParam(), 1, 1, kMaxBlock);
  IPtr<ParameterChanges> changes(new ParameterChanges());
  changes->AddPoint(5, 0, 0.5);
  buffers.SetNumSamples(0);
  // A marker value: with no samples to process, it must still be in the buffer after the call.
  buffers.FillOutputs(0.25);
  buffers.Data().inputParameterChanges = changes.get();
  ASSERT_EQ(processor()->process(buffers.Data()), kResultOk);
  EXPECT_EQ(buffers.Output(0, 0), 0.25);
  reference.SetValue(5, PlainFromNormalized(5, 0.5));
  // Only a block with audio can show that the change from the empty block was kept; the reference
  // got the same value just above.
  Block(reference, buffers, 0, 400, {}, false);
}

INSTANTIATE_TEST_SUITE_P(SampleSizes, Audio, ::testing::Values(kSample32, kSample64),
                         [](const ::testing::TestParamInfo<int32>& info) {
                           return info.param == kSample32 ? std::string("Float32") : std::string("Float64");
                         });
} // namespace PluginTest
