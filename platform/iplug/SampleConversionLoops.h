#pragma once

// The bodies of the conversion loops, compiled once per instruction set by
// SampleConversion.cpp and SampleConversionAvx2.cpp. Internal linkage, so
// each file keeps the code its own flags made.

#include "platform/iplug/SampleConversion.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double kMaxFloat = std::numeric_limits<float>::max();

inline bool WidenAndCheckLoop(const float* from, double* to, size_t n)
{
  int bad = 0;
  for (size_t i = 0; i < n; ++i)
  {
    const double x = static_cast<double>(from[i]);
    to[i] = x;
    bad |= !(std::fabs(x) <= SampleConversion::kMaxInput);
  }
  return bad != 0;
}

inline void NarrowLoop(const double* from, float* to, size_t n)
{
  for (size_t i = 0; i < n; ++i)
  {
    const double clamped = std::min(std::max(from[i], -kMaxFloat), kMaxFloat);
    to[i] = clamped == clamped ? static_cast<float>(clamped) : 0.0f;
  }
}
} // namespace
