/*
 * Checks array conversion between sample types: how size, offset and stride select the input, and
 * which value each pair of types produces. Integer samples stand for fractions of full scale, so a
 * 16-bit value is divided by 32768 on its way to floating point and multiplied by 65536 on its way
 * to 32 bits. Most value tests go through two helpers that convert a single sample, and they
 * compare exactly because rounding, truncation and saturation are what is being tested.
 */
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/core/ConversionUtilities.h"

namespace
{
using Vesk::ConversionUtilities;

// From is deduced from the argument, so the literal's type picks the conversion:
// convert<short>(-1) starts from int, convert<short>(-1.0) from double.
template<typename To, typename From>
To convert(From x)
{
  To out;
  ConversionUtilities<From, To>::convert_array(&x, &out, 1, 0, 1);
  return out;
}

// Bytes are given least significant first, the order in which they lie in memory.
template<typename To>
To convert_packed(unsigned char low, unsigned char middle, unsigned char high)
{
  // The casts are required: brace initialisation rejects narrowing an unsigned char variable to a
  // signed char.
  const char sample[1][3] = {{static_cast<char>(low), static_cast<char>(middle), static_cast<char>(high)}};
  To out;
  ConversionUtilities<char[3], To>::convert_array(sample, &out, 1, 0, 1);
  return out;
}

// 2^63 itself does not fit in a long long, so the result is built from the maximum, 2^63 - 1. n
// must be at least 1.
long long two_to_63_minus(long long n)
{
  return std::numeric_limits<long long>::max() - (n - 1);
}

// Covers both an equal-type pair and a converting pair; a negative size must act as empty, not as
// a huge count.
TEST(ConversionStepping, EmptyOrNegativeSizeTouchesNothing)
{
  const double in[2] = {0.25, 0.5};
  for (long long size : {0LL, -1LL, -1000LL})
  {
    double same[2] = {7, 7};
    ConversionUtilities<double, double>::convert_array(in, same, size, 0, 1);
    EXPECT_EQ(same[0], 7);
    short other[2] = {7, 7};
    ConversionUtilities<double, short>::convert_array(in, other, size, 0, 1);
    EXPECT_EQ(other[0], 7);
  }
}

TEST(ConversionStepping, OffsetAndStrideStepTheInputOnly)
{
  const short in[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  int out[4] = {-1, -1, -1, -1};
  // Size counts outputs: offset 1 and stride 2 read inputs 1, 3 and 5 into three consecutive
  // outputs, leaving the fourth alone.
  ConversionUtilities<short, int>::convert_array(in, out, 3, 1, 2);
  EXPECT_EQ(out[0], 1 * 65536);
  EXPECT_EQ(out[1], 3 * 65536);
  EXPECT_EQ(out[2], 5 * 65536);
  EXPECT_EQ(out[3], -1);

  // A stride of 0 repeats the sample at the offset.
  ConversionUtilities<short, int>::convert_array(in, out, 3, 6, 0);
  EXPECT_EQ(out[0], 6 * 65536);
  EXPECT_EQ(out[2], 6 * 65536);

  // A negative stride walks backwards: the fourth sample read is at 7 - 3 * 2 = 1.
  ConversionUtilities<short, int>::convert_array(in, out, 4, 7, -2);
  EXPECT_EQ(out[0], 7 * 65536);
  EXPECT_EQ(out[3], 1 * 65536);
}

TEST(ConversionStepping, EqualTypesCopyBitForBit)
{
  std::vector<double> in(12);
  for (std::size_t k = 0; k < in.size(); ++k)
  {
    in[k] = 0.1 * static_cast<double>(k);
  }
  // A NaN is unequal to itself and -0.0 equals 0.0 under ==, so these samples are compared as
  // bytes.
  const std::uint64_t payload_nan = 0x7ff8000000001234ULL;
  std::memcpy(&in[6], &payload_nan, sizeof(double));
  in[7] = -0.0;

  std::vector<double> out(4, 9.0);
  ConversionUtilities<double, double>::convert_array(in.data(), out.data(), 3, 5, 1);
  EXPECT_EQ(std::memcmp(out.data(), &in[5], 3 * sizeof(double)), 0);
  EXPECT_EQ(out[3], 9.0);

  // Stride 3 reads inputs 0, 3, 6 and 9, so the NaN lands in out[2].
  ConversionUtilities<double, double>::convert_array(in.data(), out.data(), 4, 0, 3);
  EXPECT_EQ(std::memcmp(&out[2], &in[6], sizeof(double)), 0);
  EXPECT_EQ(out[3], in[9]);
  EXPECT_EQ(out[1], in[3]);

  // These values need more than the 53 significant bits of a double, so a copy passing through
  // floating point would round them.
  const long long big[2] = {std::numeric_limits<long long>::max(), std::numeric_limits<long long>::min() + 1};
  long long copied[2] = {0, 0};
  ConversionUtilities<long long, long long>::convert_array(big, copied, 2, 0, 1);
  EXPECT_EQ(copied[0], big[0]);
  EXPECT_EQ(copied[1], big[1]);
}

TEST(ConversionValues, FullScaleEnds)
{
  EXPECT_EQ(convert<short>(-1.0), -32768);
  EXPECT_EQ(convert<int>(-1.0f), std::numeric_limits<int>::min());
  EXPECT_EQ(convert<long long>(-1.0), std::numeric_limits<long long>::min());
  EXPECT_EQ(convert<int>(static_cast<short>(-32768)), std::numeric_limits<int>::min());
  EXPECT_EQ(convert<short>(std::numeric_limits<long long>::min()), -32768);
  EXPECT_EQ(convert<double>(static_cast<signed char>(-128)), -1.0);
  EXPECT_EQ(convert<double>(static_cast<short>(32767)), 0.999969482421875);
  // 127 * 256 is 32512: widening scales by a power of two and does not stretch 127 to 32767.
  EXPECT_EQ(convert<short>(static_cast<signed char>(127)), 32512);
  // The largest double below 1. Times 32768 it is just under 32768 and truncates to 32767, where
  // rounding would go out of range.
  const double below_one = 1.0 - std::ldexp(1.0, -53);
  EXPECT_EQ(convert<short>(below_one), 32767);
  EXPECT_EQ(convert<int>(below_one), 2147483647);
}

// The factors are 2^16, 2^32 and 2^48, the differences in width, and each product still fits its
// target.
TEST(ConversionValues, WideningIsExact)
{
  EXPECT_EQ(convert<int>(static_cast<short>(-12345)), -12345 * 65536);
  EXPECT_EQ(convert<long long>(static_cast<int>(-2000000001)), -2000000001LL * (1LL << 32));
  EXPECT_EQ(convert<long long>(static_cast<short>(32767)), 32767LL << 48);
}

// -1 / 65536 truncates to 0, whereas an arithmetic right shift would give -1. The values around
// 65536 and 2^48 mark where the first non-zero result appears.
TEST(ConversionValues, TruncationTowardZero)
{
  EXPECT_EQ(convert<short>(-0.000000001), 0);
  // -0.000000001 * 2^31 is about -2.147, cut to -2; at 16 bits the same input is far below one
  // step.
  EXPECT_EQ(convert<int>(-0.000000001), -2);
  EXPECT_EQ(convert<short>(-1), 0);
  EXPECT_EQ(convert<short>(65535), 0);
  EXPECT_EQ(convert<short>(-65535), 0);
  EXPECT_EQ(convert<short>(65536), 1);
  EXPECT_EQ(convert<short>(-65536), -1);
  EXPECT_EQ(convert<short>(1LL << 48), 1);
  EXPECT_EQ(convert<short>((1LL << 48) - 1), 0);
  EXPECT_EQ(convert<short>(0.75f / 32768), 0);
  EXPECT_EQ(convert<short>(-1.75 / 32768), -1);
}

TEST(ConversionValues, LongLongIsRoundedToDoubleFirst)
{
  EXPECT_EQ(convert<double>(std::numeric_limits<long long>::max()), 1.0);
  EXPECT_EQ(convert<float>(std::numeric_limits<long long>::max()), 1.0f);
  // Ties to even at 2^63 - 512; one below rounds down to 2^63 - 1024.
  EXPECT_EQ(convert<double>(two_to_63_minus(512)), 1.0);
  EXPECT_EQ(convert<double>(two_to_63_minus(513)), 1.0 - std::ldexp(1.0, -53));
  // 2^53 + 1 lies midway between two doubles and goes to the even one, 2^53; divided by 2^63 that
  // is 2^-10.
  EXPECT_EQ(convert<double>((1LL << 53) + 1), std::ldexp(1.0, -10));
}

// Floats just below 2^31 are 128 apart. 2147483647 - 63 is 2^31 - 64, a tie that goes up to 2^31
// and so to 1.0; one less rounds down. A double holds every int exactly.
TEST(ConversionValues, IntToFloatRoundsToNearest)
{
  EXPECT_EQ(convert<float>(2147483647), 1.0f);
  EXPECT_EQ(convert<float>(2147483647 - 63), 1.0f);
  EXPECT_LT(convert<float>(2147483647 - 64), 1.0f);
  EXPECT_EQ(convert<double>(2147483647), 1.0 - std::ldexp(1.0, -31));
}

// Even 1.0 is out of range: scaled to 16 bits it is 32768, one above the maximum. A plain cast of
// an out-of-range value or NaN to an integer is undefined in C++, so these results must be chosen
// explicitly.
TEST(ConversionValues, OutOfRangeSaturatesAndNanGivesZero)
{
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (double high : {1.0, 1.5, 1e300, inf})
  {
    EXPECT_EQ(convert<short>(high), 32767) << high;
    EXPECT_EQ(convert<int>(high), std::numeric_limits<int>::max()) << high;
    EXPECT_EQ(convert<long long>(high), std::numeric_limits<long long>::max()) << high;
  }
  for (double low : {-1.5, -1e300, -inf})
  {
    EXPECT_EQ(convert<short>(low), -32768) << low;
    EXPECT_EQ(convert<int>(low), std::numeric_limits<int>::min()) << low;
    EXPECT_EQ(convert<long long>(low), std::numeric_limits<long long>::min()) << low;
  }
  EXPECT_EQ(convert<short>(nan), 0);
  EXPECT_EQ(convert<int>(std::numeric_limits<float>::quiet_NaN()), 0);
  EXPECT_EQ(convert<long long>(-nan), 0);
  // A long long near full scale normalises to 1.0, which fits neither short nor int.
  EXPECT_EQ(convert<short>(std::numeric_limits<long long>::max()), 32767);
  EXPECT_EQ(convert<int>(two_to_63_minus(512)), std::numeric_limits<int>::max());
  // Just below -1 the truncated product is still the minimum.
  EXPECT_EQ(convert<short>(-32768.5 / 32768), -32768);
}

// Floating-point targets are not clamped: infinity, NaN and the sign of zero carry through, while
// integer targets turn a subnormal or -0.0 into 0.
TEST(ConversionValues, FloatingPointTargets)
{
  EXPECT_TRUE(std::isinf(convert<float>(1e300)));
  EXPECT_TRUE(std::isnan(convert<float>(std::numeric_limits<double>::quiet_NaN())));
  EXPECT_TRUE(std::isnan(convert<double>(std::numeric_limits<float>::quiet_NaN())));
  EXPECT_EQ(convert<double>(0.1f), static_cast<double>(0.1f));
  EXPECT_EQ(convert<float>(0.1), 0.1f);
  EXPECT_TRUE(std::signbit(convert<float>(-0.0)));
  EXPECT_TRUE(std::signbit(convert<double>(-0.0f)));
  const double subnormal = std::numeric_limits<double>::denorm_min();
  EXPECT_EQ(convert<int>(subnormal), 0);
  EXPECT_EQ(convert<short>(-std::numeric_limits<float>::denorm_min()), 0);
  EXPECT_EQ(convert<long long>(-0.0), 0);
  EXPECT_EQ(convert<double>(std::numeric_limits<float>::denorm_min()),
            static_cast<double>(std::numeric_limits<float>::denorm_min()));
}

// Bytes 56 34 12 form 0x123456, divided by 2^23 for floating point or given a zero low byte for
// int. The top bit of the third byte is the sign, so ff ff ff is -1, which becomes -(2^40) in 64
// bits.
TEST(ConversionValues, PackedTwentyFourBitIsTwosComplement)
{
  EXPECT_EQ(convert_packed<double>(0xff, 0xff, 0x7f), 8388607.0 / 8388608.0);
  EXPECT_EQ(convert_packed<double>(0x00, 0x00, 0x80), -1.0);
  EXPECT_EQ(convert_packed<double>(0x01, 0x00, 0x00), std::ldexp(1.0, -23));
  EXPECT_EQ(convert_packed<double>(0xff, 0xff, 0xff), -std::ldexp(1.0, -23));
  EXPECT_EQ(convert_packed<double>(0x56, 0x34, 0x12), 0x123456 / 8388608.0);
  EXPECT_EQ(convert_packed<short>(0xff, 0xff, 0x7f), 32767);
  EXPECT_EQ(convert_packed<short>(0x00, 0x00, 0x80), -32768);
  EXPECT_EQ(convert_packed<int>(0x56, 0x34, 0x12), 0x12345600);
  EXPECT_EQ(convert_packed<float>(0x00, 0x00, 0x40), 0.5f);
  EXPECT_EQ(convert_packed<long long>(0xff, 0xff, 0xff), -(1LL << 40));
}

// Stride counts whole samples, so 2 skips six bytes. The middle sample is near full scale and
// would stand out if it were read.
TEST(ConversionValues, PackedSamplesAreThreeBytesApart)
{
  const char samples[3][3] = {{0x00, 0x00, 0x40}, {0x7f, 0x7f, 0x7f}, {0x00, 0x00, static_cast<char>(0xc0)}};
  double out[2] = {0, 0};
  ConversionUtilities<char[3], double>::convert_array(samples, out, 2, 0, 2);
  EXPECT_EQ(out[0], 0.5);
  EXPECT_EQ(out[1], -0.5);
}
} // namespace
