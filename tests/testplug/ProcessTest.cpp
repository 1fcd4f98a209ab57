// The process call as hosts drive it and misuse it: automation, bypass,
// presets, both sample sizes, flushes, broken buffers, throwing hooks.
#include "tests/testplug/HostFixture.h"

#include <cmath>
#include <limits>
#include <thread>

namespace TestPlugHost
{
namespace
{
using ProcessTest = PlugFixture;
using TestPlugIdentity::kGain;
using TestPlugIdentity::kOffset;
using TestPlugIdentity::kSteps;

// Gain's normalised value for `db` decibels (range -40..12, shape 2).
double GainNormalised(double db)
{
  // Inverse of -40 + 52 * n * n. For 0 dB it gives sqrt(40 / 52), about 0.877. `db` must not be
  // below -40, or the root is taken of a negative number and the result is NaN.
  return std::sqrt((db + 40.0) / 52.0);
}

// Offset's normalised value for `offset` (range -1..1, linear).
double OffsetNormalised(double offset)
{
  // Inverse of 2 * n - 1, so an offset of 0.5 is sent as 0.75.
  return (offset + 1.0) / 2.0;
}
} // namespace

TEST_F(ProcessTest, LastPointOfEachQueueCounts)
{
  Start();
  IPtr<ParameterChanges> changes(new ParameterChanges());
  // The early points are far from the last one, so using the first point, or a ramp between
  // points, would miss the expected output clearly.
  changes->AddPoint(kOffset, 0, OffsetNormalised(0.9));
  changes->AddPoint(kOffset, 5, OffsetNormalised(-0.9));
  changes->AddPoint(kOffset, 9, OffsetNormalised(0.25));
  changes->AddPoint(kGain, 3, GainNormalised(-40.0));
  changes->AddPoint(kGain, 15, GainNormalised(6.0));
  const std::vector<double> out = Run(0.5, 16, changes.get());
  // Block-granular: the whole block uses the last values.
  const double expected = 0.5 * std::pow(10.0, 6.0 / 20.0) + 0.25;
  // 6 dB is a factor of about 1.995, so each sample should be 0.5 * 1.995 + 0.25, about 1.248,
  // including those before the last points at 9 and 15.
  for (double v : out)
    EXPECT_NEAR(v, expected, 1e-6);
  // Queues are numbered in the order their first point was added: Offset has three points and ends
  // at index 2, Gain has two and ends at index 1.
  EXPECT_EQ(changes->Queue(0)->LastIndexRead(), 2);
  EXPECT_EQ(changes->Queue(1)->LastIndexRead(), 1);
  EXPECT_NEAR(controller()->getParamNormalized(kOffset), OffsetNormalised(0.25), 1e-12);
}

TEST_F(ProcessTest, UnknownAndEmptyQueuesAreIgnored)
{
  Start();
  IPtr<ParameterChanges> changes(new ParameterChanges());
  changes->AddPoint(77, 0, 1.0);
  changes->AddPoint(0x7FFFFFFF, 0, 1.0);
  // A known parameter with no points: the index of the last point would be -1, so the queue must
  // be skipped before a point is fetched.
  changes->AddEmptyQueue(kOffset);
  changes->AddPoint(kOffset + 100, 0, 1.0);
  EXPECT_EQ(Run(0.5, 8, changes.get())[0], 0.5);
  // Here 0.5 is the normalised default of Offset, which stands for an offset of 0. It only happens
  // to equal the sample value checked above.
  EXPECT_EQ(controller()->getParamNormalized(kOffset), 0.5);
}

TEST_F(ProcessTest, NanPointsKeepTheValueInfinitiesClamp)
{
  Start();
  // Moves the offset off its default, so that keeping the value and resetting it give different
  // output.
  ASSERT_EQ(Automate(kOffset, OffsetNormalised(0.5)), kResultOk);
  ASSERT_EQ(Automate(kOffset, std::numeric_limits<double>::quiet_NaN()), kResultOk);
  EXPECT_EQ(Run(0.0)[0], 0.5);
  // Positive infinity is clamped to the normalised maximum 1.0, which is an offset of 1.
  ASSERT_EQ(Automate(kOffset, std::numeric_limits<double>::infinity()), kResultOk);
  EXPECT_EQ(Run(0.0)[0], 1.0);
  ASSERT_EQ(Automate(kBypassId, std::numeric_limits<double>::quiet_NaN()), kResultOk);
  EXPECT_EQ(controller()->getParamNormalized(kBypassId), 0.0);
}

// A value sent to the bypass parameter and whether the instance should then be bypassed. Values
// outside 0..1 are allowed.
struct BypassCase
{
  double value;
  bool bypassed;
};

// Names the case in test listings and failure messages.
void PrintTo(const BypassCase& c, std::ostream* os)
{
  *os << "bypass value " << c.value << (c.bypassed ? ": bypassed" : ": not bypassed");
}

class BypassTest : public PlugFixture, public ::testing::WithParamInterface<BypassCase>
{
};

TEST_P(BypassTest, AboveOneHalfBypasses)
{
  Start();
  // The offset makes the two states audible: 0.25 comes out as 0.75 when processed and as 0.25
  // when bypassed.
  ASSERT_EQ(Automate(kOffset, OffsetNormalised(0.5)), kResultOk);
  ASSERT_EQ(Automate(kBypassId, GetParam().value), kResultOk);
  EXPECT_EQ(controller()->getParamNormalized(kBypassId), GetParam().bypassed ? 1.0 : 0.0);
  // Bypassed, the input is copied: no offset is added.
  EXPECT_EQ(Run(0.25)[3], GetParam().bypassed ? 0.25 : 0.75);
}

// The limit is strict, so 0.5 itself does not bypass while 0.51 does. Values outside 0..1 are not
// refused but fall on the side they lie on.
INSTANTIATE_TEST_SUITE_P(Values, BypassTest,
                         ::testing::Values(BypassCase{0.0, false}, BypassCase{0.5, false}, BypassCase{0.51, true},
                                           BypassCase{1.0, true}, BypassCase{7.0, true}, BypassCase{-1.0, false}));

TEST_F(ProcessTest, BypassLeavesTheParametersForLater)
{
  Start();
  IPtr<ParameterChanges> changes(new ParameterChanges());
  // Both changes arrive in one block, and the bypass already holds for the audio of that block.
  changes->AddPoint(kBypassId, 0, 1.0);
  changes->AddPoint(kOffset, 0, OffsetNormalised(0.5));
  EXPECT_EQ(Run(0.25, 8, changes.get())[0], 0.25);
  // The offset was applied while bypassed and shows once the bypass ends.
  ASSERT_EQ(Automate(kBypassId, 0.0), kResultOk);
  EXPECT_EQ(Run(0.25)[0], 0.75);
}

// A value sent to the preset parameter and whether it selects the one preset there is.
struct PresetCase
{
  double value;
  bool restores;
};

// Names the case in test listings and failure messages.
void PrintTo(const PresetCase& c, std::ostream* os)
{
  *os << "preset value " << c.value << (c.restores ? ": restores preset 0" : ": restores nothing");
}

class PresetTest : public PlugFixture, public ::testing::WithParamInterface<PresetCase>
{
};

TEST_P(PresetTest, ValueTimesCountNamesThePreset)
{
  Start();
  ASSERT_EQ(Automate(kOffset, OffsetNormalised(0.5)), kResultOk);
  // With -40 dB (factor 0.01) and an offset of 0.5, an input of 0.5 gives 0.505 unless the preset
  // brings back the defaults, which give 0.5.
  ASSERT_EQ(Automate(kGain, GainNormalised(-40.0)), kResultOk);
  ASSERT_EQ(Automate(kPresetId, GetParam().value), kResultOk);
  // Preset 0 ("Unity") holds the defaults: unity gain, no offset.
  EXPECT_NEAR(Run(0.5)[0], GetParam().restores ? 0.5 : 0.5 * 0.01 + 0.5, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Values, PresetTest,
                         ::testing::Values(PresetCase{0.0, true}, PresetCase{0.5, true}, PresetCase{0.999, true},
                                           PresetCase{1.0, false}, PresetCase{1.5, false}, PresetCase{-0.5, true},
                                           PresetCase{-1.0, false}));

// `maxSamples` is what the host announces at set-up and `block` is what it then sends, which may
// be more.
struct FormatCase
{
  int32 sampleSize;
  int maxSamples;
  int block;
};

// Names the case in test listings and failure messages.
void PrintTo(const FormatCase& c, std::ostream* os)
{
  *os << (c.sampleSize == kSample32 ? "32-bit" : "64-bit") << " audio, blocks of " << c.block << " with at most "
      << c.maxSamples;
}

class FormatTest : public PlugFixture, public ::testing::WithParamInterface<FormatCase>
{
};

TEST_P(FormatTest, BlocksOfEveryLengthComeOutScaled)
{
  const FormatCase& c = GetParam();
  Start(44100.0, c.maxSamples, c.sampleSize);
  ASSERT_EQ(Automate(kGain, GainNormalised(-6.0)), kResultOk);
  const double gain = std::pow(10.0, -6.0 / 20.0);
  ProcessBuffers buffers(c.sampleSize, 1, 1, c.block);
  buffers.FillInputs([](int, int i) { return std::sin(0.01 * i); });
  // The input is a sine and stays within -1..1, so an output sample left at 9 cannot pass for a
  // scaled one.
  buffers.FillOutputs(9.0);
  ASSERT_EQ(Process(buffers), kResultOk);
  // The tight 64-bit limit can be met only if the audio stays in double precision throughout; a
  // detour through float would lose far more than 1e-15.
  const double tolerance = c.sampleSize == kSample32 ? 1e-6 : 1e-15;
  for (int i = 0; i < c.block; ++i)
    ASSERT_NEAR(buffers.Output(0, i), buffers.Input(0, i) * gain, tolerance) << i;
  EXPECT_TRUE(buffers.GuardsIntact());
}

// Blocks up to and beyond the announced maximum, in both sample sizes.
INSTANTIATE_TEST_SUITE_P(Blocks, FormatTest,
                         ::testing::Values(FormatCase{kSample32, 64, 1}, FormatCase{kSample32, 64, 63},
                                           FormatCase{kSample32, 64, 64}, FormatCase{kSample32, 64, 1000},
                                           FormatCase{kSample64, 64, 1}, FormatCase{kSample64, 64, 64},
                                           FormatCase{kSample64, 64, 1000}, FormatCase{kSample32, 1, 7},
                                           FormatCase{kSample64, 8192, 2049}));

TEST_F(ProcessTest, ThirtyTwoBitInPlaceBuffers)
{
  Start(48000.0, 32, kSample32);
  ASSERT_EQ(Automate(kOffset, OffsetNormalised(0.5)), kResultOk);
  std::vector<float> samples(32, 0.25f);
  float* channels[] = {samples.data()};
  AudioBusBuffers in{}, out{};
  in.numChannels = out.numChannels = 1;
  // Input and output share one channel array, so clearing or writing an output sample before its
  // input has been read would destroy the input.
  in.channelBuffers32 = out.channelBuffers32 = channels;
  ProcessData data{};
  data.symbolicSampleSize = kSample32;
  data.numSamples = 32;
  data.numInputs = data.numOutputs = 1;
  data.inputs = &in;
  data.outputs = &out;
  ASSERT_EQ(processor()->process(data), kResultOk);
  for (float v : samples)
    EXPECT_EQ(v, 0.75f);
}

TEST_F(ProcessTest, ProcessBeforeAnySetupRunsAtTheDefaultRate)
{
  // Activated without a preceding set-up, so no rate and no maximum block length were announced
  // before the 3000 samples arrive.
  ASSERT_EQ(component()->setActive(true), kResultOk);
  EXPECT_EQ(Run(0.5, 3000)[2999], 0.5);
}

TEST_F(ProcessTest, FlushAppliesChangesAndTouchesNoAudio)
{
  Start();
  ProcessBuffers buffers(kSample32, 1, 1, 16);
  buffers.FillOutputs(7.0);
  // The buffers stay attached and only the count drops to zero, so a write by mistake would show
  // in the 16 samples checked below.
  buffers.SetNumSamples(0);
  IPtr<ParameterChanges> changes(new ParameterChanges());
  changes->AddPoint(kOffset, 0, 1.0);
  EXPECT_EQ(Process(buffers, changes.get()), kResultOk);
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(buffers.Output(0, i), 7.0);
  EXPECT_EQ(controller()->getParamNormalized(kOffset), 1.0);
  // The flushed change has reached the audio as well: silence plus an offset of 1.
  EXPECT_EQ(Run(0.0)[0], 1.0);
}

TEST_F(ProcessTest, FlushFormsOfTheValidator)
{
  Start();
  IPtr<ParameterChanges> changes(new ParameterChanges());
  // The empty queues use IDs the plug-in knows, the preset and the bypass among them, so each kind
  // of parameter has to cope with having no point.
  for (ParamID id : {ParamID(kGain), ParamID(kOffset), kBypassId, kPresetId})
    changes->AddEmptyQueue(id);
  // No buses at all.
  EXPECT_EQ(Flush(changes.get()), kResultOk);
  // Buses whose first entry has no channels.
  AudioBusBuffers empty{};
  ProcessData data{};
  data.symbolicSampleSize = kSample64;
  data.inputs = &empty;
  data.outputs = &empty;
  data.inputParameterChanges = changes.get();
  EXPECT_EQ(processor()->process(data), kResultOk);
  // No changes either.
  EXPECT_EQ(Flush(nullptr), kResultOk);
}

TEST_F(ProcessTest, NegativeSampleCountTouchesNothing)
{
  Start();
  ProcessBuffers buffers(kSample32, 1, 1, 8);
  buffers.FillOutputs(3.0);
  // A negative count must be handled like an empty block. Converted to an unsigned size it would
  // become a huge length.
  buffers.SetNumSamples(-5);
  EXPECT_EQ(Process(buffers), kResultOk);
  EXPECT_EQ(buffers.Output(0, 0), 3.0);
  EXPECT_TRUE(buffers.GuardsIntact());
}

TEST_F(ProcessTest, MissingBusesAndChannelsNeverCrash)
{
  // Set up for 64-bit audio, yet the loop also sends 32-bit blocks, so both paths meet the missing
  // buffers.
  Start(48000.0, 64, kSample64);
  ASSERT_EQ(Automate(kOffset, OffsetNormalised(0.5)), kResultOk);
  for (int32 sampleSize : {kSample32, kSample64})
  {
    // No buses with samples announced.
    ProcessData none{};
    none.symbolicSampleSize = sampleSize;
    none.numSamples = 64;
    EXPECT_EQ(processor()->process(none), kResultOk);

    // Buses counted but null.
    none.numInputs = none.numOutputs = 1;
    EXPECT_EQ(processor()->process(none), kResultOk);

    // A bus with null channel arrays, then with null channel pointers.
    AudioBusBuffers in{}, out{};
    in.numChannels = out.numChannels = 1;
    ProcessData data = none;
    data.inputs = &in;
    data.outputs = &out;
    EXPECT_EQ(processor()->process(data), kResultOk);
    void* nulls[] = {nullptr};
    // The 32-bit and 64-bit channel pointers share storage in AudioBusBuffers, so setting this
    // member serves both rounds of the loop.
    in.channelBuffers32 = reinterpret_cast<Sample32**>(nulls);
    out.channelBuffers32 = reinterpret_cast<Sample32**>(nulls);
    EXPECT_EQ(processor()->process(data), kResultOk);
  }

  // Only an output: silence in, offset out.
  ProcessBuffers buffers(kSample64, 1, 1, 64);
  // Count and pointer are both cleared, which leaves a valid output with no input. The offset of
  // 0.5 set at the top is then all that can be heard.
  buffers.Data().numInputs = 0;
  buffers.Data().inputs = nullptr;
  ASSERT_EQ(Process(buffers), kResultOk);
  EXPECT_EQ(buffers.Output(0, 63), 0.5);
  EXPECT_TRUE(buffers.GuardsIntact());
}

TEST_F(ProcessTest, MoreHostChannelsThanTheBusIsLeftAlone)
{
  Start(48000.0, 16, kSample32);
  ProcessBuffers buffers(kSample32, 2, 2, 16);
  // The two channels carry different values, so mixing them or taking the wrong one would change
  // the first output.
  buffers.FillInputs([](int c, int) { return c == 0 ? 0.5 : 0.25; });
  buffers.FillOutputs(-1.0);
  ASSERT_EQ(Process(buffers), kResultOk);
  EXPECT_EQ(buffers.Output(0, 0), 0.5);
  // The second output keeps its filler: the extra channel is neither cleared nor given a copy of
  // the input.
  EXPECT_EQ(buffers.Output(1, 0), -1.0);
  EXPECT_TRUE(buffers.GuardsIntact());
}

TEST_F(ProcessTest, UnknownSampleSizeInProcessIsRefused)
{
  Start();
  ProcessBuffers buffers(kSample32, 1, 1, 8);
  buffers.FillOutputs(2.0);
  // Changed after the buffers were built as 32-bit, so their memory is valid and only the
  // announced size is wrong.
  buffers.Data().symbolicSampleSize = 9;
  EXPECT_EQ(Process(buffers), kInvalidArgument);
  EXPECT_EQ(buffers.Output(0, 0), 2.0);
}

TEST_F(ProcessTest, ThrowingHookBecomesAnErrorAndReleasesTheLock)
{
  Start();
  // "Steps" at its maximum makes the plug-in's hook throw.
  EXPECT_EQ(Automate(kSteps, 1.0), kInternalError);
  // The instance lock was released: another thread can process.
  tresult other = kResultFalse;
  // A second thread is needed because a recursive lock left held would still let its owner back
  // in. If the lock were still held, the join would wait forever instead of failing.
  std::thread([&] { other = Automate(kSteps, 0.0); }).join();
  EXPECT_EQ(other, kResultOk);
  EXPECT_EQ(Run(0.5)[0], 0.5);
}

TEST_F(ProcessTest, ProcessOnAnotherThreadWhileTheHostSetsValues)
{
  Start(48000.0, 64, kSample32);
  std::thread audio([&] {
    ProcessBuffers buffers(kSample32, 1, 1, 64);
    IPtr<ParameterChanges> changes(new ParameterChanges());
    for (int i = 0; i < 300; ++i)
    {
      // One change list is reused for each block. Without clearing it, old points would pile up in
      // the queue.
      changes->Clear();
      changes->AddPoint(kGain, 0, (i % 2) ? 0.3 : 0.7);
      Process(buffers, changes.get());
    }
  });
  for (int i = 0; i < 300; ++i)
  {
    // Each thread writes its own parameter, Gain there and Offset here, so the final values do not
    // depend on how the threads interleave.
    controller()->setParamNormalized(kOffset, (i % 2) ? 0.25 : 0.75);
    controller()->getParamNormalized(kGain);
  }
  // The thread has to end before the results are read. The last round is i = 299, an odd number,
  // which leaves Offset at 0.25 and Gain at 0.3.
  audio.join();
  EXPECT_EQ(controller()->getParamNormalized(kOffset), 0.25);
  EXPECT_DOUBLE_EQ(controller()->getParamNormalized(kGain), 0.3);
}
} // namespace TestPlugHost
