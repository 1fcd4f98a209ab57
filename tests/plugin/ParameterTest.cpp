// The parameters as the host sees them: list, identity, defaults, display
// texts, conversions through the shape, and direct normalised settings.
#include "tests/plugin/PluginFixture.h"
#include "tests/support/CompressorParameterTable.h"

#include "tests/host/NumericLocale.h"

#include <cmath>

namespace PluginTest
{
namespace
{
using CompressorParameterTable::kParameters;

// Widens one char at a time, which is correct for ASCII only; the texts typed in these tests are
// all ASCII.
std::u16string Wide(const std::string& text)
{
  return std::u16string(text.begin(), text.end());
}
} // namespace

using Parameters = PluginFixture;

// List position and ID are separate: preset and bypass take positions 0 and 1 but have large IDs
// of their own, while the other six use IDs 0 to 5.
TEST_F(Parameters, PresetAndBypassComeBeforeTheSix)
{
  ASSERT_EQ(controller()->getParameterCount(), 8);
  ParameterInfo preset{}, bypass{};
  ASSERT_EQ(controller()->getParameterInfo(0, preset), kResultOk);
  ASSERT_EQ(controller()->getParameterInfo(1, bypass), kResultOk);

  EXPECT_EQ(preset.id, kPresetId);
  EXPECT_EQ(Narrow(preset.title), "Preset");
  EXPECT_TRUE(preset.flags & ParameterInfo::kIsProgramChange);
  // A step count of 1 means two discrete values, 0 and 1; 0 would mean a continuous parameter.
  EXPECT_EQ(preset.stepCount, 1);

  EXPECT_EQ(bypass.id, kBypassId);
  EXPECT_EQ(Narrow(bypass.title), "Bypass");
  // Compared as a whole, so any additional flag fails, whereas the preset is only tested for its
  // program change bit.
  EXPECT_EQ(bypass.flags, ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass);
  EXPECT_EQ(bypass.stepCount, 1);
  String128 text{};
  EXPECT_EQ(controller()->getParamStringByValue(kBypassId, 0.0, text), kResultFalse);
}

TEST_F(Parameters, TheSixInIndexOrder)
{
  for (int i = 0; i < 6; ++i)
  {
    SCOPED_TRACE(kParameters[i].name);
    ParameterInfo info{};
    // The position is shifted by the two leading entries: i = 3 is read at position 5 but carries
    // ID 3.
    ASSERT_EQ(controller()->getParameterInfo(i + 2, info), kResultOk);
    EXPECT_EQ(info.id, static_cast<ParamID>(i));
    EXPECT_EQ(Narrow(info.title), kParameters[i].name);
    EXPECT_EQ(Narrow(info.units), kParameters[i].label);
    EXPECT_EQ(info.defaultNormalizedValue, kParameters[i].defaultNormalized);
    EXPECT_EQ(info.stepCount, 0);
    EXPECT_TRUE(info.flags & ParameterInfo::kCanAutomate);
    EXPECT_FALSE(info.flags & (ParameterInfo::kIsBypass | ParameterInfo::kIsProgramChange));
    EXPECT_EQ(controller()->getParamNormalized(info.id), kParameters[i].defaultNormalized);
    EXPECT_DOUBLE_EQ(controller()->normalizedParamToPlain(info.id, 0.), kParameters[i].minValue);
    EXPECT_DOUBLE_EQ(controller()->normalizedParamToPlain(info.id, 1.), kParameters[i].maxValue);
  }
  ParameterInfo none{};
  // Valid positions are 0 to 7, so 8 and -1 are the nearest ones outside.
  EXPECT_NE(controller()->getParameterInfo(8, none), kResultOk);
  EXPECT_NE(controller()->getParameterInfo(-1, none), kResultOk);
}

// The shape squares the normalised value: plain = min + (max - min) * n * n. Parameter 0 has
// minimum 1 and span 99, so 0.5 gives 1 + 99 * 0.25 = 25.75; parameter 2 gives -40 + 40 * 0.25 =
// -30.
TEST_F(Parameters, ShapeTwoMapping)
{
  EXPECT_DOUBLE_EQ(controller()->normalizedParamToPlain(0, 0.5), 25.75);
  EXPECT_DOUBLE_EQ(controller()->normalizedParamToPlain(2, 0.5), -30.);
  EXPECT_DOUBLE_EQ(controller()->plainParamToNormalized(0, 25.75), 0.5);
  // The inverse takes the root: (2 - 1) / 99 = 0.0101..., whose square root is 0.1005...
  EXPECT_DOUBLE_EQ(controller()->plainParamToNormalized(3, 2.), 0.10050378152592121);
  // Out-of-range plain values clamp into the range before mapping.
  EXPECT_DOUBLE_EQ(controller()->plainParamToNormalized(0, 500.), 1.);
  // Unclamped, this would ask for the square root of -6 / 99.
  EXPECT_DOUBLE_EQ(controller()->plainParamToNormalized(0, -5.), 0.);
}

TEST_F(Parameters, DisplayTexts)
{
  struct Case
  {
    ParamID id;
    double plain;
    const char* text;
  };
  // Texts carry one decimal, except for parameter 3, which is cut to a whole number: 2.9 shows as
  // "2", not "3".
  const Case cases[] = {
      {0, 10., "10.0"}, {2, -12.34, "-12.3"}, {3, 2.9, "2"}, {4, -2., "-2.0"}, {5, 40., "40.0"}, {1, 1., "1.0"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.text);
    String128 text{};
    // getParamStringByValue takes a normalised value, so the plain one goes through the inverse
    // shape first.
    const double normalized = controller()->plainParamToNormalized(c.id, c.plain);
    ASSERT_EQ(controller()->getParamStringByValue(c.id, normalized, text), kResultOk);
    EXPECT_EQ(Narrow(text), c.text);
  }
  String128 text{};
  EXPECT_EQ(controller()->getParamStringByValue(kBypassId, 1., text), kResultFalse);
  EXPECT_EQ(controller()->getParamStringByValue(6, 0.5, text), kResultFalse);
}

TEST_F(Parameters, TextToValueThroughTheShape)
{
  std::u16string text = Wide("25.75");
  // -1 lies outside the normalised range, so an output that was never written cannot pass for a
  // result.
  ParamValue normalized = -1;
  ASSERT_EQ(controller()->getParamValueByString(0, text.data(), normalized), kResultOk);
  EXPECT_DOUBLE_EQ(normalized, 0.5);
  text = Wide("-30");
  ASSERT_EQ(controller()->getParamValueByString(2, text.data(), normalized), kResultOk);
  EXPECT_DOUBLE_EQ(normalized, 0.5);
  text = Wide("not a number");
  EXPECT_NE(controller()->getParamValueByString(0, text.data(), normalized), kResultOk);
}

// Hosts may run with a comma-decimal LC_NUMERIC: texts still use '.'.
TEST_F(Parameters, TextsDoNotDependOnTheProcessLocale)
{
  Vst3TestHost::NumericLocale comma(Vst3TestHost::kCommaLocale);
  if (!comma.Ok())
    GTEST_SKIP() << Vst3TestHost::kCommaLocale << " is not installed (Debian: locales-all)";
  String128 text{};
  ASSERT_EQ(controller()->getParamStringByValue(2, controller()->plainParamToNormalized(2, -12.34), text), kResultOk);
  EXPECT_EQ(Narrow(text), "-12.3");
  ASSERT_EQ(controller()->getParamStringByValue(0, 0.5, text), kResultOk);
  // 25.75 is exact in binary, so this text also pins the rounding of a tie to one decimal.
  EXPECT_EQ(Narrow(text), "25.8");

  std::u16string typed = Wide("12.5");
  ParamValue normalized = -1;
  ASSERT_EQ(controller()->getParamValueByString(0, typed.data(), normalized), kResultOk);
  EXPECT_DOUBLE_EQ(controller()->normalizedParamToPlain(0, normalized), 12.5);
  typed = Wide("-30.5");
  ASSERT_EQ(controller()->getParamValueByString(2, typed.data(), normalized), kResultOk);
  EXPECT_DOUBLE_EQ(controller()->normalizedParamToPlain(2, normalized), -30.5);
  // A comma ends the number, as in the C locale.
  typed = Wide("12,5");
  // Text after a leading number does not make the conversion fail, unlike "not a number", which
  // has no number to begin with.
  ASSERT_EQ(controller()->getParamValueByString(0, typed.data(), normalized), kResultOk);
  EXPECT_DOUBLE_EQ(controller()->normalizedParamToPlain(0, normalized), 12.0);
}

TEST_F(Parameters, DirectSettingOnlyStoresKnownIds)
{
  EXPECT_EQ(controller()->setParamNormalized(3, 0.25), kResultOk);
  EXPECT_DOUBLE_EQ(controller()->getParamNormalized(3), 0.25);
  // IDs 0 to 5 are the continuous parameters, so 6 is unknown: the write is refused and reading it
  // gives 0.0.
  EXPECT_EQ(controller()->setParamNormalized(6, 0.25), kResultFalse);
  EXPECT_EQ(controller()->getParamNormalized(6), 0.0);
  EXPECT_EQ(controller()->getParamNormalized(kBypassId), 0.0);
  // NaN never enters a parameter.
  controller()->setParamNormalized(3, std::nan(""));
  // Range comparisons alone would not stop NaN, since it compares false with both bounds; the
  // earlier 0.25 has to survive.
  EXPECT_DOUBLE_EQ(controller()->getParamNormalized(3), 0.25);
}

TEST_F(Parameters, NormalisedValuesOutsideZeroToOneAreClampedBeforeTheShape)
{
  // Squared, -1 would give the maximum.
  ASSERT_EQ(Automate(3, -1.0), kResultOk);
  EXPECT_EQ(controller()->getParamNormalized(3), 0.0);
  // The state holds plain values, so a clamped 0 appears as the parameter's minimum, here 1.
  EXPECT_EQ(StateValue(SaveState(), 3), 1.);
  ASSERT_EQ(controller()->setParamNormalized(2, -1.0), kResultOk);
  EXPECT_EQ(StateValue(SaveState(), 2), -40.);
  ASSERT_EQ(Automate(5, 7.0), kResultOk);
  EXPECT_EQ(StateValue(SaveState(), 5), 40.);
  // Squaring -0.5 without the clamp would give 25.75 instead of the minimum.
  EXPECT_EQ(controller()->normalizedParamToPlain(0, -0.5), 1.);
  String128 text{};
  ASSERT_EQ(controller()->getParamStringByValue(4, -1.0, text), kResultOk);
  EXPECT_EQ(Narrow(text), "-4.0");
}

TEST_F(Parameters, BypassThresholdIsStrictlyAboveOneHalf)
{
  ASSERT_EQ(Automate(kBypassId, 0.5), kResultOk);
  EXPECT_EQ(controller()->getParamNormalized(kBypassId), 0.0);
  ASSERT_EQ(Automate(kBypassId, 0.51), kResultOk);
  EXPECT_EQ(controller()->getParamNormalized(kBypassId), 1.0);
  ASSERT_EQ(Automate(kBypassId, 0.0), kResultOk);
  EXPECT_EQ(controller()->getParamNormalized(kBypassId), 0.0);
}

TEST_F(Parameters, PresetChangeRestoresTheDefaults)
{
  // Both parameters are moved off their defaults first; otherwise the restore would have nothing
  // to show.
  ASSERT_EQ(Automate(0, 1.0), kResultOk);
  ASSERT_EQ(Automate(5, 0.5), kResultOk);
  EXPECT_EQ(controller()->getParamNormalized(0), 1.0);
  // 1.0 names a preset that does not exist: nothing changes.
  ASSERT_EQ(Automate(kPresetId, 1.0), kResultOk);
  EXPECT_EQ(controller()->getParamNormalized(0), 1.0);
  ASSERT_EQ(Automate(kPresetId, 0.99), kResultOk);
  // The default is 10 in plain terms: 9 / 99 = 1 / 11, and its square root is 0.3015...
  EXPECT_EQ(controller()->getParamNormalized(0), 0.30151134457776363);
  EXPECT_EQ(controller()->getParamNormalized(5), 0.0);
}
} // namespace PluginTest
