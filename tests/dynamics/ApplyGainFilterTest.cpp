/*
 * Checks that ApplyGainFilter multiplies its inputs in pairs, two input ports for each output.
 * FilterHarness feeds the blocks and returns the outputs; the tests also look at the sample kept
 * in front of the output, which carries over from pass to pass on the same filter.
 */
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/dynamics/ApplyGainFilter.h"
#include "tests/dynamics/FilterHarness.h"

namespace
{
using VeskTest::FilterHarness;

template<typename T>
class ApplyGainFilterTyped : public ::testing::Test
{
};
typedef ::testing::Types<float, double> FloatTypes;
TYPED_TEST_SUITE(ApplyGainFilterTyped, FloatTypes);

TYPED_TEST(ApplyGainFilterTyped, OutputIsTheProductOfItsPair)
{
  typedef TypeParam T;
  Vesk::ApplyGainFilter<T> filter(2);
  EXPECT_EQ(filter.get_nb_input_ports(), 4);
  EXPECT_EQ(filter.get_nb_output_ports(), 2);
  EXPECT_EQ(filter.get_output_delay(), 1);
  EXPECT_EQ(filter.get_input_delay(), 0);
  FilterHarness<T> harness(filter);
  const T inf = std::numeric_limits<T>::infinity();
  const T nan = std::numeric_limits<T>::quiet_NaN();
  // Inputs 0 and 1 make output 0, inputs 2 and 3 make output 1. Infinity times 0 gives NaN, and
  // NaN times 1 stays NaN.
  const std::vector<std::vector<T>> out = harness.run(
      {{T(0.5), 2, inf, nan, 3}, {T(-0.25), 3, 0, 1, T(1.5)}, {1, -4, T(0.125), 7, 0}, {5, T(0.5), 8, -1, -2}});
  EXPECT_EQ(out[0][0], T(-0.125));
  EXPECT_EQ(out[0][1], T(6));
  EXPECT_TRUE(std::isnan(out[0][2]));
  EXPECT_TRUE(std::isnan(out[0][3]));
  EXPECT_EQ(out[0][4], T(4.5));
  EXPECT_EQ(out[1], (std::vector<T>{5, -2, 1, -7, T(-0.0)}));
  // The sign needs its own check, because -0.0 compares equal to 0.0 in the vector comparison
  // above.
  EXPECT_TRUE(std::signbit(out[1][4]));
}

TYPED_TEST(ApplyGainFilterTyped, BlocksAreIndependentOfTheKeptHistory)
{
  typedef TypeParam T;
  Vesk::ApplyGainFilter<T> filter(1);
  FilterHarness<T> harness(filter);
  EXPECT_EQ(harness.run({{1, 2, 3}, {4, 5, 6}})[0], (std::vector<T>{4, 10, 18}));
  EXPECT_EQ(filter.get_output_array(0)[-1], T(0));
  // During the next block the last product of this one sits before sample 0, for in-place
  // consumers; the products ignore it.
  EXPECT_EQ(harness.run({{2, 2, 2}, {T(0.5), 1, 3}})[0], (std::vector<T>{1, 2, 6}));
  // 18 ended the first block, yet the first product of the second is 2 * 0.5 = 1.
  EXPECT_EQ(filter.get_output_array(0)[-1], T(18));
  EXPECT_EQ(harness.run({{-1}, {3}})[0], (std::vector<T>{-3}));
  EXPECT_EQ(filter.get_output_array(0)[-1], T(6));
}

TEST(ApplyGainFilter, ZeroChannelsHaveNoPorts)
{
  Vesk::ApplyGainFilter<double> filter(0);
  EXPECT_EQ(filter.get_nb_input_ports(), 0);
  EXPECT_EQ(filter.get_nb_output_ports(), 0);
  filter.set_input_sampling_rate(44100);
  EXPECT_NO_THROW(filter.process(16));
}
} // namespace
