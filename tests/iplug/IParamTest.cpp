/*
 * Checks how IParam maps, stores and prints values. A normalized n becomes min + (max - min) *
 * n^shape, with n first limited to 0 to 1; reading inverts this, while Set stores real values
 * unlimited. Texts take their decimal places from the step and must match printf in the C locale
 * byte for byte. The fixture defines five parameters anew for each test from a shared table, and
 * the final test reads one parameter while another thread writes it.
 */
#include "platform/iplug/IParam.h"

#include "tests/host/NumericLocale.h"
#include "tests/support/CompressorParameterTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <thread>

namespace
{
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A parameter defined from row `i` of the compressor table, with shape 2.
struct Compressor : ::testing::Test
{
  // The definition passes shape 1, so the shape of 2 has to be set after it.
  void Define(IParam& p, int i)
  {
    const CompressorParameterTable::Parameter& r = CompressorParameterTable::kParameters[i];
    p.DefineDoubleParameter(r.name, r.label, "", r.defaultValue, r.minValue, r.maxValue, r.step, 1.0);
    p.SetParameterShape(2.0);
  }
  IParam attack, threshold, slope, softness, makeup;
  void SetUp() override
  {
    Define(attack, 0);
    Define(threshold, 2);
    Define(slope, 3);
    Define(softness, 4);
    Define(makeup, 5);
  }
};

// Returns the host's text for a real value, or for a normalized one that is mapped through the
// shape first.
std::string Text(const IParam& p, double value, bool normalized = false)
{
  char out[IParam::kMaxDisplayLength];
  p.FormatParameterForHost(value, normalized, out, sizeof out);
  return out;
}
} // namespace

TEST(IParamDefineTest, CopiesTextsAndStartsAtTheDefault)
{
  IParam p;
  EXPECT_EQ(p.Type(), IParam::kTypeNone);
  p.DefineDoubleParameter("Attack", "ms", "Dynamics", 10, 1, 100, 0.1);
  EXPECT_EQ(p.Type(), IParam::kTypeDouble);
  EXPECT_STREQ(p.Name(), "Attack");
  EXPECT_STREQ(p.Label(), "ms");
  EXPECT_STREQ(p.Group(), "Dynamics");
  EXPECT_EQ(p.Value(), 10.0);
  EXPECT_EQ(p.Default(), 10.0);
  EXPECT_EQ(p.Min(), 1.0);
  EXPECT_EQ(p.Max(), 100.0);
  EXPECT_EQ(p.Step(), 0.1);
  EXPECT_EQ(p.Shape(), 1.0);
}

TEST(IParamDefineTest, MaximumIsAtLeastMinimumPlusStep)
{
  IParam p;
  p.DefineDoubleParameter("x", "", "", 0, 0, 0.5, 1);
  // 0 + 1 exceeds the given maximum of 0.5 and replaces it; in the second definition 1 + 1 is
  // below 100, so 100 stays.
  EXPECT_EQ(p.Max(), 1.0);
  p.DefineDoubleParameter("x", "", "", 1, 1, 100, 1);
  EXPECT_EQ(p.Max(), 100.0);
}

TEST(IParamDefineTest, ShapeZeroIsIgnored)
{
  IParam p;
  p.DefineDoubleParameter("x", "", "", 0, 0, 1, 0.1, 3.0);
  EXPECT_EQ(p.Shape(), 3.0);
  p.SetParameterShape(0.0);
  EXPECT_EQ(p.Shape(), 3.0);
  // A new definition with shape 0 keeps even the shape of the previous definition, rather than
  // going back to 1.
  p.DefineDoubleParameter("x", "", "", 0, 0, 1, 0.1, 0.0);
  EXPECT_EQ(p.Shape(), 3.0);
  p.SetParameterShape(2.0);
  EXPECT_EQ(p.Shape(), 2.0);
}

struct PrecisionCase
{
  double step;
  int precision;
};

// Names the case in test listings and failure messages.
void PrintTo(const PrecisionCase& c, std::ostream* os)
{
  *os << "step " << c.step << ": " << c.precision << " places";
}

class IParamPrecisionTest : public ::testing::TestWithParam<PrecisionCase>
{
};

// Counts how often the step must be multiplied by ten to become whole: 0.25 gives 2.5, then 25, so
// 2 places. Steps such as 1/3 never get there and stop at 6.
TEST_P(IParamPrecisionTest, DecimalPlacesThatMakeTheStepWhole)
{
  IParam p;
  p.DefineDoubleParameter("x", "", "", 0, 0, 1000, GetParam().step);
  EXPECT_EQ(p.DisplayPrecision(), GetParam().precision);
}

INSTANTIATE_TEST_SUITE_P(Steps, IParamPrecisionTest,
                         ::testing::Values(PrecisionCase{1, 0}, PrecisionCase{10, 0}, PrecisionCase{0.1, 1},
                                           PrecisionCase{0.5, 1}, PrecisionCase{0.25, 2}, PrecisionCase{0.001, 3},
                                           PrecisionCase{1e-9, 6}, PrecisionCase{1.0 / 3.0, 6}));

