#ifndef VESK_DSP_DYNAMICS_TRUNCATION_H
#define VESK_DSP_DYNAMICS_TRUNCATION_H

#include <cstdint>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Vesk
{
/// Truncation toward zero as the processor's conversion does it, for every input: a NaN, an
/// infinity or a value whose truncation lies outside the result type gives the type's most
/// negative value (the "integer indefinite" of x86-64).
inline std::int32_t truncate_to_int32(double value)
{
#if defined(__SSE2__)
  return _mm_cvttsd_si32(_mm_set_sd(value));
#else
  return value > -2147483649.0 && value < 2147483648.0 ? static_cast<std::int32_t>(value)
                                                       : std::numeric_limits<std::int32_t>::min();
#endif
}

inline std::int32_t truncate_to_int32(float value)
{
#if defined(__SSE2__)
  return _mm_cvttss_si32(_mm_set_ss(value));
#else
  return value >= -2147483648.0f && value < 2147483648.0f ? static_cast<std::int32_t>(value)
                                                          : std::numeric_limits<std::int32_t>::min();
#endif
}

inline std::int64_t truncate_to_int64(double value)
{
#if defined(__SSE2__) && defined(__x86_64__)
  return _mm_cvttsd_si64(_mm_set_sd(value));
#else
  return value >= -9223372036854775808.0 && value < 9223372036854775808.0 ? static_cast<std::int64_t>(value)
                                                                          : std::numeric_limits<std::int64_t>::min();
#endif
}
} // namespace Vesk

#endif
