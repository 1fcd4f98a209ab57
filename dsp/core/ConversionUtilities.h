#ifndef VESK_DSP_CORE_CONVERSIONUTILITIES_H
#define VESK_DSP_CORE_CONVERSIONUTILITIES_H

namespace Vesk
{
/// Converts arrays of samples of type From into samples of type To.
/// An N-bit integer sample x stands for x × 2^-(N-1), a floating-point sample for itself, so full
/// scale is [-1, 1) in every type. Different types pass through a double in that scale;
/// integer targets truncate toward zero, saturate values beyond their range and give 0 for NaN.
/// From: signed char, short, int, long long, float, double, or char[3] (packed 24-bit,
/// least significant byte first, two's complement). To: short, int, long long, float, double.
template<typename From, typename To>
class ConversionUtilities
{
public:
  /// out[k] = conversion of in[offset + k × stride] for k in 0 .. size - 1; nothing for size ≤ 0.
  /// Equal types copy bit for bit. Allocates nothing, throws nothing.
  static void convert_array(const From* in, To* out, long long size, int offset, int stride);
};
} // namespace Vesk

#endif
