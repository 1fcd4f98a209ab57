/*
 * Runs each version of the per-sample loops over many block lengths and compares each output
 * sample with a scalar computation written in the test. A LoopSet bundles the function pointers of
 * one version, and the parameterised fixture supplies the input samples, the lengths and a skip
 * for processors without AVX2. Output buffers carry an extra slot holding -7.0, which must survive
 * the call, so a write past the end is noticed.
 */
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/dynamics/SampleLoops.h"
#include "tests/dynamics/FilterHarness.h"

namespace
{

struct LoopSet
{
  const char* name;
  // Returns whether all the squares are finite, which is true for an empty block.
  bool (*square)(const double*, double*, long long);
  // The arguments after the length are the scale, the table and its last index, which also serves
  // inputs outside the table.
  void (*look_up)(const double*, double*, long long, double, const double*, std::uint32_t);
  void (*multiply)(const double*, const double*, double*, long long);
  void (*scale)(const double*, double, double*, long long);
  // Takes attack, release, 1 - attack and 1 - release after the length, and continues from the
  // sample stored just before the output pointer.
  void (*smooth)(const double*, double*, long long, double, double, double, double);
  // False for the dispatched set, which is run on each processor.
  bool needs_avx2;
};

// Names the case in test listings and failure messages.
void PrintTo(const LoopSet& c, std::ostream* os)
{
  *os << c.name;
}

class SampleLoopVersions : public ::testing::TestWithParam<LoopSet>
{
protected:
  void SetUp() override
  {
    // Skipping here keeps the test body from running, so no AVX2 instruction is reached on a
    // processor that lacks it.
    if (GetParam().needs_avx2 && !Vesk::SampleLoops::avx2_available())
    {
      GTEST_SKIP() << "this processor does not run AVX2";
    }
  }

  /// Ordinary samples mixed with the values that take the exceptional paths.
  static std::vector<double> samples(std::size_t length, unsigned seed)
  {
    const double inf = std::numeric_limits<double>::infinity();
    const double tiny = std::numeric_limits<double>::denorm_min();
    // Several values sit on the edges of the table look-up at scale 1: 64.0 * 1024 is 65536, just
    // past the table, and 63.999 lands in entry 65534; -0.0009765625 gives exactly -1, which is
    // outside, while -0.0004 truncates to entry 0. 3e9 * 1024 does not fit 32 bits. 1e-160 has a
    // subnormal square, and that of -1.5e-162 rounds to zero.
    const std::vector<double> special = {0.0,
                                         -0.0,
                                         inf,
                                         -inf,
                                         std::numeric_limits<double>::quiet_NaN(),
                                         -std::numeric_limits<double>::quiet_NaN(),
                                         1e300,
                                         -1e300,
                                         64.0,
                                         63.999,
                                         -0.0009765625,
                                         -0.0004,
                                         0.0009765625,
                                         1.0,
                                         3e9,
                                         -3e9,
                                         2.5e-5,
                                         tiny,
                                         -tiny,
                                         2.2250738585072009e-308,
                                         -1e-310,
                                         1e-160,
                                         -1.5e-162};
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> level(-70.0, 70.0);
    std::uniform_int_distribution<std::size_t> pick(0, special.size() - 1);
    std::vector<double> values(length);
    for (std::size_t k = 0; k < length; ++k)
    {
      // One sample in five is special. Five shares no factor with vector widths of two or four, so
      // the special values move through all the lanes.
      values[k] = k % 5 == 3 ? special[pick(generator)] : level(generator);
    }
    return values;
  }

