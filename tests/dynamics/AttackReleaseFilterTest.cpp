/*
 * Checks AttackReleaseFilter, a one-pole smoother that picks its coefficient for every sample by
 * comparing the previous output with the input. Small cases use values that can be worked out by
 * hand, while longer signals are compared with expected_smoothing, a plain version of the same
 * recursion. FilterHarness feeds the blocks, and the filter keeps its last output between runs, so
 * successive calls on one harness continue a single signal.
 */
#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/dynamics/AttackReleaseFilter.h"
#include "tests/dynamics/FilterHarness.h"

namespace
{
using VeskTest::bits;
using VeskTest::FilterHarness;

/// The smoother as defined: c = release when the previous output lies above the input, attack
/// otherwise; t = 1 − c; u = x·t; y = y·c + u.
template<typename T>
std::vector<T> expected_smoothing(const std::vector<T>& input, T attack, T release, T y = 0)
{
  std::vector<T> out;
  for (T x : input)
  {
    // Equality takes the attack branch, and so does NaN, because a comparison with NaN is false.
    const T c = y > x ? release : attack;
    const T t = static_cast<T>(1) - c;
    const T u = x * t;
    // The results are compared bit for bit, so the grouping of these steps matters: a rearranged
    // formula such as x + c * (y - x) can round differently.
    y = y * c + u;
    out.push_back(y);
  }
  return out;
}

/// A gain-like signal: steps between levels with noise, so the input crosses the output often.
template<typename T>
std::vector<T> stepping_signal(std::size_t length, unsigned seed)
{
  std::mt19937 generator(seed);
  std::uniform_real_distribution<T> noise(T(-0.05), T(0.05));
  std::uniform_real_distribution<T> level(T(0), T(1));
  std::vector<T> signal(length);
  T current = level(generator);
  for (std::size_t k = 0; k < length; ++k)
  {
    // A new level every 37 samples makes the input jump past the output in both directions, so
    // both coefficients come into use.
    if (k % 37 == 0)
    {
      current = level(generator);
    }
    signal[k] = current + noise(generator);
  }
  return signal;
}

template<typename T>
class AttackReleaseFilterTyped : public ::testing::Test
{
};
typedef ::testing::Types<float, double> FloatTypes;
TYPED_TEST_SUITE(AttackReleaseFilterTyped, FloatTypes);

TYPED_TEST(AttackReleaseFilterTyped, NewFilterHoldsItsStartValue)
{
  typedef TypeParam T;
  Vesk::AttackReleaseFilter<T> filter(1);
  EXPECT_EQ(filter.get_attack(), T(1));
  EXPECT_EQ(filter.get_release(), T(1));
  EXPECT_EQ(filter.get_output_delay(), 1);
  FilterHarness<T> harness(filter);
  // With both coefficients at 1 the input's weight 1 - c is 0, so the output stays at its start
  // value of 0.
  EXPECT_EQ(harness.run1({1, -3, 0.5, 100}), (std::vector<T>{0, 0, 0, 0}));
}

TYPED_TEST(AttackReleaseFilterTyped, WorkedValues)
{
  typedef TypeParam T;
  Vesk::AttackReleaseFilter<T> filter(1);
  filter.set_attack(T(0.5));
  filter.set_release(T(0.25));
  FilterHarness<T> harness(filter);
  EXPECT_EQ(harness.run1({1, 1, 0, 0}), (std::vector<T>{T(0.5), T(0.75), T(0.1875), T(0.046875)}));
}

TYPED_TEST(AttackReleaseFilterTyped, AttackOfOneOnlyFollowsFalls)
{
  typedef TypeParam T;
  Vesk::AttackReleaseFilter<T> filter(1);
  filter.set_release(T(0.5));
  FilterHarness<T> harness(filter);
  EXPECT_EQ(harness.run1({-1, 1, 1}), (std::vector<T>{T(-0.5), T(-0.5), T(-0.5)}));
}

TYPED_TEST(AttackReleaseFilterTyped, ReleaseOfOneNeverFalls)
{
  typedef TypeParam T;
  Vesk::AttackReleaseFilter<T> filter(1);
  filter.set_attack(T(0.5));
  FilterHarness<T> harness(filter);
  EXPECT_EQ(harness.run1({1, 0, -5, 2}), (std::vector<T>{T(0.5), T(0.5), T(0.5), T(1.25)}));
}

TYPED_TEST(AttackReleaseFilterTyped, FirstSampleChoosesBySignAgainstZero)
{
  typedef TypeParam T;
  for (T x : {T(0.5), T(0), T(-0.5)})
  {
    Vesk::AttackReleaseFilter<T> filter(1);
    filter.set_attack(T(0.75));
    filter.set_release(T(0.25));
    FilterHarness<T> harness(filter);
    const T expected = x * (1 - (x >= 0 ? T(0.75) : T(0.25)));
    EXPECT_EQ(harness.run1({x})[0], expected) << x;
  }
}

TYPED_TEST(AttackReleaseFilterTyped, AttackAboveOneDivergesFromTheInput)
{
  typedef TypeParam T;
  Vesk::AttackReleaseFilter<T> filter(1);
  filter.set_attack(T(2));
  FilterHarness<T> harness(filter);
  EXPECT_EQ(harness.run1({1, 1, 1, 1}), (std::vector<T>{-1, -3, -7, -15}));
}

TYPED_TEST(AttackReleaseFilterTyped, NanInputMakesEveryLaterOutputNan)
{
  typedef TypeParam T;
  Vesk::AttackReleaseFilter<T> filter(1);
  filter.set_attack(T(0.5));
  filter.set_release(T(0.25));
  FilterHarness<T> harness(filter);
  const std::vector<T> out = harness.run1({1, std::numeric_limits<T>::quiet_NaN(), 0, 1});
  EXPECT_EQ(out[0], T(0.5));
  for (std::size_t k = 1; k < out.size(); ++k)
  {
    EXPECT_TRUE(std::isnan(out[k])) << k;
  }
  for (T y : harness.run1({0, -1}))
  {
    EXPECT_TRUE(std::isnan(y));
  }
}

TYPED_TEST(AttackReleaseFilterTyped, MatchesTheDefinitionSampleForSample)
{
  typedef TypeParam T;
  const std::vector<T> input = stepping_signal<T>(3000, 11);
  struct Coefficients
  {
    T attack, release;
  };
  for (Coefficients c : {Coefficients{T(0.9977349953069204), T(0.9775794252591526)}, Coefficients{T(0.3), T(0.8)},
                         Coefficients{T(1.5), T(0.1)}})
  {
    Vesk::AttackReleaseFilter<T> filter(1);
    filter.set_attack(c.attack);
    filter.set_release(c.release);
    FilterHarness<T> harness(filter);
    const std::vector<T> out = harness.run1(input);
    const std::vector<T> expected = expected_smoothing(input, c.attack, c.release);
    for (std::size_t k = 0; k < input.size(); ++k)
    {
      ASSERT_EQ(bits(out[k]), bits(expected[k])) << "attack " << c.attack << " sample " << k;
    }
  }
}

TYPED_TEST(AttackReleaseFilterTyped, SettersRejectNonPositiveValues)
{
  typedef TypeParam T;
  Vesk::AttackReleaseFilter<T> filter(1);
  filter.set_attack(T(0.5));
  filter.set_release(T(0.25));
  for (T bad : {T(0), T(-0.0), T(-1), -std::numeric_limits<T>::infinity()})
  {
    try
    {
      filter.set_attack(bad);
      ADD_FAILURE() << "attack accepted " << bad;
    }
    catch (const std::out_of_range& e)
    {
      EXPECT_STREQ(e.what(), "Attack factor must be strictly positive value");
    }
    try
    {
      filter.set_release(bad);
      ADD_FAILURE() << "release accepted " << bad;
    }
    catch (const std::out_of_range& e)
    {
      EXPECT_STREQ(e.what(), "Release factor must be strictly positive value");
    }
    EXPECT_EQ(filter.get_attack(), T(0.5));
    EXPECT_EQ(filter.get_release(), T(0.25));
  }
  filter.set_attack(std::numeric_limits<T>::infinity());
  EXPECT_EQ(filter.get_attack(), std::numeric_limits<T>::infinity());
  filter.set_release(std::numeric_limits<T>::denorm_min());
  EXPECT_EQ(filter.get_release(), std::numeric_limits<T>::denorm_min());
  filter.set_attack(std::numeric_limits<T>::quiet_NaN());
  filter.set_release(std::numeric_limits<T>::quiet_NaN());
  EXPECT_TRUE(std::isnan(filter.get_attack()));
  EXPECT_TRUE(std::isnan(filter.get_release()));
}

TEST(AttackReleaseFilter, InputEqualToThePreviousOutputUsesAttack)
{
  // With y = x = 1/3 the two coefficients round differently: 0.45 gives 0.33333333333333337,
  // 0.1 gives 1/3 back.
  const double third = 1.0 / 3.0;
  ASSERT_NE(third * 0.45 + third * (1 - 0.45), third * 0.1 + third * (1 - 0.1));
  Vesk::AttackReleaseFilter<double> filter(1);
  filter.set_attack(0.5);
  FilterHarness<double> harness(filter);
  ASSERT_EQ(harness.run1({2 * third})[0], third);
  filter.set_attack(0.45);
  filter.set_release(0.1);
  EXPECT_EQ(harness.run1({third})[0], third * 0.45 + third * (1 - 0.45));
}

TEST(AttackReleaseFilter, CoefficientsChangedBetweenBlocksApplyFromTheNextSample)
{
  Vesk::AttackReleaseFilter<double> filter(1);
  filter.set_attack(0.5);
  FilterHarness<double> harness(filter);
  EXPECT_EQ(harness.run1({1, 1}), (std::vector<double>{0.5, 0.75}));
  filter.set_attack(0.75);
  EXPECT_EQ(harness.run1({1}), std::vector<double>{0.75 * 0.75 + 0.25});
}

TEST(AttackReleaseFilter, BlocksOfAnyLengthContinueTheRecursion)
{
  const std::vector<double> input = stepping_signal<double>(6000, 12);
  const std::vector<double> expected = expected_smoothing(input, 0.9, 0.6);
  for (const std::vector<std::size_t>& lengths :
       std::vector<std::vector<std::size_t>>{{1}, {64}, {2049, 127, 3, 0, 1024}, {1, 2, 3, 7, 64, 127, 1024, 2049}})
  {
    Vesk::AttackReleaseFilter<double> filter(1);
    filter.set_attack(0.9);
    filter.set_release(0.6);
    FilterHarness<double> harness(filter);
    std::vector<double> out;
    std::size_t position = 0;
    for (std::size_t b = 0; position < input.size(); ++b)
    {
      const std::size_t length = std::min(lengths[b % lengths.size()], input.size() - position);
      const std::vector<double> block =
          harness.run1(std::vector<double>(input.begin() + position, input.begin() + position + length));
      out.insert(out.end(), block.begin(), block.end());
      position += length;
    }
    ASSERT_EQ(out.size(), expected.size());
    for (std::size_t k = 0; k < out.size(); ++k)
    {
      ASSERT_EQ(bits(out[k]), bits(expected[k])) << k;
    }
  }
}

TEST(AttackReleaseFilter, ChannelsKeepTheirOwnState)
{
  Vesk::AttackReleaseFilter<double> filter(2);
  filter.set_attack(0.5);
  filter.set_release(0.25);
  FilterHarness<double> harness(filter);
  const std::vector<std::vector<double>> out = harness.run({{1, 1, 0, 0}, {-1, -1, 2, 2}});
  EXPECT_EQ(out[0], expected_smoothing<double>({1, 1, 0, 0}, 0.5, 0.25));
  EXPECT_EQ(out[1], expected_smoothing<double>({-1, -1, 2, 2}, 0.5, 0.25));
}
} // namespace
