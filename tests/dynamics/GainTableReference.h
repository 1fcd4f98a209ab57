#ifndef VESK_TESTS_DYNAMICS_GAINTABLEREFERENCE_H
#define VESK_TESTS_DYNAMICS_GAINTABLEREFERENCE_H

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

namespace VeskTest
{
/// The gain table computed the straightforward way, one entry after the other with log10, sqrt
/// and pow in the order the curve is defined, into `table` (which keeps its storage).
inline void fill_reference_gain_table(std::vector<double>& table, double slope, double softness)
{
  table.clear();
  table.push_back(1.0);
  double c = 1.0;
  for (int i = 1; i < 65536; ++i)
  {
    const double x = c * 0.0009765625;
    const double l = std::log10(x) * 10.0;
    double k = std::sqrt(l * l + softness) + l;
    k = k / -20.0;
    double e = (slope + (-1.0)) * k;
    e = e / slope;
    table.push_back(std::pow(10.0, e));
    c = c + 1.0;
  }
}

inline std::vector<double> reference_gain_table(double slope, double softness)
{
  std::vector<double> table;
  fill_reference_gain_table(table, slope, softness);
  return table;
}

inline std::vector<float> reference_gain_table(float slope, float softness)
{
  std::vector<float> table;
  table.push_back(1.0f);
  for (int i = 1; i < 65536; ++i)
  {
    const float x = static_cast<float>(i) * 0.0009765625f;
    const float l = log10f(x) * 10.0f;
    float k = std::sqrt(l * l + softness) + l;
    k = k / -20.0f;
    float e = (slope + (-1.0f)) * k;
    e = e / slope;
    table.push_back(static_cast<float>(std::pow(10.0, static_cast<double>(e))));
  }
  return table;
}

/// Units in the last place between two finite or infinite values of one sign convention:
/// the distance between their positions on the ordered line of representable values.
template<typename T>
long long ulp_distance(T a, T b)
{
  typedef typename std::conditional<sizeof(T) == 8, std::int64_t, std::int32_t>::type Int;
  Int ia, ib;
  std::memcpy(&ia, &a, sizeof a);
  std::memcpy(&ib, &b, sizeof b);
  const Int sign = std::numeric_limits<Int>::min();
  const long long oa = ia < 0 ? static_cast<long long>(sign) - ia : ia;
  const long long ob = ib < 0 ? static_cast<long long>(sign) - ib : ib;
  return oa > ob ? oa - ob : ob - oa;
}
} // namespace VeskTest

#endif
