/*
 * Runs the kernels of the gain table builder over a grid of slopes and softnesses. The tables are
 * compared with a plainly computed reference, then checked for their bounds, for exact ones at
 * slope 1 and for NaN where a setting is NaN or the slope infinite; the vector kernels must also
 * match the portable one bit for bit. Fixtures take the kernel as parameter and skip it on a
 * processor that lacks it. The last tests check which kernel is in use when a caller names none.
 */
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/dynamics/GainTableBuilder.h"
#include "tests/dynamics/FilterHarness.h"
#include "tests/dynamics/GainTableReference.h"

namespace Vesk
{
// Names a kernel in test listings and failure messages; argument-dependent lookup finds it
// only in the kernel's own namespace.
static void PrintTo(GainTableKernel kernel, std::ostream* os);
} // namespace Vesk

namespace
{
using Vesk::GainTableKernel;
using VeskTest::reference_gain_table;
using VeskTest::ulp_distance;

// The tables take SLEEF's deterministic 10^x, the reference the C library's pow; every other
// step is rounded identically.
constexpr long long max_ulps = 1;

// The results become parts of test names, where GoogleTest accepts only letters, digits and
// underscores. The return after the switch covers a value outside the four enumerators.
const char* kernel_name(GainTableKernel kernel)
{
  switch (kernel)
  {
  case GainTableKernel::portable:
    return "Portable";
  case GainTableKernel::sse2:
    return "Sse2";
  case GainTableKernel::avx2:
    return "Avx2";
  case GainTableKernel::avx512:
    return "Avx512";
  }
  return "Unknown";
}

const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

// Slopes and softnesses across the accepted range and past it: hard and soft knees, gains that
// underflow into subnormals (softness 1.6e8 at slope 2 in double, 2.56e6 in float) and to zero,
// and the infinite and NaN settings whose entries the curve fixes at NaN or 0.
const std::vector<double> slopes = {1.0, 1.0000001, 1.5, 2.0, 4.0, 100.0, 1e300, inf, nan};
// 5e-324 is the smallest positive double and turns to 0 in float, a softness that the filter's
// setter refuses but that the builder gets here directly.
const std::vector<double> softnesses = {5e-324, 1e-30, 1e-4, 0.01, 1.0, 1e4, 2.56e6, 1.6e8, 1e10, 1e300, inf, nan};

template<typename T>
void expect_close_to_reference(GainTableKernel kernel, T slope, T softness)
{
  // No gain is negative, so an entry that the kernel leaves unwritten keeps -7 and fails the
  // comparison.
  std::vector<T> table(Vesk::gain_table_size, T(-7));
  Vesk::build_gain_table(kernel, table.data(), slope, softness);
  const std::vector<T> expected = reference_gain_table(slope, softness);
  for (int i = 0; i < Vesk::gain_table_size; ++i)
  {
    // NaN entries are settled first, since a distance in ulps says nothing about NaN. Any NaN will
    // do here, whatever its bits.
    if (std::isnan(expected[i]))
    {
      ASSERT_TRUE(std::isnan(table[i])) << "entry " << i << " slope " << slope << " softness " << softness;
      continue;
    }
    ASSERT_FALSE(std::isnan(table[i])) << "entry " << i << " slope " << slope << " softness " << softness;
    const long long ulps = ulp_distance(table[i], expected[i]);
    ASSERT_LE(ulps, max_ulps) << "entry " << i << " slope " << slope << " softness " << softness << ": " << table[i]
                              << " vs " << expected[i];
  }
}

class GainTableKernels : public ::testing::TestWithParam<GainTableKernel>
{
protected:
  // A skip in SetUp also keeps the test body from running, so no kernel is called with
  // instructions the processor lacks.
  void SetUp() override
  {
    if (!Vesk::gain_table_kernel_available(GetParam()))
    {
      GTEST_SKIP() << "this processor does not run the " << kernel_name(GetParam()) << " kernel";
    }
  }
};

TEST_P(GainTableKernels, DoubleTableStaysWithinUlpsOfTheStraightforwardOne)
{
  for (double slope : slopes)
  {
    for (double softness : softnesses)
    {
      expect_close_to_reference<double>(GetParam(), slope, softness);
      // An ASSERT inside the helper returns from the helper alone. Without this check one broken
      // kernel would go on through the rest of the 9 × 12 = 108 settings.
      if (HasFatalFailure())
      {
        return;
      }
    }
  }
}

TEST_P(GainTableKernels, FloatTableStaysWithinUlpsOfTheStraightforwardOne)
{
  for (double slope : slopes)
  {
    for (double softness : softnesses)
    {
      // Settings beyond float's range become infinite, as a float setter would store them.
      expect_close_to_reference<float>(GetParam(), static_cast<float>(slope), static_cast<float>(softness));
      if (HasFatalFailure())
      {
        return;
      }
    }
  }
}

TEST_P(GainTableKernels, FiniteSettingsGiveGainsBetweenZeroAndOne)
{
  std::vector<double> table(Vesk::gain_table_size);
  std::vector<float> float_table(Vesk::gain_table_size);
  for (double slope : slopes)
  {
    for (double softness : softnesses)
    {
      if (!std::isfinite(slope) || !std::isfinite(softness))
      {
        continue;
      }
      Vesk::build_gain_table(GetParam(), table.data(), slope, softness);
      Vesk::build_gain_table(GetParam(), float_table.data(), static_cast<float>(slope), static_cast<float>(softness));
      // Entry 0 stands for zero power, whose level is minus infinity decibels; it is expected to
      // be exactly 1 at each setting.
      ASSERT_EQ(table[0], 1.0);
      ASSERT_EQ(float_table[0], 1.0f);
      for (int i = 0; i < Vesk::gain_table_size; ++i)
      {
        ASSERT_TRUE(table[i] >= 0.0 && table[i] <= 1.0)
            << "entry " << i << " slope " << slope << " softness " << softness << ": " << table[i];
        // A setting finite in double can be infinite in float: 1e300 is, and then only entry 0 of
        // the float table is checked.
        if (std::isfinite(static_cast<float>(softness)) && std::isfinite(static_cast<float>(slope)))
        {
          ASSERT_TRUE(float_table[i] >= 0.0f && float_table[i] <= 1.0f)
              << "entry " << i << " slope " << slope << " softness " << softness;
        }
      }
    }
  }
}

// Slope 1 makes the factor 1 - 1 / slope zero, so each gain is 10^0 and must be 1 exactly, with no
// rounding allowed.
TEST_P(GainTableKernels, SlopeOneGivesExactlyOneEverywhere)
{
  for (double softness : {5e-324, 1e-4, 1.0, 1e300})
  {
    std::vector<double> table(Vesk::gain_table_size);
    Vesk::build_gain_table(GetParam(), table.data(), 1.0, softness);
    for (int i = 0; i < Vesk::gain_table_size; ++i)
    {
      ASSERT_EQ(table[i], 1.0) << "entry " << i << " softness " << softness;
    }
    std::vector<float> float_table(Vesk::gain_table_size);
    // Narrowed to float, 5e-324 would become 0 and 1e300 infinity, so the extremes are replaced by
    // 1e-45, which rounds to the smallest positive float, and 1e30.
    Vesk::build_gain_table(GetParam(), float_table.data(), 1.0f,
                           static_cast<float>(softness == 5e-324  ? 1e-45
                                              : softness == 1e300 ? 1e30
                                                                  : softness));
    for (int i = 0; i < Vesk::gain_table_size; ++i)
    {
      ASSERT_EQ(float_table[i], 1.0f) << "entry " << i << " softness " << softness;
    }
  }
}

// An infinite slope is not treated as a limit that the curve approaches: it gives NaN just as a
// NaN setting does, and only entry 0 is spared.
TEST_P(GainTableKernels, NanOrInfiniteSlopeAndNanSoftnessGiveNanAfterEntryZero)
{
  struct Settings
  {
    double slope, softness;
  };
  for (Settings s : {Settings{nan, 1e-4}, Settings{2.0, nan}, Settings{inf, 1e-4}, Settings{inf, 1e-30}})
  {
    std::vector<double> table(Vesk::gain_table_size);
    Vesk::build_gain_table(GetParam(), table.data(), s.slope, s.softness);
    std::vector<float> float_table(Vesk::gain_table_size);
    Vesk::build_gain_table(GetParam(), float_table.data(), static_cast<float>(s.slope), static_cast<float>(s.softness));
    EXPECT_EQ(table[0], 1.0);
    EXPECT_EQ(float_table[0], 1.0f);
    for (int i = 1; i < Vesk::gain_table_size; ++i)
    {
      ASSERT_TRUE(std::isnan(table[i])) << "entry " << i << " slope " << s.slope << " softness " << s.softness;
      ASSERT_TRUE(std::isnan(float_table[i])) << "entry " << i << " slope " << s.slope << " softness " << s.softness;
    }
  }
}

template<typename T>
void expect_same_bits_as_portable(GainTableKernel kernel, T slope, T softness)
{
  // The two fillers differ, so an entry that neither kernel writes still counts as a mismatch.
  std::vector<T> table(Vesk::gain_table_size, T(-7));
  std::vector<T> portable(Vesk::gain_table_size, T(-9));
  Vesk::build_gain_table(kernel, table.data(), slope, softness);
  Vesk::build_gain_table(GainTableKernel::portable, portable.data(), slope, softness);
  for (int i = 0; i < Vesk::gain_table_size; ++i)
  {
    // Comparing bits is stricter than the ulp test: the sign of zero and the bits of a NaN have to
    // agree too.
    ASSERT_EQ(VeskTest::bits(table[i]), VeskTest::bits(portable[i]))
        << kernel_name(kernel) << " entry " << i << " slope " << slope << " softness " << softness << ": " << table[i]
        << " vs " << portable[i];
  }
}

// The vector kernels against the portable one: the path a processor picks changes no bit.
class GainTableVectorKernels : public GainTableKernels
{
};

TEST_P(GainTableVectorKernels, EveryEntryHasTheBitsOfThePortableKernel)
{
  for (double slope : slopes)
  {
    for (double softness : softnesses)
    {
      expect_same_bits_as_portable<double>(GetParam(), slope, softness);
      expect_same_bits_as_portable<float>(GetParam(), static_cast<float>(slope), static_cast<float>(softness));
      if (HasFatalFailure())
      {
        return;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, GainTableKernels,
                         ::testing::Values(GainTableKernel::portable, GainTableKernel::sse2, GainTableKernel::avx2,
                                           GainTableKernel::avx512),
                         [](const ::testing::TestParamInfo<GainTableKernel>& info) {
                           return std::string(kernel_name(info.param));
                         });

INSTANTIATE_TEST_SUITE_P(Kernels, GainTableVectorKernels,
                         ::testing::Values(GainTableKernel::sse2, GainTableKernel::avx2, GainTableKernel::avx512),
                         [](const ::testing::TestParamInfo<GainTableKernel>& info) {
                           return std::string(kernel_name(info.param));
                         });

// The refused call must leave a working kernel in use, which the build without a kernel argument
// then exercises. Where the processor has them all there is nothing to refuse, and the test skips.
TEST(GainTableBuilder, ForcingAKernelThisProcessorLacksThrows)
{
  bool lacking = false;
  for (GainTableKernel kernel : {GainTableKernel::sse2, GainTableKernel::avx2, GainTableKernel::avx512})
  {
    if (!Vesk::gain_table_kernel_available(kernel))
    {
      lacking = true;
      EXPECT_THROW(Vesk::use_gain_table_kernel(kernel), std::invalid_argument) << kernel_name(kernel);
      // The kernel in use is still one this processor runs.
      std::vector<double> table(Vesk::gain_table_size);
      EXPECT_NO_THROW(Vesk::build_gain_table(table.data(), 3.0, 0.01));
    }
  }
  if (!lacking)
  {
    GTEST_SKIP() << "this processor runs every gain table kernel";
  }
}

// No test in this file changes the kernel in use, since the calls that try are expected to throw;
// the default is still in place here.
TEST(GainTableBuilder, DefaultKernelIsTheBestAvailable)
{
  const GainTableKernel best = Vesk::best_gain_table_kernel();
  EXPECT_TRUE(Vesk::gain_table_kernel_available(best));
  std::vector<double> a(Vesk::gain_table_size), b(Vesk::gain_table_size);
  Vesk::build_gain_table(a.data(), 3.0, 0.01);
  Vesk::build_gain_table(best, b.data(), 3.0, 0.01);
  EXPECT_EQ(a, b);
}
} // namespace

namespace Vesk
{
// Defined this late because it needs kernel_name, and declared at the top so that the tests in
// between find it.
static void PrintTo(GainTableKernel kernel, std::ostream* os)
{
  *os << kernel_name(kernel);
}
} // namespace Vesk
