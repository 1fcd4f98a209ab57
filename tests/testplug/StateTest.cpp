// The edit-controller state: its bytes and every branch of its restore.
#include "tests/testplug/HostFixture.h"

#include <cmath>
#include <limits>

namespace TestPlugHost
{
namespace
{
using StateTest = PlugFixture;
using TestPlugIdentity::kGain;
using TestPlugIdentity::kNumParams;
using TestPlugIdentity::kOffset;
using TestPlugIdentity::kSteps;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
} // namespace

TEST_F(StateTest, FreshInstanceBytes)
{
  // Three little-endian doubles holding plain values, not normalised ones, followed by a 32-bit
  // flag. The double 2.0 has the bits 0x4000000000000000, so only its last byte is set.
  const std::vector<uint8_t> expected = {
      0, 0, 0, 0, 0, 0, 0, 0,    // Gain 0 dB
      0, 0, 0, 0, 0, 0, 0, 0,    // Offset 0
      0, 0, 0, 0, 0, 0, 0, 0x40, // Steps 2
      0, 0, 0, 0,                // not bypassed
  };
  EXPECT_EQ(SaveState(), expected);
}

TEST_F(StateTest, SaveWritesAtTheCurrentPositionInTwoWrites)
{
  // Five bytes already in the stream stand for data a host stored earlier, which the save has to
  // follow and not overwrite.
  IPtr<MemoryStream> stream(new MemoryStream(std::vector<uint8_t>(5, 0xEE)));
  stream->seek(5, IBStream::kIBSeekSet, nullptr);
  ASSERT_EQ(controller()->getState(stream.get()), kResultOk);
  // 5 + 24 + 4 = 33 bytes: the earlier data, the three values and the flag.
  ASSERT_EQ(stream->Bytes().size(), 5u + kNumParams * 8 + 4);
  EXPECT_EQ(stream->Bytes()[4], 0xEE);
  // One write carries all the values together and a second one the flag.
  ASSERT_EQ(stream->Writes().size(), 2u);
  EXPECT_EQ(stream->Writes()[0].requested, kNumParams * 8);
  EXPECT_EQ(stream->Writes()[1].requested, 4);
}

TEST_F(StateTest, FailingWritesAnswerFalse)
{
  IPtr<MemoryStream> stream(new MemoryStream());
  stream->FailWrites(true);
  EXPECT_EQ(controller()->getState(stream.get()), kResultFalse);
  // A missing stream is told apart from one that fails: invalid argument here, a plain false
  // above.
  EXPECT_EQ(controller()->getState(nullptr), kInvalidArgument);
}

TEST_F(StateTest, RoundTripThroughANewInstance)
{
  // The values are set through the controller without a process call, so the save has to pick up
  // values that were stored but not yet applied to audio.
  ASSERT_EQ(controller()->setParamNormalized(kGain, 0.25), kResultOk);
  ASSERT_EQ(controller()->setParamNormalized(kOffset, 0.9), kResultOk);
  ASSERT_EQ(controller()->setParamNormalized(kBypassId, 1.0), kResultOk);
  const std::vector<uint8_t> saved = SaveState();

  std::string error;
  const std::vector<char> cid = ClassId();
  // A second instance from the same module lives beside the first, so the values can reach it only
  // through the saved bytes.
  auto other = PluginInstance::Create(*module, cid.data(), &error);
  ASSERT_TRUE(other) << error;
  ASSERT_EQ(other->Initialize(), kResultOk);
  IPtr<MemoryStream> stream(new MemoryStream(saved));
  ASSERT_EQ(other->Controller()->setState(stream.get()), kResultOk);
  // 0.25 is saved as -40 + 52 * 0.0625 = -36.75 dB and turned back through a root, hence the
  // comparison that allows for rounding.
  EXPECT_DOUBLE_EQ(other->Controller()->getParamNormalized(kGain), 0.25);
  EXPECT_DOUBLE_EQ(other->Controller()->getParamNormalized(kOffset), 0.9);
  EXPECT_EQ(other->Controller()->getParamNormalized(kBypassId), 1.0);
  EXPECT_EQ(other->ReleaseAll(), 0u);
}

TEST_F(StateTest, RestoreAppliesTheValuesToTheAudio)
{
  Start();
  // Unlike setParamNormalized, a restore takes effect without a change in the process call: the
  // next block must already give 0.5 * 0.501 + 0.5, about 0.751.
  ASSERT_EQ(LoadState(StateBytes({-6.0, 0.5, 3.0}, 0)), kResultOk);
  EXPECT_NEAR(Run(0.5)[0], 0.5 * std::pow(10.0, -6.0 / 20.0) + 0.5, 1e-6);
}

// Plain values in the order Gain, Offset, Steps as written to the stream, and the values a later
// save should contain.
struct ClampCase
{
  const char* name;
  std::vector<double> stored;
  std::vector<double> restored;
};

// Names the case in test listings and failure messages.
void PrintTo(const ClampCase& c, std::ostream* os)
{
  *os << c.name;
}

class StateClampTest : public PlugFixture, public ::testing::WithParamInterface<ClampCase>
{
};

TEST_P(StateClampTest, ValuesComeBackClampedAndAreSavedSo)
{
  ASSERT_EQ(LoadState(StateBytes(GetParam().stored, 0)), kResultOk);
  // The comparison is exact, so it also catches a value that is slightly altered on its way in or
  // out.
  EXPECT_EQ(SavedValues(), GetParam().restored);
}

// The limits are -40..12, -1..1 and 1..100. Steps gets only negative infinity, because the
// positive one would be clamped to 100 and make the hook throw. A value like 99.5 keeps its
// fraction.
INSTANTIATE_TEST_SUITE_P(Values, StateClampTest,
                         ::testing::Values(ClampCase{"InRange", {-3.5, 0.25, 7.0}, {-3.5, 0.25, 7.0}},
                                           // "Steps" at its maximum makes the hook throw: kept inside.
                                           ClampCase{"AboveTheMaximum", {500.0, 3.0, 50.0}, {12.0, 1.0, 50.0}},
                                           ClampCase{"BelowTheMinimum", {-500.0, -3.0, 0.5}, {-40.0, -1.0, 1.0}},
                                           ClampCase{"Infinities", {kInf, -kInf, -kInf}, {12.0, -1.0, 1.0}},
                                           ClampCase{"NotRoundedToTheStep", {0.05, 0.125, 99.5}, {0.05, 0.125, 99.5}}),
                         [](const ::testing::TestParamInfo<ClampCase>& info) { return info.param.name; });

TEST_F(StateTest, NanKeepsTheCurrentValue)
{
  ASSERT_EQ(LoadState(StateBytes({-10.0, 0.5, 3.0}, 0)), kResultOk);
  // The valid value between the two NaNs must still be taken: each value is judged by itself, not
  // the state as a whole.
  ASSERT_EQ(LoadState(StateBytes({kNaN, -0.5, kNaN}, 0)), kResultOk);
  EXPECT_EQ(SavedValues(), (std::vector<double>{-10.0, -0.5, 3.0}));
}

TEST_F(StateTest, BypassFieldAnyNonZeroRestoresBypassedSavedAsOne)
{
  // The flag is sent as 7 and later as -1. Both read as bypassed and are saved as 1, so the number
  // from the stream is not carried on.
  ASSERT_EQ(LoadState(StateBytes({0, 0, 2}, 7)), kResultOk);
  EXPECT_EQ(controller()->getParamNormalized(kBypassId), 1.0);
  EXPECT_EQ(StateBypass(SaveState(), kNumParams), 1);
  ASSERT_EQ(LoadState(StateBytes({0, 0, 2}, -1)), kResultOk);
  EXPECT_EQ(StateBypass(SaveState(), kNumParams), 1);
  ASSERT_EQ(LoadState(StateBytes({0, 0, 2}, 0)), kResultOk);
  EXPECT_EQ(StateBypass(SaveState(), kNumParams), 0);
}

TEST_F(StateTest, ShortStreamKeepsWhatItDoesNotDeliver)
{
  // Sets values and a raised flag that differ from both the defaults and the next state, so each
  // check below shows where its value came from.
  ASSERT_EQ(LoadState(StateBytes({-10.0, 0.5, 3.0}, 1)), kResultOk);
  // 16 bytes: Gain and Offset; Steps keeps 3; the flag read comes back
  // short but reported as success, so the flag is the zero it started as.
  std::vector<uint8_t> bytes = StateBytes({6.0, -0.25, 50.0}, 1);
  bytes.resize(16);
  EXPECT_EQ(LoadState(bytes), kResultOk);
  EXPECT_EQ(SavedValues(), (std::vector<double>{6.0, -0.25, 3.0}));
  EXPECT_EQ(controller()->getParamNormalized(kBypassId), 0.0);
}

TEST_F(StateTest, FailedBypassReadAnswersFalseAndKeepsTheFlag)
{
  ASSERT_EQ(LoadState(StateBytes({0, 0, 2}, 1)), kResultOk);
  std::vector<uint8_t> bytes = StateBytes({6.0, -0.25, 50.0}, 0);
  // Cuts the stream after the 24 bytes of values, so only the flag is missing.
  bytes.resize(kNumParams * 8);
  IPtr<MemoryStream> stream(new MemoryStream(bytes));
  // This is what separates the case from the test before: a short read now reports failure, and
  // the flag keeps its old value instead of becoming zero.
  stream->SetShortReadResult(kResultFalse);
  EXPECT_EQ(controller()->setState(stream.get()), kResultFalse);
  // The values were set and applied all the same.
  EXPECT_EQ(SavedValues(), (std::vector<double>{6.0, -0.25, 50.0}));
  EXPECT_EQ(controller()->getParamNormalized(kBypassId), 1.0);
}

TEST_F(StateTest, FailingReadOfTheValuesKeepsThemAndStillReadsTheFlag)
{
  ASSERT_EQ(LoadState(StateBytes({-10.0, 0.5, 3.0}, 0)), kResultOk);
  IPtr<MemoryStream> stream(new MemoryStream(StateBytes({6.0, -0.25, 50.0}, 1)));
  stream->FailReadsAt(0);
  EXPECT_EQ(controller()->setState(stream.get()), kResultFalse);
  EXPECT_EQ(SavedValues(), (std::vector<double>{-10.0, 0.5, 3.0}));
  // Both reads were tried: the values (all of them) and the flag.
  ASSERT_EQ(stream->Reads().size(), 2u);
  // The values are requested in one read of 24 bytes, not one by one, so a failure there affects
  // all three.
  EXPECT_EQ(stream->Reads()[0].requested, kNumParams * 8);
  EXPECT_EQ(stream->Reads()[1].requested, 4);
}

TEST_F(StateTest, LongerStreamIsReadOnlyToTheFlag)
{
  std::vector<uint8_t> bytes = StateBytes({1.0, 0.5, 4.0}, 1);
  for (int i = 0; i < 8; ++i)
    bytes.push_back(0xFF);
  IPtr<MemoryStream> stream(new MemoryStream(bytes));
  ASSERT_EQ(controller()->setState(stream.get()), kResultOk);
  // Reading stops at byte 28 of 36, so whatever follows the state in the stream is left for its
  // owner.
  EXPECT_EQ(stream->Position(), kNumParams * 8 + 4);
  EXPECT_EQ(SavedValues(), (std::vector<double>{1.0, 0.5, 4.0}));
}

TEST_F(StateTest, EmptyStreamKeepsEverything)
{
  // Every value and the flag differ from the defaults, so a restore that reset them would be
  // noticed.
  ASSERT_EQ(LoadState(StateBytes({-10.0, 0.5, 3.0}, 1)), kResultOk);
  IPtr<MemoryStream> stream(new MemoryStream());
  stream->SetShortReadResult(kResultFalse);
  EXPECT_EQ(controller()->setState(stream.get()), kResultFalse);
  EXPECT_EQ(SavedValues(), (std::vector<double>{-10.0, 0.5, 3.0}));
  EXPECT_EQ(controller()->getParamNormalized(kBypassId), 1.0);
  EXPECT_EQ(controller()->setState(nullptr), kInvalidArgument);
}

TEST_F(StateTest, ThrowingHookBecomesAnError)
{
  // 100 is the top of the Steps range, the value at which the hook throws. The exception must end
  // as an error code and not cross into the host.
  EXPECT_EQ(LoadState(StateBytes({0.0, 0.0, 100.0}, 0)), kInternalError);
  // The lock was released and later restores work.
  EXPECT_EQ(LoadState(StateBytes({0.0, 0.0, 5.0}, 0)), kResultOk);
  EXPECT_EQ(SavedValues()[2], 5.0);
}

TEST_F(StateTest, ComponentStateStaysOutOfThePresetFlow)
{
  // As a host saves a preset: component state, then controller state.
  IPtr<MemoryStream> file(new MemoryStream());
  EXPECT_EQ(component()->getState(file.get()), kNotImplemented);
  ASSERT_EQ(controller()->setParamNormalized(kBypassId, 1.0), kResultOk);
  ASSERT_EQ(controller()->getState(file.get()), kResultOk);
  // Switches the flag off again, so that the 1 expected at the end can come only from the stream.
  ASSERT_EQ(controller()->setParamNormalized(kBypassId, 0.0), kResultOk);
  file->Rewind();
  // Must succeed without consuming any bytes. The component wrote nothing, so the controller state
  // starts at position 0, and a read here would make the next call start too late.
  EXPECT_EQ(controller()->setComponentState(file.get()), kResultOk);
  ASSERT_EQ(controller()->setState(file.get()), kResultOk);
  EXPECT_GE(controller()->getParamNormalized(kBypassId), 1.0);
}
} // namespace TestPlugHost
