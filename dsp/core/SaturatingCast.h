#ifndef VESK_DSP_CORE_SATURATINGCAST_H
#define VESK_DSP_CORE_SATURATINGCAST_H

#include <limits>
#include <type_traits>

namespace Vesk
{
/// `value` in a signed integer type, as the library's conversions give it: truncated toward
/// zero inside the type's range, its largest or smallest value at or beyond that range, and 0
/// for NaN.
template<typename Integer>
inline Integer saturating_cast(double value)
{
  static_assert(std::is_integral<Integer>::value && std::is_signed<Integer>::value, "signed integers only");
  // 2^(N-1) as a double. Inside [-limit, limit) the truncation fits the type. Below it the
  // truncated value is either the minimum itself or out of range, so both saturate to the
  // minimum. NaN fails every comparison.
  constexpr double limit = -static_cast<double>(std::numeric_limits<Integer>::min());
  if (value >= limit)
  {
    return std::numeric_limits<Integer>::max();
  }
  if (value >= -limit)
  {
    return static_cast<Integer>(value);
  }
  if (value < -limit)
  {
    return std::numeric_limits<Integer>::min();
  }
  return 0;
}
} // namespace Vesk

#endif
