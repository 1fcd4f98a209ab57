/*
 * Pins down how the gain computer turns input power into gain: the sample is multiplied by the
 * inverse threshold and by 1024, truncated to an index and looked up in a table of 65536 gains,
 * with the last entry for what is no valid index. Slope and softness shape the table, while the
 * threshold only scales the index. The tests read both through GainProbe and run blocks through
 * FilterHarness, comparing outputs with table entries. Others check the table against computed
 * gains, and that refused settings or tables leave the filter as it was.
 */
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/dynamics/GainCompressorFilter.h"
#include "dsp/dynamics/GainTableBuilder.h"
#include "tests/dynamics/FilterHarness.h"
#include "tests/dynamics/GainTableReference.h"

namespace
{
using VeskTest::bits;
using VeskTest::FilterHarness;

/// Exposes the settings and the table.
template<typename T>
class GainProbe : public Vesk::GainCompressorFilter<T>
{
public:
  explicit GainProbe(int nb_channels)
    : Vesk::GainCompressorFilter<T>(nb_channels)
  {
  }

  const std::vector<T>& table() const { return this->gain_table; }
  T inverse() const { return this->inverse_threshold; }
};

template<typename T>
class GainCompressorFilterTyped : public ::testing::Test
{
};
typedef ::testing::Types<float, double> FloatTypes;
TYPED_TEST_SUITE(GainCompressorFilterTyped, FloatTypes);

// Slope 1 means no compression, so all entries are 1 and the choice of index cannot matter: NaN,
// infinity and negative input give 1 too.
TYPED_TEST(GainCompressorFilterTyped, NewFilterGivesUnityGainForEveryInput)
{
  typedef TypeParam T;
  GainProbe<T> filter(1);
  EXPECT_EQ(filter.get_slope(), T(1));
  EXPECT_EQ(filter.get_threshold(), T(1));
  EXPECT_EQ(filter.get_softness(), static_cast<T>(1e-4));
  EXPECT_EQ(filter.get_output_delay(), 0);
  ASSERT_EQ(filter.table().size(), 65536u);
  EXPECT_EQ(filter.table(), std::vector<T>(65536, T(1)));
  FilterHarness<T> harness(filter);
  const T nan = std::numeric_limits<T>::quiet_NaN();
  EXPECT_EQ(harness.run1({0, 1, -1, 100, nan, std::numeric_limits<T>::infinity(), T(-1e30)}), std::vector<T>(7, T(1)));
}

TEST(GainCompressorFilter, InitialSoftnessIsTheLiteralInEachPrecision)
{
  EXPECT_EQ(bits(Vesk::GainCompressorFilter<double>(1).get_softness()), 0x3F1A36E2EB1C432Dull);
  EXPECT_EQ(bits(Vesk::GainCompressorFilter<float>(1).get_softness()), 0x38D1B717u);
}

// Entry i holds the gain for a power of i / 1024 times the threshold. Entry 10240 is ratio 10, or
// 10 dB, so slope 2 gives about 10^-0.5 = 0.3162 and slope 4 about 10^-0.75 = 0.1778. Entry 1024
// sits on the threshold, where softness 1e-4 leaves sqrt(1e-4) / 2 = 0.005 dB of knee, so slope 2
// gives 10^-0.00025 = 0.99942 instead of 1.
TEST(GainCompressorFilter, WorkedTableEntries)
{
  GainProbe<double> filter(1);
  filter.set_slope(2);
  EXPECT_NEAR(filter.table()[1024], 0.999424519379280, 1e-15);
  EXPECT_NEAR(filter.table()[10240], 0.316227674999206, 1e-15);
  EXPECT_NEAR(filter.table()[65535], 0.125000933765680, 1e-15);
  filter.set_slope(4);
  EXPECT_NEAR(filter.table()[10240], 0.177827864229434, 1e-15);

  GainProbe<float> single(1);
  single.set_slope(2);
  EXPECT_NEAR(single.table()[1024], 0.9994245f, 1e-7f);
  EXPECT_NEAR(single.table()[10240], 0.3162277f, 1e-7f);
  EXPECT_NEAR(single.table()[65535], 0.125001f, 1e-6f);
}

TYPED_TEST(GainCompressorFilterTyped, RebuiltTableStaysWithinUlpsOfTheStraightforwardOne)
{
  typedef TypeParam T;
  GainProbe<T> filter(1);
  filter.set_softness(T(0.01));
  filter.set_slope(T(3));
  const std::vector<T> expected = VeskTest::reference_gain_table(T(3), T(0.01));
  for (int i = 0; i < 65536; ++i)
  {
    ASSERT_LE(VeskTest::ulp_distance(filter.table()[i], expected[i]), 2) << i;
  }
}

TYPED_TEST(GainCompressorFilterTyped, HardKneeLeavesUnityBelowTheThreshold)
{
  typedef TypeParam T;
  GainProbe<T> filter(1);
  filter.set_softness(T(1e-30));
  filter.set_slope(T(4));
  // Below the threshold sqrt(L² + 1e-30) is |L| exactly; at it the knee leaves 1e-15 dB.
  for (int i = 0; i < 1024; ++i)
  {
    ASSERT_EQ(filter.table()[i], T(1)) << i;
  }
  // Entry 1024 is left out, being the threshold itself. Above it the whole level counts: entry
  // 2048 is 3.01 dB, so slope 4 gives 10^(-0.75 × 0.301) = 0.595. The tolerance also has to hold
  // for float.
  for (int i : {1025, 2048, 10240, 65535})
  {
    const double level = 10.0 * std::log10(i / 1024.0);
    EXPECT_NEAR(filter.table()[i], std::pow(10.0, -(1.0 - 1.0 / 4.0) * level / 10.0), 1e-5) << i;
  }
}

/// Input power (threshold 1) and the entry it selects.
struct Lookup
{
  double input;
  int entry;
};

// Names the case in test listings and failure messages.
void PrintTo(const Lookup& c, std::ostream* os)
{
  *os << "input " << c.input << ": entry " << c.entry;
}

class GainCompressorLookup : public ::testing::TestWithParam<Lookup>
{
};

// Slope 2 is needed because at the initial slope 1 every entry is 1 and a wrong index would go
// unnoticed. The threshold stays at its initial 1, so the index is the input times 1024.
TEST_P(GainCompressorLookup, InputSelectsItsEntry)
{
  const Lookup lookup = GetParam();
  GainProbe<double> filter(1);
  filter.set_slope(2);
  FilterHarness<double> harness(filter);
  EXPECT_EQ(bits(harness.run1({lookup.input})[0]), bits(filter.table()[lookup.entry]));

  GainProbe<float> single(1);
  single.set_slope(2);
  FilterHarness<float> single_harness(single);
  EXPECT_EQ(bits(single_harness.run1({static_cast<float>(lookup.input)})[0]), bits(single.table()[lookup.entry]));
}

const double inf = std::numeric_limits<double>::infinity();

// The values surround the limits of the index. 63.999 × 1024 = 65534.98 truncates to 65534, while
// 64 gives 65536, one past the end, and takes the last entry. Truncation goes towards zero, so
// -0.0004 gives -0.41 and entry 0, but -1/1024 gives exactly -1 and the last entry. 3e9 and its
// negative lie outside the range of a 32-bit integer. In the float run 1e300 becomes infinity and
// 5e-324 becomes zero, with the same entries expected.
const std::vector<Lookup> lookups = {Lookup{0.0, 0},
                                     Lookup{-0.0, 0},
                                     Lookup{1.0, 1024},
                                     Lookup{10.0, 10240},
                                     Lookup{63.999, 65534},
                                     Lookup{64.0, 65535},
                                     Lookup{1e300, 65535},
                                     Lookup{inf, 65535},
                                     Lookup{std::numeric_limits<double>::quiet_NaN(), 65535},
                                     Lookup{-0.0004, 0},
                                     Lookup{-0.0009765625, 65535},
                                     Lookup{-1.0, 65535},
                                     Lookup{-inf, 65535},
                                     Lookup{0.0009765625, 1},
                                     Lookup{0.5, 512},
                                     Lookup{3e9, 65535},
                                     Lookup{-3e9, 65535},
                                     Lookup{5e-324, 0},
                                     Lookup{1e-40, 0}};

INSTANTIATE_TEST_SUITE_P(ThresholdOne, GainCompressorLookup, ::testing::ValuesIn(lookups));

TEST(GainCompressorFilter, EveryLookupHoldsInBlocksOfAnyLength)
{
  // The same inputs as above in one block, at every offset, so each one is also looked up by the
  // filter's vector loop and by its tail, in both precisions.
  std::vector<Lookup> all;
  for (const Lookup& lookup : lookups)
  {
    all.push_back(lookup);
  }
  GainProbe<double> filter(1);
  filter.set_slope(2);
  FilterHarness<double> harness(filter);
  GainProbe<float> single(1);
  single.set_slope(2);
  FilterHarness<float> single_harness(single);
  // Lengths go from 1 to 2 × 19 + 3 = 41, so each of the 19 inputs turns up at positions k and k +
  // 19. As 19 is odd, the second copy falls in another lane of a vector of 2, 4 or 8 samples.
  for (std::size_t length = 1; length <= 2 * all.size() + 3; ++length)
  {
    std::vector<double> in(length);
    std::vector<float> single_in(length);
    for (std::size_t k = 0; k < length; ++k)
    {
      in[k] = all[k % all.size()].input;
      single_in[k] = static_cast<float>(in[k]);
    }
    const std::vector<double> out = harness.run1(in);
    const std::vector<float> single_out = single_harness.run1(single_in);
    for (std::size_t k = 0; k < length; ++k)
    {
      const int entry = all[k % all.size()].entry;
      ASSERT_EQ(bits(out[k]), bits(filter.table()[entry])) << "length " << length << " sample " << k;
      ASSERT_EQ(bits(single_out[k]), bits(single.table()[entry])) << "length " << length << " sample " << k;
    }
  }
}

// With threshold 10, input 10 gives 10 × 0.1 × 1024 = 1024 and input 100 gives 10240: the entries
// that 1 and 10 select at threshold 1. The table must keep its values throughout.
TYPED_TEST(GainCompressorFilterTyped, ThresholdRescalesTheIndexOnly)
{
  typedef TypeParam T;
  GainProbe<T> filter(1);
  filter.set_slope(T(2));
  const std::vector<T> before = filter.table();
  filter.set_threshold(T(10));
  EXPECT_EQ(filter.table(), before);
  FilterHarness<T> harness(filter);
  EXPECT_EQ(harness.run1({T(10)})[0], before[1024]);
  EXPECT_EQ(harness.run1({T(100)})[0], before[10240]);
}

// A refused value may neither be stored nor reach the table. The settings chosen first differ from
// the initial ones, so a filter that fell back to its defaults would fail as well.
TYPED_TEST(GainCompressorFilterTyped, RejectedSettingsKeepValueAndTable)
{
  typedef TypeParam T;
  GainProbe<T> filter(1);
  filter.set_slope(T(2));
  filter.set_softness(T(0.01));
  filter.set_threshold(T(0.5));
  const std::vector<T> table = filter.table();
  struct Rejection
  {
    void (Vesk::GainCompressorFilter<T>::*setter)(T);
    T value;
    const char* message;
  };
  const char* threshold_message = "Threshold factor must be strictly positive value";
  const char* slope_message = "Slope factor must be higher than or equal to 1";
  const char* softness_message = "Softness factor must be strictly positive value";
  const T inf = std::numeric_limits<T>::infinity();
  // Negative zero counts as zero and is refused; nextafter gives the largest value below 1, so the
  // slope limit is tested to the last bit.
  for (const Rejection& r :
       {Rejection{&Vesk::GainCompressorFilter<T>::set_threshold, T(0), threshold_message},
        Rejection{&Vesk::GainCompressorFilter<T>::set_threshold, T(-0.0), threshold_message},
        Rejection{&Vesk::GainCompressorFilter<T>::set_threshold, T(-1), threshold_message},
        Rejection{&Vesk::GainCompressorFilter<T>::set_threshold, -inf, threshold_message},
        Rejection{&Vesk::GainCompressorFilter<T>::set_slope, T(0.999), slope_message},
        Rejection{&Vesk::GainCompressorFilter<T>::set_slope, std::nextafter(T(1), T(0)), slope_message},
        Rejection{&Vesk::GainCompressorFilter<T>::set_slope, -inf, slope_message},
        Rejection{&Vesk::GainCompressorFilter<T>::set_softness, T(0), softness_message},
        Rejection{&Vesk::GainCompressorFilter<T>::set_softness, T(-0.0), softness_message},
        Rejection{&Vesk::GainCompressorFilter<T>::set_softness, T(-2), softness_message}})
  {
    try
    {
      (filter.*r.setter)(r.value);
      ADD_FAILURE() << "accepted " << r.value << " (" << r.message << ")";
    }
    catch (const std::out_of_range& e)
    {
      EXPECT_STREQ(e.what(), r.message);
    }
    EXPECT_EQ(filter.get_slope(), T(2));
    EXPECT_EQ(filter.get_softness(), T(0.01));
    EXPECT_EQ(filter.inverse(), T(2));
    EXPECT_EQ(filter.table(), table);
  }
}

// The swap takes a table built outside the filter together with the settings it was built from,
// and hands the former table back in the caller's vector. The filter configured through its
// setters serves as the expected result.
TYPED_TEST(GainCompressorFilterTyped, SwappedInTableEqualsTheRebuiltOneAndTheOldComesBack)
{
  typedef TypeParam T;
  GainProbe<T> rebuilt(1);
  rebuilt.set_slope(T(4));
  rebuilt.set_softness(T(0.1));
  GainProbe<T> swapped(1);
  swapped.set_slope(T(2));
  const std::vector<T> previous = swapped.table();

  std::vector<T> table(Vesk::gain_table_size);
  Vesk::build_gain_table(table.data(), T(4), T(0.1));
  const T* handed = table.data();
  swapped.swap_gain_table(table, T(4), T(0.1));

  EXPECT_EQ(swapped.get_slope(), T(4));
  EXPECT_EQ(swapped.get_softness(), T(0.1));
  EXPECT_EQ(swapped.table().data(), handed) << "the table is taken over, not copied";
  EXPECT_EQ(swapped.table(), rebuilt.table());
  EXPECT_EQ(table, previous);
  FilterHarness<T> a(rebuilt), b(swapped);
  const std::vector<T> levels = {T(0), T(0.5), T(1), T(3), T(40), T(1e6)};
  EXPECT_EQ(a.run1(levels), b.run1(levels));
}

TYPED_TEST(GainCompressorFilterTyped, RefusedSwapChangesNothing)
{
  typedef TypeParam T;
  GainProbe<T> filter(1);
  filter.set_slope(T(2));
  filter.set_softness(T(0.01));
  const std::vector<T> table = filter.table();
  struct Refusal
  {
    std::size_t size;
    T slope, softness;
  };
  // Three refusals come from settings out of range with a table of the right size, two from a
  // table too short with valid settings. The filler 0.25 shows whether the offered vector was
  // touched.
  for (const Refusal& r : {Refusal{65536, T(0.5), T(1)}, Refusal{65536, T(3), T(0)}, Refusal{65536, T(3), T(-1)},
                           Refusal{65535, T(3), T(1)}, Refusal{0, T(3), T(1)}})
  {
    std::vector<T> offered(r.size, T(0.25));
    EXPECT_ANY_THROW(filter.swap_gain_table(offered, r.slope, r.softness))
        << r.size << " " << r.slope << " " << r.softness;
    EXPECT_EQ(offered, std::vector<T>(r.size, T(0.25)));
    EXPECT_EQ(filter.get_slope(), T(2));
    EXPECT_EQ(filter.get_softness(), T(0.01));
    EXPECT_EQ(filter.table(), table);
  }
}

TYPED_TEST(GainCompressorFilterTyped, BoundaryAndNanSettingsAreAccepted)
{
  typedef TypeParam T;
  const T nan = std::numeric_limits<T>::quiet_NaN();
  const T inf = std::numeric_limits<T>::infinity();
  GainProbe<T> filter(1);
  filter.set_slope(T(1));
  EXPECT_EQ(filter.table(), std::vector<T>(65536, T(1)));

  // NaN or infinite slope, NaN softness: entry 0 stays 1, every other entry is NaN.
  filter.set_slope(nan);
  EXPECT_TRUE(std::isnan(filter.get_slope()));
  filter.set_slope(inf);
  EXPECT_EQ(filter.get_slope(), inf);
  EXPECT_EQ(filter.table()[0], T(1));
  EXPECT_TRUE(std::isnan(filter.table()[1]));
  EXPECT_TRUE(std::isnan(filter.table()[65535]));
  // The slope goes back to a finite value first, so that the NaN entries that follow can come only
  // from the softness.
  filter.set_slope(T(2));
  filter.set_softness(nan);
  EXPECT_TRUE(std::isnan(filter.get_softness()));
  EXPECT_EQ(filter.table()[0], T(1));
  EXPECT_TRUE(std::isnan(filter.table()[1024]));
  filter.set_softness(T(0.01));

  // NaN threshold: every input reads the last entry; infinite threshold: every finite input the first.
  FilterHarness<T> harness(filter);
  filter.set_threshold(nan);
  EXPECT_EQ(harness.run1({0, 1, T(0.001)}), std::vector<T>(3, filter.table()[65535]));
  filter.set_threshold(inf);
  // The inverse is 0, so 1e30 and -1 both scale to a zero, of either sign, and truncate to index
  // 0. An infinite input would give infinity × 0, a NaN.
  EXPECT_EQ(filter.inverse(), T(0));
  EXPECT_EQ(harness.run1({0, 1, T(1e30), -1}), std::vector<T>(4, filter.table()[0]));
}

// The inverse comes straight from the decibels as 10^(-dB / 10), so 10 dB gives 0.1 and -3 dB
// gives 10^0.3 = 1.995.
TEST(GainCompressorFilter, ThresholdInDecibelsAndBack)
{
  GainProbe<double> filter(1);
  filter.set_threshold_db(10);
  EXPECT_EQ(filter.inverse(), 0.1);
  filter.set_threshold_db(-3);
  EXPECT_EQ(filter.inverse(), std::pow(10.0, 0.3));
  EXPECT_NEAR(filter.inverse(), 1.99526, 1e-5);
  EXPECT_NEAR(filter.get_threshold(), 0.501187, 1e-6);
  filter.set_threshold_db(std::numeric_limits<double>::quiet_NaN());
  EXPECT_TRUE(std::isnan(filter.inverse()));

  GainProbe<float> single(1);
  single.set_threshold_db(-3.0f);
  // In float the division by -10 is done in single precision and only the power in double;
  // dividing in double could round differently.
  EXPECT_EQ(single.inverse(), static_cast<float>(std::pow(10.0, static_cast<double>(-3.0f / -10.0f))));
  single.set_threshold_db(10.0f);
  EXPECT_EQ(single.inverse(), 0.1f);

  filter.set_threshold(49.0);
  // The threshold is read back as 1 / (1 / 49), with two roundings, which is why it is not exactly
  // 49.
  EXPECT_EQ(filter.get_threshold(), 49.00000000000001);
  single.set_threshold(7.0f);
  EXPECT_EQ(single.get_threshold(), 6.9999995f);
}

TEST(GainCompressorFilter, ChannelsAreLookedUpIndependently)
{
  GainProbe<double> filter(2);
  filter.set_slope(3);
  FilterHarness<double> harness(filter);
  const std::vector<std::vector<double>> out = harness.run({{1.0, 10.0}, {10.0, 0.0}});
  EXPECT_EQ(out[0], (std::vector<double>{filter.table()[1024], filter.table()[10240]}));
  EXPECT_EQ(out[1], (std::vector<double>{filter.table()[10240], filter.table()[0]}));
}

// Without channels there is no port to connect, and a pass must still return normally.
TEST(GainCompressorFilter, ZeroChannelsProcessNothing)
{
  Vesk::GainCompressorFilter<double> filter(0);
  filter.set_input_sampling_rate(44100);
  EXPECT_NO_THROW(filter.process(64));
}
} // namespace
