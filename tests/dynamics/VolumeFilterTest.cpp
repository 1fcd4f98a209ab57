/*
 * Checks how VolumeFilter scales samples by a linear or decibel volume, for three integer and two
 * floating types. A test builds a filter with a channel count, wraps it in a FilterHarness, sets
 * the volume before or after that, runs samples through and compares with exact values rather than
 * within a tolerance. The expectations describe a product formed in double and converted back:
 * integer types truncate, saturate and turn NaN into zero, while float and double keep the
 * converted product. Typed suites repeat the common cases per type, and plain tests hold the
 * numbers specific to one type.
 */
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/dynamics/VolumeFilter.h"
#include "tests/dynamics/FilterHarness.h"

namespace
{
using VeskTest::bits;
using VeskTest::FilterHarness;

// Carries no state; it exists so that each TYPED_TEST on it is instantiated once per type in
// SampleTypes.
template<typename T>
class VolumeFilterTyped : public ::testing::Test
{
};
typedef ::testing::Types<short, int, long long, float, double> SampleTypes;
TYPED_TEST_SUITE(VolumeFilterTyped, SampleTypes);

TYPED_TEST(VolumeFilterTyped, NewFilterPassesSamplesThrough)
{
  typedef TypeParam T;
  Vesk::VolumeFilter<T> filter(2);
  EXPECT_EQ(filter.get_nb_input_ports(), 2);
  EXPECT_EQ(filter.get_nb_output_ports(), 2);
  EXPECT_EQ(filter.get_output_delay(), 0);
  FilterHarness<T> harness(filter);
  // lowest() and not min(): for float and double, min() is the smallest positive normal value, not
  // the most negative one.
  const T low = std::numeric_limits<T>::lowest();
  // long long's largest value does not survive the trip through double; 2^52 does.
  const T high = std::is_same<T, long long>::value ? static_cast<T>(4503599627370496LL) : std::numeric_limits<T>::max();
  // The two channels hold different data, so swapped or mixed channels would fail as well as a
  // changed sample.
  const std::vector<std::vector<T>> in = {{0, 1, static_cast<T>(-3), low, high}, {static_cast<T>(-7), 100, 2, 5, 0}};
  EXPECT_EQ(harness.run(in), in);
}

TYPED_TEST(VolumeFilterTyped, NegativeVolumeInvertsPolarityAndZeroSilences)
{
  typedef TypeParam T;
  Vesk::VolumeFilter<T> filter(1);
  FilterHarness<T> harness(filter);
  filter.set_volume(-1.0);
  EXPECT_EQ(harness.run1({0, 1, static_cast<T>(-3), 100}),
            (std::vector<T>{0, static_cast<T>(-1), 3, static_cast<T>(-100)}));
  // The volume changes on a filter that has already run, so the next run must pick up the new
  // value.
  filter.set_volume(0.0);
  EXPECT_EQ(harness.run1({0, 1, static_cast<T>(-3), 100}), (std::vector<T>{0, 0, 0, 0}));
}

// Even unity volume goes through double, which has 53 significant bits. 2^53 + 1 lies halfway
// between two doubles and rounds to the even one, 2^53. Near 2^60 neighbouring doubles are 256
// apart, so the added 3 is lost.
TEST(VolumeFilter, LongLongBeyondTwoToThe53RoundsToDouble)
{
  Vesk::VolumeFilter<long long> filter(1);
  FilterHarness<long long> harness(filter);
  const long long big = (1LL << 53) + 1;
  EXPECT_EQ(harness.run1({big})[0], 1LL << 53);
  EXPECT_EQ(harness.run1({-big})[0], -(1LL << 53));
  EXPECT_EQ(harness.run1({(1LL << 60) + 3})[0], 1LL << 60);
}

// The factor is 10^(dB / 20): 20 dB gives 10, -20 dB gives 0.1 and minus infinity gives exactly 0.
// A sample of 1.0 makes the output equal to the factor itself, so the conversion is compared
// without further rounding.
TEST(VolumeFilter, VolumeInDecibelsOfAmplitude)
{
  struct Case
  {
    double db, volume;
  };
  Vesk::VolumeFilter<double> filter(1);
  FilterHarness<double> harness(filter);
  for (Case c : {Case{0.0, 1.0}, Case{20.0, 10.0}, Case{-20.0, 0.1}, Case{40.0, 100.0},
                 Case{-std::numeric_limits<double>::infinity(), 0.0},
                 Case{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()},
                 Case{6.0, std::pow(10.0, 6.0 / 20.0)}})
  {
    filter.set_volume_db(c.db);
    EXPECT_EQ(harness.run1({1.0})[0], c.volume) << c.db;
  }
  filter.set_volume_db(std::numeric_limits<double>::quiet_NaN());
  EXPECT_TRUE(std::isnan(harness.run1({1.0})[0]));
}

TEST(VolumeFilter, IntegerTypesTruncateTowardZero)
{
  Vesk::VolumeFilter<short> half(1);
  half.set_volume(0.5);
  FilterHarness<short> short_harness(half);
  EXPECT_EQ(short_harness.run1({3, -3, 32767, -32768}), (std::vector<short>{1, -1, 16383, -16384}));

  Vesk::VolumeFilter<int> three_quarters(1);
  three_quarters.set_volume(0.75);
  FilterHarness<int> int_harness(three_quarters);
  EXPECT_EQ(int_harness.run1({7, -7, 1}), (std::vector<int>{5, -5, 0}));

  Vesk::VolumeFilter<long long> tenth(1);
  tenth.set_volume_db(-20.0);
  FilterHarness<long long> long_harness(tenth);
  EXPECT_EQ(long_harness.run1({99, -99, 1000}), (std::vector<long long>{9, -9, 100}));
}

/// One sample through an integer volume filter and what it must give.
template<typename T>
struct SaturationCase
{
  double volume;
  T sample;
  T expected;
};

// Builds a new filter and harness for each case, so no result can depend on the case before it.
// The message names the volume and sample, since a failure inside the loop would otherwise not
// tell which case it was.
template<typename T>
void expect_saturation(const std::vector<SaturationCase<T>>& cases)
{
  for (const SaturationCase<T>& c : cases)
  {
    Vesk::VolumeFilter<T> filter(1);
    filter.set_volume(c.volume);
    FilterHarness<T> harness(filter);
    EXPECT_EQ(harness.run1({c.sample})[0], c.expected) << "volume " << c.volume << " sample " << c.sample;
  }
}

TEST(VolumeFilter, IntegerProductsBeyondTheTypeSaturateAndNanGivesZero)
{
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  typedef std::numeric_limits<short> S;
  // The cases sit on both sides of the limits. 1.5 * 21845 = 32767.5 truncates to 32767 and still
  // fits, while 1.5 * 21846 = 32769 has to saturate. With 1 + 2^-16, -32768 becomes -32768.5,
  // which truncates back to the minimum. Infinity times 0 is NaN, hence 0.
  expect_saturation<short>({{2.0, 30000, S::max()},
                            {2.0, -30000, S::min()},
                            {-2.0, 30000, S::min()},
                            {1.0, S::max(), S::max()},
                            {1.0, S::min(), S::min()},
                            {-1.0, S::min(), S::max()},
                            {1.00001, S::max(), S::max()},
                            {1.0000152587890625, S::min(), S::min()},
                            {inf, 1, S::max()},
                            {-inf, 1, S::min()},
                            {inf, 0, 0},
                            {nan, 5, 0},
                            {nan, 0, 0},
                            {1.5, 21845, 32767},
                            {1.5, 21846, S::max()}});
  typedef std::numeric_limits<int> I;
  expect_saturation<int>({{2.0, I::max(), I::max()},
                          {2.0, I::min(), I::min()},
                          {-1.0, I::min(), I::max()},
                          {1.0, I::max(), I::max()},
                          {1.0, I::min(), I::min()},
                          {inf, 1, I::max()},
                          {-inf, 1, I::min()},
                          {nan, 1, 0},
                          {0.5, I::min(), -1073741824},
                          {1e10, -1, I::min()}});
  typedef std::numeric_limits<long long> L;
  // long long's extremes round to ±2^63 in double: the largest one comes back at unity volume.
  expect_saturation<long long>({{1.0, L::max(), L::max()},
                                {1.0, L::min(), L::min()},
                                {-1.0, L::min(), L::max()},
                                {2.0, L::max() / 2, L::max()},
                                {1.0, 9223372036854774784LL, 9223372036854774784LL},
                                {inf, 1, L::max()},
                                {-inf, 1, L::min()},
                                {nan, 7, 0},
                                {0.5, L::min(), -4611686018427387904LL}});
}

// In double, 9 * 0.1 lands next to 0.9 and rounds once to the float 0.89999998. In float, 0.1f is
// already slightly too large, and the product rounds up to the next float, about 0.90000004. The
// final inequality tells the two ways apart.
TEST(VolumeFilter, FloatProductIsFormedInDoubleAndRoundedOnce)
{
  Vesk::VolumeFilter<float> filter(1);
  filter.set_volume(0.1);
  FilterHarness<float> harness(filter);
  const float out = harness.run1({9.0f})[0];
  EXPECT_EQ(out, 0.9f);
  EXPECT_EQ(bits(out), bits(0.89999998f));
  EXPECT_NE(out, 9.0f * 0.1f);
}

template<typename T>
class VolumeFilterFloating : public ::testing::Test
{
};
typedef ::testing::Types<float, double> FloatTypes;
TYPED_TEST_SUITE(VolumeFilterFloating, FloatTypes);

// Signs are compared through bits() because 0.0 == -0.0 holds: -2 * 0 must give negative zero.
// Zero volume does not silence infinity or NaN here, as infinity * 0 is NaN.
TYPED_TEST(VolumeFilterFloating, ZeroAndNanVolumes)
{
  typedef TypeParam T;
  Vesk::VolumeFilter<T> filter(1);
  FilterHarness<T> harness(filter);
  filter.set_volume(0.0);
  const std::vector<T> zeroed =
      harness.run1({2, -2, std::numeric_limits<T>::infinity(), std::numeric_limits<T>::quiet_NaN()});
  EXPECT_EQ(bits(zeroed[0]), bits(T(0)));
  EXPECT_EQ(bits(zeroed[1]), bits(T(-0.0)));
  EXPECT_TRUE(std::isnan(zeroed[2]));
  EXPECT_TRUE(std::isnan(zeroed[3]));
  filter.set_volume(std::numeric_limits<double>::quiet_NaN());
  for (T y : harness.run1({0, 1, -1}))
  {
    EXPECT_TRUE(std::isnan(y));
  }
}

// Only the integer types saturate: float and double keep the plain product's bits, beyond
// their range and for NaN too.
TYPED_TEST(VolumeFilterFloating, ProductsOutsideTheRangeAreNotSaturated)
{
  typedef TypeParam T;
  typedef std::numeric_limits<T> Limits;
  const T samples[] = {Limits::max(), -Limits::max(), Limits::infinity(), Limits::quiet_NaN(), Limits::denorm_min(),
                       T(-0.0),       T(0.75)};
  // 1e300 pushes even the double product of large samples to infinity, and 0.5 halves the smallest
  // denormal, a tie that rounds to zero. Infinite volume with -0.0 gives NaN.
  for (double volume : {2.0, -2.0, 1e300, 0.5, 1.0, std::numeric_limits<double>::infinity()})
  {
    Vesk::VolumeFilter<T> filter(1);
    filter.set_volume(volume);
    FilterHarness<T> harness(filter);
    const std::vector<T> in(std::begin(samples), std::end(samples));
    const std::vector<T> out = harness.run1(in);
    for (std::size_t k = 0; k < in.size(); ++k)
    {
      // Same steps as the filter is held to: widen, multiply in double, then narrow once.
      // Multiplying in T would give other bits for float.
      const T expected = static_cast<T>(static_cast<double>(in[k]) * volume);
      EXPECT_TRUE(VeskTest::same_sample(out[k], expected))
          << "volume " << volume << " sample " << in[k] << ": " << out[k];
    }
  }
}

// With no ports there is nothing to connect, so the test sets the rate and calls process itself
// instead of going through a harness.
TEST(VolumeFilter, ZeroChannelsProcessNothing)
{
  Vesk::VolumeFilter<int> filter(0);
  filter.set_input_sampling_rate(44100);
  EXPECT_NO_THROW(filter.process(16));
}
} // namespace
