// The 52-byte edit-controller state: its bytes, and every branch of its
// restore, as a project file reaches it.
#include "tests/plugin/PluginFixture.h"

#include <cmath>
#include <limits>

namespace PluginTest
{
using State = PluginFixture;

TEST_F(State, FreshInstanceSavesTheDefaults)
{
  // Each value is an IEEE double with its low byte first: 10 is 0x4024000000000000, so its bytes
  // end in 0x24, 0x40. Six values of 8 bytes and a 4-byte flag make 52.
  const std::vector<uint8_t> expected = {
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x24, 0x40, // Attack 10
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x24, 0x40, // Release 10
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // Threshold 0
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, // Slope 2
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xc0, // Softness -2
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // Makeup Gain 0
      0x00, 0x00, 0x00, 0x00,                         // not bypassed
  };
  EXPECT_EQ(SaveState(), expected);
}

TEST_F(State, ComponentStateIsNotImplemented)
{
  IPtr<MemoryStream> stream(new MemoryStream());
  EXPECT_EQ(component()->getState(stream.get()), kNotImplemented);
  EXPECT_EQ(component()->setState(stream.get()), kNotImplemented);
  // Refusing is not enough: getState must also have written nothing before it answered.
  EXPECT_TRUE(stream->Bytes().empty());
}

TEST_F(State, SaveSucceedsOnlyWhenTheStreamTakesAllBytes)
{
  const std::vector<uint8_t> expected = SaveState();
  ASSERT_EQ(expected.size(), 52u);
  struct Case
  {
    const char* name;
    // Lambdas without captures convert to a plain function pointer, so each case can carry its own
    // stream setup.
    void (*set)(MemoryStream&);
    tresult result;
  };
  // The limits fall at different points of the layout: 20 bytes hold two values and half of the
  // third, 48 hold the six values but no flag, and 51 lack the flag's last byte. With five bytes a
  // write, an 8-byte value needs a second write for its last three, so a short write must be
  // continued and not taken as failure.
  const Case cases[] = {
      {"failing writes", [](MemoryStream& s) { s.FailWrites(true); }, kResultFalse},
      {"read-only", [](MemoryStream& s) { s.SetReadOnly(true); }, kResultFalse},
      {"full at once", [](MemoryStream& s) { s.LimitSize(0); }, kResultFalse},
      {"full inside a value", [](MemoryStream& s) { s.LimitSize(20); }, kResultFalse},
      {"full before the flag", [](MemoryStream& s) { s.LimitSize(48); }, kResultFalse},
      {"one byte short", [](MemoryStream& s) { s.LimitSize(51); }, kResultFalse},
      {"exactly large enough", [](MemoryStream& s) { s.LimitSize(52); }, kResultOk},
      {"five bytes a write", [](MemoryStream& s) { s.SetMaxWriteSize(5); }, kResultOk},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    IPtr<MemoryStream> stream(new MemoryStream());
    c.set(*stream.get());
    EXPECT_EQ(controller()->getState(stream.get()), c.result);
    if (c.result == kResultOk)
    {
      EXPECT_EQ(stream->Bytes(), expected);
    }
  }
}

TEST_F(State, OutOfRangeValuesAreClampedAndSavedClamped)
{
  const double inf = std::numeric_limits<double>::infinity();
  // Each value lies outside its range, on one side or the other: 500 comes back as 100, 0.5 as 1
  // and 3 as 0. Minus infinity is clamped like a finite number, to -4, unlike NaN in the next
  // test.
  ASSERT_EQ(LoadState(StateBytes({500., 0.5, 3., 0.5, -inf, 1e9}, 0)), kResultOk);
  const std::vector<uint8_t> saved = SaveState();
  ASSERT_EQ(saved.size(), 52u);
  EXPECT_EQ(StateValue(saved, 0), 100.);
  EXPECT_EQ(StateValue(saved, 1), 1.);
  EXPECT_EQ(StateValue(saved, 2), 0.);
  EXPECT_EQ(StateValue(saved, 3), 1.);
  EXPECT_EQ(StateValue(saved, 4), -4.);
  EXPECT_EQ(StateValue(saved, 5), 40.);
  EXPECT_DOUBLE_EQ(controller()->getParamNormalized(0), 1.);
}

TEST_F(State, NaNKeepsTheCurrentValue)
{
  // The first load moves the values away from their defaults, so that keeping the current value
  // can be told from falling back to the default (20 against 10 for the first).
  ASSERT_EQ(LoadState(StateBytes({20., 10., -6., 4., -1., 6.}, 0)), kResultOk);
  ASSERT_EQ(LoadState(StateBytes({std::nan(""), 30., std::nan(""), 5., -3., 7.}, 0)), kResultOk);
  const std::vector<uint8_t> saved = SaveState();
  EXPECT_EQ(StateValue(saved, 0), 20.);
  EXPECT_EQ(StateValue(saved, 1), 30.);
  EXPECT_EQ(StateValue(saved, 2), -6.);
  EXPECT_EQ(StateValue(saved, 3), 5.);
}

TEST_F(State, ShortStreamKeepsTheMissingValues)
{
  // Makeup gain 6 and bypass 1 are set first because the bytes cut off below hold 0 for both; a
  // restore that took missing data as zero would show.
  ASSERT_EQ(LoadState(StateBytes({20., 10., -6., 4., -1., 6.}, 1)), kResultOk);
  std::vector<uint8_t> bytes = StateBytes({30., 40., -12., 8., -3., 0.}, 0);
  bytes.resize(40); // Attack .. Softness, no Makeup Gain, no bypass field

  // A stream that reports the short bypass read as failed.
  IPtr<MemoryStream> stream(new MemoryStream(bytes));
  stream->SetShortReadResult(kResultFalse);
  // The answer is false, yet the five values that did arrive are applied; a failed restore is not
  // rolled back.
  EXPECT_EQ(controller()->setState(stream.get()), kResultFalse);
  std::vector<uint8_t> saved = SaveState();
  EXPECT_EQ(StateValue(saved, 0), 30.);
  EXPECT_EQ(StateValue(saved, 3), 8.);
  EXPECT_EQ(StateValue(saved, 4), -3.);
  EXPECT_EQ(StateValue(saved, 5), 6.) << "kept: the stream did not deliver it";
  EXPECT_EQ(saved[48], 1) << "the bypass flag keeps its value";
}

TEST_F(State, LongStreamIsReadOnlyUpToItsFiftySecondByte)
{
  std::vector<uint8_t> bytes = StateBytes({30., 40., -12., 8., -3., 12.}, 7);
  // These make the stream 60 bytes long; a position of 52 after the load shows that the restore
  // stopped at the end of the flag.
  for (int i = 0; i < 8; ++i)
    bytes.push_back(0xFF);
  IPtr<MemoryStream> stream;
  ASSERT_EQ(LoadState(bytes, &stream), kResultOk);
  EXPECT_EQ(stream->Position(), 52);
  const std::vector<uint8_t> saved = SaveState();
  // The values are all within range, so nothing is clamped and the 48 bytes must come back
  // unchanged.
  EXPECT_EQ(std::vector<uint8_t>(saved.begin(), saved.begin() + 48),
            std::vector<uint8_t>(bytes.begin(), bytes.begin() + 48));
  EXPECT_EQ(saved[48], 1) << "a bypass field of 7 restores as bypassed and saves as 1";
  EXPECT_EQ(controller()->getParamNormalized(kBypassId), 1.0);
}

TEST_F(State, FailingBypassReadAnswersFalseButKeepsTheParameters)
{
  IPtr<MemoryStream> stream(new MemoryStream(StateBytes({30., 40., -12., 8., -3., 12.}, 1)));
  // Offset 48 is where the flag starts, so the six values before it are read normally.
  stream->FailReadsAt(48);
  EXPECT_EQ(controller()->setState(stream.get()), kResultFalse);
  const std::vector<uint8_t> saved = SaveState();
  EXPECT_EQ(StateValue(saved, 5), 12.);
  // The stream holds 1 here, but the failed read leaves the fresh instance's flag at 0.
  EXPECT_EQ(saved[48], 0);
}

TEST_F(State, RoundTripAfterAutomation)
{
  ASSERT_EQ(Automate(2, 0.5), kResultOk);
  const std::vector<uint8_t> saved = SaveState();
  EXPECT_DOUBLE_EQ(StateValue(saved, 2), -30.);
  // Moves the threshold away from the saved value, so the final check passes only if the load
  // brings it back.
  ASSERT_EQ(Automate(2, 1.0), kResultOk);
  ASSERT_EQ(LoadState(saved), kResultOk);
  EXPECT_DOUBLE_EQ(controller()->getParamNormalized(2), 0.5);
}
} // namespace PluginTest