  static std::vector<std::size_t> lengths()
  {
    std::vector<std::size_t> all;
    // Each short length is tried, zero included, so all remainders after whole vectors occur; the
    // longer ones sit on and beside powers of two.
    for (std::size_t n = 0; n <= 70; ++n)
    {
      all.push_back(n);
    }
    for (std::size_t n : {127u, 128u, 129u, 511u, 512u, 513u})
    {
      all.push_back(n);
    }
    return all;
  }
};

TEST_P(SampleLoopVersions, SquareMatchesOneSampleAtATime)
{
  for (std::size_t n : lengths())
  {
    for (bool with_special : {false, true})
    {
      std::vector<double> in = samples(n, static_cast<unsigned>(n));
      if (!with_special)
      {
        for (double& x : in)
        {
          // Squares of values below 1e100 stay under 1e200, so this pass must report true. Testing
          // isfinite alone would let 1e300 through, whose square overflows.
          x = std::isfinite(x) && std::fabs(x) < 1e100 ? x : 0.25;
        }
      }
      std::vector<double> out(n + 1, -7.0);
      const bool finite = GetParam().square(in.data(), out.data(), static_cast<long long>(n));
      bool expected_finite = true;
      for (std::size_t k = 0; k < n; ++k)
      {
        const double t = in[k] * in[k];
        ASSERT_TRUE(VeskTest::same_sample(out[k], t)) << "length " << n << " sample " << k;
        // Judged on the square and not the input, as a finite 1e300 still makes the block
        // non-finite.
        expected_finite = expected_finite && std::isfinite(t);
      }
      EXPECT_EQ(finite, expected_finite) << "length " << n;
      EXPECT_EQ(out[n], -7.0) << "wrote past the end, length " << n;
    }
  }
}

TEST_P(SampleLoopVersions, LookUpMatchesOneSampleAtATime)
{
  std::vector<double> table(65536);
  for (std::size_t i = 0; i < table.size(); ++i)
  {
    // All entries differ, so a wrong index shows up as a wrong value.
    table[i] = static_cast<double>(i) + 0.5;
  }
  // A NaN scale sends each sample to the last entry. Scale 0 sends finite samples to entry 0, but
  // infinities become NaN and go to the last.
  for (double scale : {1.0, 0.37, 100.0, std::numeric_limits<double>::quiet_NaN(), 0.0})
  {
    for (std::size_t n : lengths())
    {
      const std::vector<double> in = samples(n, static_cast<unsigned>(n) + 1000);
      std::vector<double> out(n + 1, -7.0);
      GetParam().look_up(in.data(), out.data(), static_cast<long long>(n), scale, table.data(), 65535);
      for (std::size_t k = 0; k < n; ++k)
      {
        // Same order of multiplication as the loops, because rounding can move a value across an
        // entry boundary. Input 1.0 at scale 0.37 gives 378.88 and so entry 378.
        const double v = (in[k] * scale) * 1024.0;
        // The open bound at -1 lets small negative values truncate to 0. NaN fails both
        // comparisons and takes the last entry, so it is never converted to an integer.
        const std::size_t index =
            (v > -1.0 && v < 65536.0) ? static_cast<std::size_t>(static_cast<long long>(v)) : 65535;
        ASSERT_EQ(out[k], table[index]) << "length " << n << " sample " << k << " input " << in[k] << " scale "
                                        << scale;
      }
      EXPECT_EQ(out[n], -7.0) << "wrote past the end, length " << n;
    }
  }
}

TEST_P(SampleLoopVersions, MultiplyAndScaleMatchOneSampleAtATime)
{
  for (std::size_t n : lengths())
  {
    const std::vector<double> a = samples(n, static_cast<unsigned>(n) + 2000);
    const std::vector<double> b = samples(n, static_cast<unsigned>(n) + 3000);
    std::vector<double> product(n + 1, -7.0);
    GetParam().multiply(a.data(), b.data(), product.data(), static_cast<long long>(n));
    // Factor 0 with an infinite sample and an infinite factor with a zero sample both give NaN.
    for (double factor : {1.9952623149688795, -1.0, 0.0, std::numeric_limits<double>::infinity()})
    {
      std::vector<double> scaled(n + 1, -7.0);
      GetParam().scale(a.data(), factor, scaled.data(), static_cast<long long>(n));
      for (std::size_t k = 0; k < n; ++k)
      {
        ASSERT_TRUE(VeskTest::same_sample(scaled[k], factor * a[k])) << "length " << n << " sample " << k;
      }
      EXPECT_EQ(scaled[n], -7.0);
    }
    for (std::size_t k = 0; k < n; ++k)
    {
      ASSERT_TRUE(VeskTest::same_sample(product[k], a[k] * b[k])) << "length " << n << " sample " << k;
    }
    EXPECT_EQ(product[n], -7.0);
  }
}

TEST_P(SampleLoopVersions, SmoothMatchesTheRecursionAsDefined)
{
  struct Coefficients
  {
    double attack, release;
  };
  // The last two pairs lie outside ordinary smoothing: attack 2.0 makes 1 - attack negative, and a
  // NaN release turns the output to NaN the first time it lies above the input, after which it
  // stays NaN.
  for (Coefficients c : {Coefficients{0.9977349953069204, 0.9775794252591526}, Coefficients{0.45, 0.1},
                         Coefficients{2.0, 0.5}, Coefficients{1.0, std::numeric_limits<double>::quiet_NaN()}})
  {
    for (std::size_t n : lengths())
    {
      // Small random steps around a level, so the input crosses the output often; equal
      // values and the special samples too.
      std::vector<double> in = samples(n, static_cast<unsigned>(n) + 4000);
      for (std::size_t k = 0; k < n; ++k)
      {
        if (k % 5 != 3)
        {
          // Scales -70..70 down to -0.07..0.07, giving inputs between 0.43 and 0.57.
          in[k] = 0.5 + in[k] * 0.001;
        }
        if (k % 11 == 6 && k > 0)
        {
          in[k] = in[k - 1];
        }
      }
      // The previous output may be anything a block can end on, non-finite values included.
      for (double start : {0.5, std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::denorm_min()})
      {
        // Slot 0 holds the previous output, slots 1 to n the block, and slot n + 1 the guard
        // value.
        std::vector<double> buffer(n + 2, -7.0);
        buffer[0] = start;
        GetParam().smooth(in.data(), buffer.data() + 1, static_cast<long long>(n), c.attack, c.release, 1 - c.attack,
                          1 - c.release);
        double y = start;
        for (std::size_t k = 0; k < n; ++k)
        {
          const double x = in[k];
          // Strictly greater, so equal values take the attack side, and so does a NaN on either
          // side, for which the comparison is false.
          const double coefficient = y > x ? c.release : c.attack;
          const double t = 1 - coefficient;
          const double u = x * t;
          y = y * coefficient + u;
          ASSERT_TRUE(VeskTest::same_sample(buffer[k + 1], y))
              << buffer[k + 1] << " vs " << y << "length " << n << " sample " << k << " attack " << c.attack
              << " start " << start;
        }
        EXPECT_EQ(buffer[n + 1], -7.0);
        // The loop may read the previous output but must not change it; the start can be NaN,
        // which == would reject.
        EXPECT_TRUE(VeskTest::same_sample(buffer[0], start));
      }
    }
  }
}

// Naming the AVX2 functions is harmless on any processor, since only a call executes their
// instructions and SetUp skips that set where needed.
INSTANTIATE_TEST_SUITE_P(
    Versions, SampleLoopVersions,
    ::testing::Values(LoopSet{"Baseline", Vesk::SampleLoops::square_baseline, Vesk::SampleLoops::look_up_baseline,
                              Vesk::SampleLoops::multiply_baseline, Vesk::SampleLoops::scale_baseline,
                              Vesk::SampleLoops::smooth_baseline, false},
                      LoopSet{"Avx2", Vesk::SampleLoops::square_avx2, Vesk::SampleLoops::look_up_avx2,
                              Vesk::SampleLoops::multiply_avx2, Vesk::SampleLoops::scale_avx2,
                              Vesk::SampleLoops::smooth_avx2, true},
                      LoopSet{"Dispatched", Vesk::SampleLoops::square, Vesk::SampleLoops::look_up,
                              Vesk::SampleLoops::multiply, Vesk::SampleLoops::scale, Vesk::SampleLoops::smooth, false}),
    [](const ::testing::TestParamInfo<LoopSet>& info) { return std::string(info.param.name); });
} // namespace
