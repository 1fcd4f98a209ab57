/*
 * Checks the power detector bit for bit against a plain recursion kept in expected_power, for
 * float and double. Most tests build a filter, set its memory, run blocks through a harness and
 * compare the result with the recursion started from the same state. The filter keeps that state
 * between blocks, so tests that run several blocks either carry the reference state along or reset
 * the filter by setting its output ports again. Non-finite samples get special care, because one
 * of them spoils all later output until such a reset.
 */
#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/dynamics/PowerFilter.h"
#include "tests/dynamics/FilterHarness.h"

namespace
{
using VeskTest::bits;
using VeskTest::FilterHarness;

// The fixed seed gives the same signal on each run, so a failing sample index can be reproduced.
template<typename T>
std::vector<T> random_signal(std::size_t length, unsigned seed, T amplitude = 1)
{
  std::mt19937 generator(seed);
  std::uniform_real_distribution<T> distribution(-amplitude, amplitude);
  std::vector<T> signal(length);
  for (T& x : signal)
  {
    x = distribution(generator);
  }
  return signal;
}

/// The detector's recursion, written out: y = y·m + ((1 − m)·x)·x.
template<typename T>
std::vector<T> expected_power(const std::vector<T>& input, T memory, T y = 0)
{
  // Each operation has its own statement because the grouping decides the rounding: ((1 - m) * x)
  // * x and (1 - m) * (x * x) can differ in the last bit. Pass the last output of the previous
  // block as y to continue a signal; the default 0 matches a new filter. With m = 0.5 and ones as
  // input, y goes 0.5, 0.75, 0.875.
  std::vector<T> out;
  for (T x : input)
  {
    T t = static_cast<T>(1) - memory;
    t = t * x;
    t = t * x;
    y = y * memory + t;
    out.push_back(y);
  }
  return out;
}

template<typename T>
class PowerFilterTyped : public ::testing::Test
{
};
typedef ::testing::Types<float, double> FloatTypes;
TYPED_TEST_SUITE(PowerFilterTyped, FloatTypes);

TYPED_TEST(PowerFilterTyped, NewFilterSquaresEachSample)
{
  typedef TypeParam T;
  Vesk::PowerFilter<T> filter(1);
  EXPECT_EQ(filter.get_memory(), T(0));
  // One sample of delay is what the recursion needs: each output is computed from the output just
  // before it.
  EXPECT_EQ(filter.get_output_delay(), 1);
  EXPECT_EQ(filter.get_nb_input_ports(), 1);
  EXPECT_EQ(filter.get_nb_output_ports(), 1);
  FilterHarness<T> harness(filter);
  // An odd length, one more than 256, leaves a remainder for a loop that works on several samples
  // at once.
  const std::vector<T> input = random_signal<T>(257, 1, T(3));
  const std::vector<T> out = harness.run1(input);
  for (std::size_t k = 0; k < input.size(); ++k)
  {
    ASSERT_EQ(bits(out[k]), bits(static_cast<T>(input[k] * input[k]))) << k;
  }
}

TYPED_TEST(PowerFilterTyped, HalfMemoryApproachesTheSquare)
{
  typedef TypeParam T;
  Vesk::PowerFilter<T> filter(1);
  filter.set_memory(T(0.5));
  FilterHarness<T> harness(filter);
  const std::vector<T> out = harness.run1({1, 1, 1, 1});
  // Exact comparison is fine since each value is a sum of powers of two: 0.5 * 0.5 + 0.5 = 0.75,
  // then 0.75 * 0.5 + 0.5 = 0.875.
  EXPECT_EQ(out, (std::vector<T>{T(0.5), T(0.75), T(0.875), T(0.9375)}));
}

TYPED_TEST(PowerFilterTyped, ProductIsGroupedAsOneMinusMemoryTimesXTimesX)
{
  typedef TypeParam T;
  const std::vector<T> input = random_signal<T>(400, 2, T(5));
  // None of these factors is exact in binary, so another grouping of the product would round
  // differently somewhere in the signal. Each factor gets a new filter, as the reference starts
  // from 0.
  for (T memory : {T(0.3), T(0.9), T(0.999)})
  {
    Vesk::PowerFilter<T> filter(1);
    filter.set_memory(memory);
    FilterHarness<T> harness(filter);
    const std::vector<T> out = harness.run1(input);
    const std::vector<T> expected = expected_power(input, memory);
    for (std::size_t k = 0; k < input.size(); ++k)
    {
      ASSERT_EQ(bits(out[k]), bits(expected[k])) << "memory " << memory << " sample " << k;
    }
  }
}

TYPED_TEST(PowerFilterTyped, ChannelsKeepTheirOwnState)
{
  typedef TypeParam T;
  Vesk::PowerFilter<T> filter(2);
  filter.set_memory(T(0.25));
  FilterHarness<T> harness(filter);
  const std::vector<T> a = random_signal<T>(50, 3);
  const std::vector<T> b = random_signal<T>(50, 4);
  const std::vector<std::vector<T>> out = harness.run({a, b});
  // Each channel must equal the recursion run on its own signal alone; state leaking from one
  // channel to the other would break one of these.
  EXPECT_EQ(out[0], expected_power(a, T(0.25)));
  EXPECT_EQ(out[1], expected_power(b, T(0.25)));
}

TYPED_TEST(PowerFilterTyped, NonFiniteInputPoisonsEveryLaterOutput)
{
  typedef TypeParam T;
  const T inf = std::numeric_limits<T>::infinity();
  const T nan = std::numeric_limits<T>::quiet_NaN();
  const T huge = std::numeric_limits<T>::max();
  // Non-finite term at the start, in the middle and at the end of a block; an overflowing square.
  const std::vector<std::vector<T>> cases = {{inf, 1, 1}, {1, 2, nan, 1, 1}, {1, 1, inf}, {1, huge, 1, 1}};
  // Memory decides what follows an infinity: with 0.5 the state stays infinite, with either zero
  // the next output is NaN.
  for (T memory : {T(0), T(-0.0), T(0.5)})
  {
    for (const std::vector<T>& input : cases)
    {
      Vesk::PowerFilter<T> filter(1);
      filter.set_memory(memory);
      FilterHarness<T> harness(filter);
      const std::vector<T> out = harness.run1(input);
      const std::vector<T> expected = expected_power(input, memory);
      bool poisoned = false;
      for (std::size_t k = 0; k < input.size(); ++k)
      {
        // NaN is unequal to itself, so it needs its own check; infinities still compare with ==.
        if (std::isnan(expected[k]))
        {
          ASSERT_TRUE(std::isnan(out[k])) << "memory " << memory << " sample " << k;
        }
        else
        {
          ASSERT_EQ(out[k], expected[k]) << "memory " << memory << " sample " << k;
        }
        poisoned = poisoned || !std::isfinite(out[k]);
        if (poisoned)
        {
          EXPECT_FALSE(std::isfinite(out[k])) << k;
        }
      }
      // The next block continues from the non-finite state; with memory 0 the output after an
      // infinite one is 0 × ∞, NaN.
      for (T y : harness.run1({1, 1}))
      {
        // The same filter goes on from its last state. The case {1, 1, inf} ends on infinity, so
        // with memory 0 the first output here is 0 * inf + 1, which is NaN.
        EXPECT_FALSE(std::isfinite(y)) << "memory " << memory;
        // True for -0.0 as well, so both zeros take this branch.
        if (memory == 0)
        {
          EXPECT_TRUE(std::isnan(y));
        }
      }
    }
  }
}

TYPED_TEST(PowerFilterTyped, ZeroMemoryMatchesTheRecursionOnMixedBlocks)
{
  // With memory ±0 and a finite state each output is the square of its input; the filter may
  // take that shortcut, so run it against the recursion on blocks of every awkward length whose
  // samples include zeros of both signs, subnormals, squares that underflow or overflow, NaN and
  // infinities, at any position, with the state carried in from blocks that ended non-finite.
  typedef TypeParam T;
  const T inf = std::numeric_limits<T>::infinity();
  const T tiny = std::numeric_limits<T>::denorm_min();
  // A quarter of this root squares to a sixteenth of the smallest normal value, which is
  // subnormal; twice the root of the maximum squares to infinity.
  const T root_of_min = std::sqrt(std::numeric_limits<T>::min());
  const std::vector<T> special = {T(0),
                                  T(-0.0),
                                  tiny,
                                  -tiny,
                                  root_of_min / 4,
                                  std::numeric_limits<T>::min(),
                                  std::numeric_limits<T>::max(),
                                  std::sqrt(std::numeric_limits<T>::max()) * 2,
                                  inf,
                                  -inf,
                                  std::numeric_limits<T>::quiet_NaN()};
  std::mt19937 generator(7);
  std::uniform_real_distribution<T> level(T(-2), T(2));
  std::uniform_int_distribution<std::size_t> pick(0, special.size() - 1);
  // About one sample in sixteen is special, so short blocks are often wholly ordinary and long
  // ones seldom are.
  std::uniform_int_distribution<int> odds(0, 15);
  // The sign of the zero does not alter the result from a finite state: y * -0.0 gives -0.0 for a
  // non-negative y, and adding that to a square leaves the square unchanged, +0.0 included.
  for (T memory : {T(0), T(-0.0)})
  {
    Vesk::PowerFilter<T> filter(1);
    filter.set_memory(memory);
    FilterHarness<T> harness(filter);
    // The reference state, kept in step with the filter across all the blocks below; each change
    // to the filter's state needs the same change here.
    T y = 0;
    for (std::size_t length : {1u, 2u, 3u, 0u, 5u, 7u, 1u, 4u, 8u, 9u, 16u, 17u, 31u, 64u, 127u, 3u, 1u, 33u})
    {
      for (int repeat = 0; repeat < 6; ++repeat)
      {
        std::vector<T> input(length);
        for (T& x : input)
        {
          x = odds(generator) == 0 ? special[pick(generator)] : level(generator);
        }
        // Now and then a block of finite inputs only, so a non-finite state meets the shortcut's test.
        if (repeat % 3 == 2)
        {
          for (T& x : input)
          {
            x = std::isfinite(x) ? x : T(0.5);
          }
        }
        // Now and then a fresh state, so the shortcut is taken again after a poisoned stretch.
        if (repeat == 4)
        {
          // Setting the same count again is enough to clear the state, and the harness stays
          // usable.
          filter.set_nb_output_ports(1);
          y = 0;
        }
        const std::vector<T> out = harness.run1(input);
        const std::vector<T> expected = expected_power(input, memory, y);
        for (std::size_t k = 0; k < length; ++k)
        {
          ASSERT_TRUE(VeskTest::same_sample(out[k], expected[k]))
              << "memory " << memory << " length " << length << " sample " << k << ": " << out[k] << " vs "
              << expected[k];
        }
        // An empty block leaves the state as it was, and back() on an empty vector is undefined.
        if (length > 0)
        {
          y = expected.back();
        }
      }
    }
  }
}

TYPED_TEST(PowerFilterTyped, SetMemoryRejectsValuesOutsideZeroToOne)
{
  typedef TypeParam T;
  Vesk::PowerFilter<T> filter(1);
  filter.set_memory(T(0.25));
  // The bounds from both sides: 1 itself is refused, and so is the smallest negative value. NaN is
  // left out because set_memory accepts it.
  for (T bad : {T(1), T(-0.5), T(2), std::numeric_limits<T>::infinity(), -std::numeric_limits<T>::infinity(),
                -std::numeric_limits<T>::denorm_min()})
  {
    try
    {
      filter.set_memory(bad);
      // Does not end the test, so the remaining values are still tried.
      ADD_FAILURE() << "accepted " << bad;
    }
    catch (const std::out_of_range& e)
    {
      EXPECT_STREQ(e.what(), "Memory factor must be a positive value less than 1 (so that it doesn't diverge)");
    }
    // A refused value must leave the earlier setting in force.
    EXPECT_EQ(filter.get_memory(), T(0.25));
  }
  const T below_one = std::nextafter(T(1), T(0));
  filter.set_memory(below_one);
  EXPECT_EQ(filter.get_memory(), below_one);
  // Negative zero is not less than zero, so it is accepted; == then ignores its sign.
  filter.set_memory(T(-0.0));
  EXPECT_EQ(filter.get_memory(), T(0));
}

TYPED_TEST(PowerFilterTyped, MemoryJustBelowOneMovesOnlyThatFraction)
{
  typedef TypeParam T;
  Vesk::PowerFilter<T> filter(1);
  const T below_one = std::nextafter(T(1), T(0));
  filter.set_memory(below_one);
  FilterHarness<T> harness(filter);
  const std::vector<T> out = harness.run1({2, 2});
  EXPECT_EQ(out, expected_power<T>({2, 2}, below_one));
  EXPECT_GT(out[0], T(0));
  // 1 - memory is 2^-24 for float and 2^-53 for double. The first output is four times that, about
  // 2.4e-7 and 4.4e-16, so the one bound serves both types.
  EXPECT_LT(out[0], T(1e-6));
}

TYPED_TEST(PowerFilterTyped, NanMemoryIsAcceptedAndMakesEveryOutputNan)
{
  typedef TypeParam T;
  Vesk::PowerFilter<T> filter(1);
  filter.set_memory(std::numeric_limits<T>::quiet_NaN());
  EXPECT_TRUE(std::isnan(filter.get_memory()));
  FilterHarness<T> harness(filter);
  // Even the zero sample gives NaN, since (1 - NaN) * 0 is NaN.
  for (T y : harness.run1({0, 1, 0.5}))
  {
    EXPECT_TRUE(std::isnan(y));
  }
}

TYPED_TEST(PowerFilterTyped, StateStartsAgainAfterOutputPortsAreSetAgain)
{
  typedef TypeParam T;
  Vesk::PowerFilter<T> filter(1);
  filter.set_memory(T(0.5));
  FilterHarness<T> harness(filter);
  harness.run1({1, 1, 1});
  filter.set_nb_output_ports(1);
  // Three ones leave the state at 0.875. Had it survived, this output would be 0.875 * 0.5 + 0.5 =
  // 0.9375 instead of 0.5.
  EXPECT_EQ(harness.run1({1}), std::vector<T>{T(0.5)});
}

TEST(PowerFilter, ZeroChannelsProcessNothing)
{
  Vesk::PowerFilter<double> filter(0);
  filter.set_input_sampling_rate(44100);
  // There is no input to connect, so the pass has to succeed without any source.
  EXPECT_NO_THROW(filter.process(64));
  EXPECT_EQ(filter.get_nb_output_ports(), 0);
}

/// Block lengths, applied in turn until the signal is used up; shorter blocks follow longer ones.
struct Splitting
{
  const char* name;
  // May contain 0 for an empty block, but needs at least one positive length, or the loop that
  // uses up the signal would never end.
  std::vector<long long> lengths;
};

// Names the case in test listings and failure messages.
void PrintTo(const Splitting& c, std::ostream* os)
{
  *os << c.name;
}

class PowerFilterSplitting : public ::testing::TestWithParam<std::tuple<double, Splitting>>
{
};

TEST_P(PowerFilterSplitting, BlocksGiveTheSameOutputAsOneBlock)
{
  const double memory = std::get<0>(GetParam());
  const std::vector<long long>& lengths = std::get<1>(GetParam()).lengths;
  std::vector<double> input = random_signal<double>(5000, 5);
  // A finite stretch, then an infinite sample partway through, so both the square-only and the
  // recursive loop meet block boundaries.
  input[3001] = std::numeric_limits<double>::infinity();
  Vesk::PowerFilter<double> whole(1);
  whole.set_memory(memory);
  // The reference is the filter itself run in one block, not the written-out recursion, so this
  // test is about block boundaries alone.
  const std::vector<double> expected = FilterHarness<double>(whole).run1(input);

  Vesk::PowerFilter<double> split(1);
  split.set_memory(memory);
  FilterHarness<double> harness(split);
  std::vector<double> out;
  std::size_t position = 0;
  for (std::size_t b = 0; position < input.size(); ++b)
  {
    // The lengths repeat and the last block is cut to what is left. LongThenShort adds up to 3203
    // per round, so its second 2049 is cut to 1797, and the infinite sample 3001 falls inside the
    // block of 1024.
    const std::size_t length =
        std::min<std::size_t>(static_cast<std::size_t>(lengths[b % lengths.size()]), input.size() - position);
    const std::vector<double> block =
        harness.run1(std::vector<double>(input.begin() + position, input.begin() + position + length));
    out.insert(out.end(), block.begin(), block.end());
    position += length;
  }
  // Has to stop the test on a mismatch, as the loop below indexes both vectors with one bound.
  ASSERT_EQ(out.size(), expected.size());
  for (std::size_t k = 0; k < out.size(); ++k)
  {
    ASSERT_TRUE(VeskTest::same_sample(out[k], expected[k])) << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Lengths, PowerFilterSplitting,
                         ::testing::Combine(::testing::Values(0.0, 0.5, 0.999),
                                            ::testing::Values(Splitting{"Ones", {1}}, Splitting{"Sevens", {7}},
                                                              Splitting{"Equal64", {64}},
                                                              Splitting{"LongThenShort", {2049, 127, 3, 0, 1024}},
                                                              Splitting{"Awkward", {1, 2, 3, 7, 64, 127, 1024, 2049}})),
                         [](const ::testing::TestParamInfo<PowerFilterSplitting::ParamType>& info) {
                           // Test names may hold only letters, digits and underscores, so the
                           // factor is spelled out instead of printed as 0.5 or 0.999.
                           const double memory = std::get<0>(info.param);
                           return std::string(std::get<1>(info.param).name) + (memory == 0.0   ? "Memory0"
                                                                               : memory == 0.5 ? "MemoryHalf"
                                                                                               : "MemoryNearOne");
                         });
} // namespace
