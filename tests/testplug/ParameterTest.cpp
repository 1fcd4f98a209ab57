// The parameters as the edit controller shows them: the list, texts,
// conversions and the host's direct setting of values.
#include "tests/testplug/HostFixture.h"

#include "platform/vst3/StringCopy.h"

#include <cmath>
#include <limits>

namespace TestPlugHost
{
namespace
{
using ParameterTest = PlugFixture;
using TestPlugIdentity::kGain;
using TestPlugIdentity::kOffset;
using TestPlugIdentity::kSteps;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Fetches the entry at a list index, which is not the parameter ID. The memory is filled with a
// pattern first, so a field that is left unset does not pass as zero.
ParameterInfo Info(IEditController* controller, int32 index)
{
  ParameterInfo info;
  std::memset(&info, 0xCD, sizeof info);
  EXPECT_EQ(controller->getParameterInfo(index, info), kResultOk);
  return info;
}

// The buffer is cleared beforehand, so a refused call that writes nothing yields an empty string
// next to the failed expectation.
std::string Text(IEditController* controller, ParamID id, double normalized)
{
  String128 text;
  std::memset(text, 0, sizeof text);
  EXPECT_EQ(controller->getParamStringByValue(id, normalized, text), kResultOk);
  return Narrow(text);
}
} // namespace

TEST_F(ParameterTest, PresetAndBypassComeFirst)
{
  ASSERT_EQ(controller()->getParameterCount(), 2 + TestPlugIdentity::kNumParams);

  const ParameterInfo preset = Info(controller(), 0);
  EXPECT_EQ(preset.id, kPresetId);
  EXPECT_EQ(Narrow(preset.title), "Preset");
  // A step count of 1 means two positions. The preset list holds one program, so the upper
  // position names no preset; PresetTest covers what that value does.
  EXPECT_EQ(preset.stepCount, 1);
  // The preset carries no automation flag, unlike the bypass and the plug-in's own parameters.
  EXPECT_EQ(preset.flags, static_cast<int32>(ParameterInfo::kIsProgramChange));
  EXPECT_EQ(preset.unitId, kRootUnitId);

  const ParameterInfo bypass = Info(controller(), 1);
  EXPECT_EQ(bypass.id, kBypassId);
  EXPECT_EQ(Narrow(bypass.title), "Bypass");
  EXPECT_EQ(bypass.stepCount, 1);
  EXPECT_EQ(bypass.flags, ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass);
  EXPECT_EQ(bypass.defaultNormalizedValue, 0.0);
}

TEST_F(ParameterTest, PlugParametersFollowWithTheirIndexAsId)
{
  // Normalised forms of 0 dB, offset 0 and 2 steps. Gain is sqrt(40 / 52) = 0.877, Offset is (0 +
  // 1) / 2 = 0.5, and Steps is sqrt((2 - 1) / 99) = 0.1005.
  const double defaults[] = {0.877058019307029, 0.5, 0.10050378152592121};
  for (int i = 0; i < TestPlugIdentity::kNumParams; ++i)
  {
    // List index and ID differ by two: index 2 holds ID 0, since the preset and the bypass take
    // the first two places.
    const ParameterInfo info = Info(controller(), 2 + i);
    EXPECT_EQ(info.id, static_cast<ParamID>(i));
    EXPECT_EQ(Narrow(info.title), TestPlugIdentity::kParams[i].name);
    EXPECT_EQ(Narrow(info.units), TestPlugIdentity::kParams[i].label);
    // Zero steps marks a continuous parameter, and that goes for Steps as well, although its text
    // shows whole numbers.
    EXPECT_EQ(info.stepCount, 0);
    EXPECT_NEAR(info.defaultNormalizedValue, defaults[i], 1e-15);
    EXPECT_EQ(info.unitId, kRootUnitId);
    EXPECT_EQ(info.flags, static_cast<int32>(ParameterInfo::kCanAutomate));
  }
}

TEST_F(ParameterTest, InfoOutsideTheListIsRefused)
{
  ParameterInfo info;
  EXPECT_NE(controller()->getParameterInfo(-1, info), kResultOk);
  // One past the last entry: with three plug-in parameters the list has indexes 0 to 4, so this
  // asks for 5.
  EXPECT_NE(controller()->getParameterInfo(2 + TestPlugIdentity::kNumParams, info), kResultOk);
}

// One conversion from a normalised value to the text a host displays. The value may lie outside
// 0..1 to test the clamping.
struct TextCase
{
  ParamID id;
  double normalized;
  const char* text;
};

// Names the case in test listings and failure messages.
void PrintTo(const TextCase& c, std::ostream* os)
{
  *os << "ID " << c.id << ", normalised " << c.normalized << ": \"" << c.text << "\"";
}

class ParameterTextTest : public PlugFixture, public ::testing::WithParamInterface<TextCase>
{
};

TEST_P(ParameterTextTest, DisplayTextOfANormalisedValue)
{
  EXPECT_EQ(Text(controller(), GetParam().id, GetParam().normalized), GetParam().text);
}

// Gain at 0.5 is -40 + 52 * 0.25 = -27. Steps at 0.5 is 1 + 99 * 0.25 = 25.75, and its text drops
// the fraction instead of rounding up. The input 2.0 is clamped to 1.0 and so reads 100.
INSTANTIATE_TEST_SUITE_P(Texts, ParameterTextTest,
                         ::testing::Values(TextCase{kGain, 0.0, "-40.0"}, TextCase{kGain, 1.0, "12.0"},
                                           TextCase{kGain, 0.5, "-27.0"}, TextCase{kOffset, 0.5, "0.00"},
                                           TextCase{kOffset, 0.125, "-0.75"}, TextCase{kSteps, 0.5, "25"},
                                           TextCase{kSteps, 1.0, "100"}, TextCase{kSteps, 2.0, "100"}));

TEST_F(ParameterTest, DisplayTextOnlyForPlugParameters)
{
  String128 text;
  // ID 3 is the first after the plug-in's own. 0xFFFFFFFF turns into -1 if it is converted to a
  // signed index, so a check of the upper bound alone would let it through.
  for (ParamID id : {kBypassId, kPresetId, ParamID(3), ParamID(0x7FFFFFFF), ParamID(0xFFFFFFFF)})
    EXPECT_EQ(controller()->getParamStringByValue(id, 0.5, text), kResultFalse) << id;
}

TEST_F(ParameterTest, TextBackToANormalisedValue)
{
  String128 text;
  // Starts outside 0..1, so a call that reports success without writing a result is noticed.
  double n = -1.0;
  strncpy16(text, "-27", 128);
  ASSERT_EQ(controller()->getParamValueByString(kGain, text, n), kResultOk);
  EXPECT_NEAR(n, 0.5, 1e-12);
  strncpy16(text, "50", 128); // above the range: the top
  ASSERT_EQ(controller()->getParamValueByString(kGain, text, n), kResultOk);
  EXPECT_EQ(n, 1.0);
  strncpy16(text, "-0.75", 128);
  ASSERT_EQ(controller()->getParamValueByString(kOffset, text, n), kResultOk);
  EXPECT_DOUBLE_EQ(n, 0.125);
  // Text without a number is refused, whereas a number out of range was clamped above.
  strncpy16(text, "loud", 128);
  EXPECT_EQ(controller()->getParamValueByString(kGain, text, n), kResultFalse);
  // The text is a valid number this time, so the two refusals that follow come from the IDs.
  strncpy16(text, "1", 128);
  EXPECT_EQ(controller()->getParamValueByString(kBypassId, text, n), kResultFalse);
  EXPECT_EQ(controller()->getParamValueByString(42, text, n), kResultFalse);
}

TEST_F(ParameterTest, PlainAndNormalisedThroughTheShape)
{
  EXPECT_DOUBLE_EQ(controller()->normalizedParamToPlain(kGain, 0.5), -27.0);
  EXPECT_DOUBLE_EQ(controller()->plainParamToNormalized(kGain, -27.0), 0.5);
  EXPECT_DOUBLE_EQ(controller()->normalizedParamToPlain(kOffset, 0.25), -0.5);
  // The plain value keeps its fraction; only the display text reduces 25.75 to 25.
  EXPECT_DOUBLE_EQ(controller()->normalizedParamToPlain(kSteps, 0.5), 25.75);
  // The way there squares the value and the way back takes a root, so the round trip is compared
  // with a small tolerance. Both ends of the range are included.
  for (double n : {0.0, 0.1, 0.33, 0.9, 1.0})
    EXPECT_NEAR(controller()->plainParamToNormalized(kGain, controller()->normalizedParamToPlain(kGain, n)), n, 1e-12);
}

TEST_F(ParameterTest, SettingANormalisedValueOnlyStoresIt)
{
  Start();
  // Goes past the process call on purpose. The controller reads the new value back at once, while
  // the audio side has not yet been told.
  ASSERT_EQ(controller()->setParamNormalized(kOffset, 1.0), kResultOk);
  EXPECT_EQ(controller()->getParamNormalized(kOffset), 1.0);
  // Not applied: the audio keeps the old offset until the host sends the
  // change through the process call.
  EXPECT_EQ(Run(0.0)[0], 0.0);
  IPtr<ParameterChanges> changes(new ParameterChanges());
  // Normalised 1.0 is the top of the range, an offset of 1, so silence comes out as 1.0 in the
  // block that carries the change.
  changes->AddPoint(kOffset, 0, 1.0);
  EXPECT_EQ(Run(0.0, 16, changes.get())[0], 1.0);
}

TEST_F(ParameterTest, UnknownIdsAreRefusedAndReadZero)
{
  // The last ID has the top bit set and would be negative as a signed index. The getter has no way
  // to report an error, so it answers 0 for such IDs.
  for (ParamID id : {ParamID(3), ParamID(1000), ParamID(0x80000000)})
  {
    EXPECT_EQ(controller()->setParamNormalized(id, 0.5), kResultFalse);
    EXPECT_EQ(controller()->getParamNormalized(id), 0.0);
  }
}

TEST_F(ParameterTest, BypassReadsOneOrZero)
{
  EXPECT_EQ(controller()->getParamNormalized(kBypassId), 0.0);
  // The bypass is kept as a flag, not as the number sent: 0.8 reads back as 1. The limit itself,
  // 0.5, still counts as off.
  ASSERT_EQ(controller()->setParamNormalized(kBypassId, 0.8), kResultOk);
  EXPECT_EQ(controller()->getParamNormalized(kBypassId), 1.0);
  ASSERT_EQ(controller()->setParamNormalized(kBypassId, 0.5), kResultOk);
  EXPECT_EQ(controller()->getParamNormalized(kBypassId), 0.0);
}

TEST_F(ParameterTest, NanKeepsTheValueInfinityClamps)
{
  // 0.5 differs from Gain's default of about 0.877, so a NaN that reset the value would be told
  // apart from one that is ignored.
  ASSERT_EQ(controller()->setParamNormalized(kGain, 0.5), kResultOk);
  controller()->setParamNormalized(kGain, kNaN);
  EXPECT_DOUBLE_EQ(controller()->getParamNormalized(kGain), 0.5);
  controller()->setParamNormalized(kGain, kInf);
  EXPECT_EQ(controller()->getParamNormalized(kGain), 1.0);
  // The flag is switched on first because NaN > 0.5 is false: a bare comparison would switch it
  // off, and with the flag already off that would go unnoticed.
  controller()->setParamNormalized(kBypassId, 1.0);
  controller()->setParamNormalized(kBypassId, kNaN);
  EXPECT_EQ(controller()->getParamNormalized(kBypassId), 1.0);
  // A NaN never reaches the saved state.
  for (double v : StateValues(SaveState(), TestPlugIdentity::kNumParams))
    EXPECT_FALSE(std::isnan(v));
}
} // namespace TestPlugHost