// Half squared is a quarter of the range: 1 + 99 * 0.25 = 25.75 for attack and -40 + 40 * 0.25 =
// -30 for threshold.
TEST_F(Compressor, NormalisedHalfFollowsTheSquare)
{
  attack.SetNormalizedValue(0.5);
  EXPECT_DOUBLE_EQ(attack.Value(), 25.75);
  threshold.SetNormalizedValue(0.5);
  EXPECT_DOUBLE_EQ(threshold.Value(), -30.0);
}

// The inverse takes the square root: attack's default of 10 gives sqrt(9 / 99), about 0.3015, and
// softness sqrt(2 / 4). Threshold's default is its maximum, hence 1.
TEST_F(Compressor, DefaultsAnnouncedNormalised)
{
  EXPECT_DOUBLE_EQ(attack.DefaultNormalized(), 0.30151134457776363);
  EXPECT_DOUBLE_EQ(threshold.DefaultNormalized(), 1.0);
  EXPECT_DOUBLE_EQ(slope.DefaultNormalized(), 0.10050378152592121);
  EXPECT_DOUBLE_EQ(softness.DefaultNormalized(), 0.7071067811865476);
  EXPECT_EQ(makeup.DefaultNormalized(), 0.0);
  EXPECT_DOUBLE_EQ(attack.GetNormalizedValue(), 0.30151134457776363);
}

// Goes once through the stored value and once through the conversions alone. The tolerance covers
// the rounding of the square and the root.
TEST_F(Compressor, NormalisedRoundTrip)
{
  for (double n : {0.0, 1e-6, 0.1, 0.3, 0.5, 0.77, 0.999, 1.0})
  {
    slope.SetNormalizedValue(n);
    EXPECT_NEAR(slope.GetNormalizedValue(), n, 1e-12) << n;
    EXPECT_NEAR(slope.ToNormalized(slope.FromNormalized(n)), n, 1e-12) << n;
  }
}

TEST_F(Compressor, NormalisedValuesOutsideZeroToOneAreClampedBeforeTheShape)
{
  struct Case
  {
    double n;
    double value;
  };
  // Squaring a negative n would land above the minimum (-1 at the maximum).
  const Case cases[] = {{1.5, 100.0}, {kInf, 100.0}, {1.0 + 1e-15, 100.0}, {-0.5, 1.0},
                        {-1.0, 1.0},  {-kInf, 1.0},  {-1e-300, 1.0},       {-0.0, 1.0}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.n);
    // Starts away from both ends, so a call that was merely ignored would be noticed.
    attack.Set(42.0);
    attack.SetNormalizedValue(c.n);
    EXPECT_EQ(attack.Value(), c.value);
    EXPECT_EQ(attack.FromNormalized(c.n), c.value);
  }
}

// Without the square a negative n would land below the minimum instead of above it, so the limit
// is checked for this shape too.
TEST(IParamNormaliseTest, LinearShapeClampsBelowToo)
{
  IParam p;
  p.DefineDoubleParameter("x", "", "", 0, 0, 10, 0.1);
  p.SetNormalizedValue(-0.5);
  EXPECT_EQ(p.Value(), 0.0);
  p.SetNormalizedValue(-kInf);
  EXPECT_EQ(p.Value(), 0.0);
  p.SetNormalizedValue(0.25);
  EXPECT_EQ(p.Value(), 2.5);
}

TEST_F(Compressor, NanKeepsTheCurrentValue)
{
  attack.Set(42.0);
  attack.SetNormalizedValue(kNaN);
  EXPECT_EQ(attack.Value(), 42.0);
}

// Set does not limit what it stores; only the normalized reading does, which is why Value() still
// answers -3.
TEST_F(Compressor, ReadingClampsBeforeNormalising)
{
  attack.Set(500.0);
  EXPECT_EQ(attack.GetNormalizedValue(), 1.0);
  attack.Set(-3.0);
  EXPECT_EQ(attack.GetNormalizedValue(), 0.0);
  EXPECT_EQ(attack.Value(), -3.0);
}

struct TextCase
{
  int row;
  double value;
  const char* text;
};

// Names the case in test listings and failure messages.
void PrintTo(const TextCase& c, std::ostream* os)
{
  *os << "row " << c.row << ", " << c.value << ": \"" << c.text << "\"";
}

class IParamTextTest : public ::testing::TestWithParam<TextCase>
{
};

// The values are real ones, so the shape must have no effect on the texts.
TEST_P(IParamTextTest, FormatsRealValues)
{
  const CompressorParameterTable::Parameter& r = CompressorParameterTable::kParameters[GetParam().row];
  IParam p;
  p.DefineDoubleParameter(r.name, r.label, "", r.defaultValue, r.minValue, r.maxValue, r.step);
  p.SetParameterShape(2.0);
  EXPECT_EQ(Text(p, GetParam().value), GetParam().text);
}

