/*
 * Converts strided runs of audio samples between numeric formats, writing them to a contiguous
 * output. When source and target types differ, each sample passes through a double in which
 * integer full scale maps to -1.0 up to about 1.0: Source scales it in, Target scales it out.
 * Equal types skip that step and are copied unchanged. The template body is defined here, so only
 * the type pairs instantiated at the end are available to other translation units.
 */
#include "dsp/core/ConversionUtilities.h"

#include "dsp/core/SaturatingCast.h"

#include <cstring>
#include <limits>
#include <type_traits>

namespace Vesk
{
namespace
{
/// Normalised double of one source sample.
template<typename From>
struct Source;

template<>
struct Source<signed char>
{
  // The factor is 2^-7, so -128 gives exactly -1.0 while 127 gives 0.9921875; the short and int
  // versions follow the same pattern with 2^-15 and 2^-31.
  static double normalise(signed char x) { return static_cast<double>(x) * 0.0078125; }
};

template<>
struct Source<short>
{
  static double normalise(short x) { return static_cast<double>(x) * 0.000030517578125; }
};

template<>
struct Source<int>
{
  static double normalise(int x) { return static_cast<double>(x) * 0.0000000004656612873077392578125; }
};

template<>
struct Source<long long>
{
  // 2^-63; the conversion to double rounds to nearest, ties to even.
  static double normalise(long long x)
  {
    return static_cast<double>(x) * 0.000000000000000000108420217248550443400745280086994171142578125;
  }
};

template<>
struct Source<float>
{
  static double normalise(float x) { return static_cast<double>(x); }
};

template<>
struct Source<double>
{
  static double normalise(double x) { return x; }
};

template<>
struct Source<char[3]>
{
  // Two's complement 24-bit value, scaled by 2^-23.
  static double normalise(const char (&x)[3])
  {
    // The lowest byte comes first. Going through unsigned char stops a byte of 0x80 or more from
    // sign-extending over the bits of the other bytes.
    const long value = static_cast<long>(static_cast<unsigned char>(x[0])) |
                       (static_cast<long>(static_cast<unsigned char>(x[1])) << 8) |
                       (static_cast<long>(static_cast<unsigned char>(x[2])) << 16);
    // Restores the sign: bytes FF FF FF read as 0xFFFFFF and become -1, and 00 00 80 becomes
    // -8388608, which scales to -1.0.
    const long signed_value = value >= 0x800000L ? value - 0x1000000L : value;
    return static_cast<double>(signed_value) * 0.00000011920928955078125;
  }
};

/// Target sample of one normalised double.
template<typename To>
struct Target
{
  static_assert(std::is_integral<To>::value, "integer targets only");

  static To denormalise(double value)
  {
    // 2^(N-1) as a double: the scale factor and, negated, the smallest value.
    constexpr double scale = -static_cast<double>(std::numeric_limits<To>::min());
    // The product can fall outside the range of To: 1.0 to short gives 32768, one above the
    // maximum of 32767. A plain cast would be undefined there.
    return saturating_cast<To>(value * scale);
  }
};

template<>
struct Target<float>
{
  // Floating-point targets are not clamped, so values beyond ±1.0 keep their excess.
  static float denormalise(double value) { return static_cast<float>(value); }
};

template<>
struct Target<double>
{
  static double denormalise(double value) { return value; }
};
} // namespace

template<typename From, typename To>
void ConversionUtilities<From, To>::convert_array(const From* in, To* out, long long size, int offset, int stride)
{
  if (size <= 0)
  {
    return;
  }
  // The caller keeps every index inside the 32-bit range; 64-bit stepping gives the same indices.
  long long index = offset;
  // Besides being quicker, the direct copy keeps every bit; a long long sent through double would
  // lose low bits beyond its 53-bit precision.
  if constexpr (std::is_same<From, To>::value)
  {
    if (stride == 1)
    {
      // memcpy requires that the input and output ranges do not overlap.
      std::memcpy(out, in + index, static_cast<std::size_t>(size) * sizeof(To));
      return;
    }
    for (long long k = 0; k < size; ++k, index += stride)
    {
      out[k] = in[index];
    }
  }
  else
  {
    for (long long k = 0; k < size; ++k, index += stride)
    {
      // Only the input is strided: offset 1 and stride 2 read in[1], in[3], in[5] into out[0],
      // out[1], out[2], which extracts the second channel of interleaved stereo.
      out[k] = Target<To>::denormalise(Source<From>::normalise(in[index]));
    }
  }
}

template class ConversionUtilities<signed char, short>;
template class ConversionUtilities<signed char, int>;
template class ConversionUtilities<signed char, long long>;
template class ConversionUtilities<signed char, float>;
template class ConversionUtilities<signed char, double>;
template class ConversionUtilities<short, short>;
template class ConversionUtilities<short, int>;
template class ConversionUtilities<short, long long>;
template class ConversionUtilities<short, float>;
template class ConversionUtilities<short, double>;
template class ConversionUtilities<int, short>;
template class ConversionUtilities<int, int>;
template class ConversionUtilities<int, long long>;
template class ConversionUtilities<int, float>;
template class ConversionUtilities<int, double>;
template class ConversionUtilities<long long, short>;
template class ConversionUtilities<long long, int>;
template class ConversionUtilities<long long, long long>;
template class ConversionUtilities<long long, float>;
template class ConversionUtilities<long long, double>;
template class ConversionUtilities<float, short>;
template class ConversionUtilities<float, int>;
template class ConversionUtilities<float, long long>;
template class ConversionUtilities<float, float>;
template class ConversionUtilities<float, double>;
template class ConversionUtilities<double, short>;
template class ConversionUtilities<double, int>;
template class ConversionUtilities<double, long long>;
template class ConversionUtilities<double, float>;
template class ConversionUtilities<double, double>;
// With From as char[3], indexing steps three bytes per sample, so offset and stride still count
// samples. This type serves as a source only.
template class ConversionUtilities<char[3], short>;
template class ConversionUtilities<char[3], int>;
template class ConversionUtilities<char[3], long long>;
template class ConversionUtilities<char[3], float>;
template class ConversionUtilities<char[3], double>;
} // namespace Vesk