// Row 3 has a step of 1 and prints as an integer: the fraction is cut toward zero, so -2.9 gives
// -2, values beyond 32 bits stop at the limits, and NaN prints as 0.
INSTANTIATE_TEST_SUITE_P(Compressor, IParamTextTest,
                         ::testing::Values(TextCase{0, 10.0, "10.0"}, TextCase{2, -12.34, "-12.3"},
                                           TextCase{3, 2.9, "2"}, TextCase{3, -2.9, "-2"}, TextCase{4, -2.0, "-2.0"},
                                           TextCase{3, 1e12, "2147483647"}, TextCase{3, -1e12, "-2147483648"},
                                           TextCase{3, kNaN, "0"}));

TEST_F(Compressor, FormatsNormalisedThroughTheShape)
{
  // The mapped value is exactly 25.75, a tie that rounds to the even digit 8.
  EXPECT_EQ(Text(attack, 0.5, true), "25.8");
  EXPECT_EQ(Text(threshold, 0.5, true), "-30.0");
  EXPECT_EQ(Text(slope, 1.0, true), "100");
}

// Four bytes hold three characters and the terminator. With size 0 not even a terminator may be
// written, so the first character of the previous text remains.
TEST_F(Compressor, FormatStaysInsideTheBuffer)
{
  char out[4] = {'x', 'x', 'x', 'x'};
  threshold.FormatParameterForHost(-12.34, false, out, sizeof out);
  EXPECT_STREQ(out, "-12");
  attack.FormatParameterForHost(10.0, false, out, 0);
  EXPECT_EQ(out[0], '-');
}

// The texts must be today's "%.*f" and "%d" in the C locale, to the byte,
// also where a value has no short text or the buffer is short.
TEST(IParamTextFormatTest, SameBytesAsTheCLocalesPrintf)
{
  const double values[] = {0.0,  -0.0,  0.05,     0.25,     0.35,  -12.34,  2.5,  1e-7,  -1e-7, 99.95,
                           1e15, 1e300, -1.7e308, 123456.5, 0.125, 1.0 / 3, kInf, -kInf, kNaN,  -kNaN};
  // These steps give each precision from 0 to 6, so both the integer and the decimal format are
  // reached.
  const double steps[] = {1.0, 0.1, 0.01, 0.001, 1e-4, 1e-5, 1e-6};
  const size_t sizes[] = {1, 2, 3, 5, 8, IParam::kMaxDisplayLength};
  for (double step : steps)
  {
    IParam p;
    p.DefineDoubleParameter("x", "", "", 0, -1e308, 1e308, step);
    for (double v : values)
      for (size_t size : sizes)
      {
        SCOPED_TRACE(testing::Message() << "precision " << p.DisplayPrecision() << ", value " << v << ", size "
                                        << size);
        // The reference gets the same size, so it is cut at the same character. For integers NaN
        // and values beyond int are sorted out before the cast, which would be undefined for them.
        char expected[IParam::kMaxDisplayLength];
        if (p.DisplayPrecision() > 0)
          std::snprintf(expected, size, "%.*f", p.DisplayPrecision(), v);
        else
          std::snprintf(expected, size, "%d",
                        std::isnan(v)        ? 0
                        : v >= 2147483647.0  ? 2147483647
                        : v <= -2147483648.0 ? -2147483647 - 1
                                             : static_cast<int>(v));
        char text[IParam::kMaxDisplayLength];
        std::fill(std::begin(text), std::end(text), 'x');
        p.FormatParameterForHost(v, false, text, size);
        EXPECT_STREQ(text, expected);
      }
  }
}

TEST_F(Compressor, TextsUseAPointWhateverTheProcessLocale)
{
  Vst3TestHost::NumericLocale comma(Vst3TestHost::kCommaLocale);
  if (!comma.Ok())
    GTEST_SKIP() << Vst3TestHost::kCommaLocale << " is not installed (Debian: locales-all)";
  char check[16];
  // Proves that printf really writes a comma now; otherwise the checks below would pass without
  // testing anything.
  std::snprintf(check, sizeof check, "%.1f", 12.5);
  ASSERT_STREQ(check, "12,5") << "the locale is not in effect";
  EXPECT_EQ(Text(attack, 12.5), "12.5");
  EXPECT_EQ(Text(threshold, -12.34), "-12.3");
  EXPECT_EQ(Text(threshold, 0.5, true), "-30.0");
  EXPECT_EQ(Text(slope, 2.9), "2");
}

TEST_F(Compressor, ConcurrentSetAndReadSeeOnlyStoredValues)
{
  std::atomic<bool> done{false};
  std::thread writer([&] {
    // The last round has the odd i = 19999 and writes 1.0, which fixes the final value at 100.
    for (int i = 0; i < 20000; ++i)
      attack.SetNormalizedValue((i & 1) ? 1.0 : 0.0);
    done = true;
  });
  bool onlyEnds = true;
  while (!done)
  {
    const double v = attack.Value();
    // Only the two ends and the default of 10, seen before the first write, are possible; a
    // half-written double would show as something else.
    onlyEnds = onlyEnds && (v == 1.0 || v == 100.0 || v == 10.0);
  }
  // Joining first makes the final read certain to see the writer's last value.
  writer.join();
  EXPECT_TRUE(onlyEnds);
  EXPECT_EQ(attack.Value(), 100.0);
}
