/*
 * Fills a compressor's gain table from slope and softness, using the widest kernel the processor
 * runs unless another was chosen. The build_gain_table overloads all end in build(), which writes
 * entry 0 itself and hands the other 65,535 to one kernel. Kernels read levels that are computed
 * once and shared by later builds, so a rebuild costs no logarithms. The kernel choice is one
 * atomic for the whole process, read once at the start of a build that names no kernel.
 */
#include "dsp/dynamics/GainTableBuilder.h"

#include <atomic>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "dsp/dynamics/ProcessorFeatures.h"

#include <sleef.h>

#if defined(__x86_64__)
#define VESK_GAIN_TABLE_X86 1
#include <emmintrin.h>

#include "dsp/dynamics/GainTableKernels.h"
#endif

namespace Vesk
{
namespace
{
/// Entries 1 … 65,535 have a level; entry 0 is 1.
constexpr int nb_levels = gain_table_size - 1;

/// L = 10·log10(c / 1024) for c = 1 … 65,535; c / 1024 is exact. The double table counts with
/// a double counter, the float one with an integer converted to float, as the curve is defined.
struct Levels
{
  std::vector<double> double_levels;
  std::vector<float> float_levels;

  // Both precisions are filled together, so the first build of either type pays for the two
  // vectors, and later builds allocate nothing.
  Levels()
    : double_levels(nb_levels)
    , float_levels(nb_levels)
  {
    double c = 1.0;
    for (int i = 0; i < nb_levels; ++i)
    {
      // Index i holds the level of table entry i + 1: i = 1023 gives c = 1024, a ratio of 1 and a
      // level of 0.
      double_levels[i] = std::log10(c * 0.0009765625) * 10.0;
      c = c + 1.0;
    }
    for (int i = 0; i < nb_levels; ++i)
    {
      float_levels[i] = log10f(static_cast<float>(i + 1) * 0.0009765625f) * 10.0f;
    }
  }
};

const Levels& levels()
{
  // Built on the first call; C++ makes concurrent first callers wait until the construction is
  // complete.
  static const Levels table;
  return table;
}

// Settings of one rebuild, with slope − 1 formed as slope + (−1).
template<typename T>
struct Curve
{
  T softness;
  T slope_minus_one;
  T slope;
};

template<typename T>
Curve<T> curve(T slope, T softness)
{
  return Curve<T>{softness, slope + static_cast<T>(-1.0), slope};
}

void fill_portable(const double* level, double* gain, const Curve<double>& c)
{
  for (int i = 0; i < nb_levels; ++i)
  {
    const double l = level[i];
    // Far below the threshold the root nearly cancels l, so the exponent tends to 0 and the gain
    // to 1. At l = 10 with slope 2 and a tiny softness, k is about 20, then -1 after the division,
    // e is -0.5 and the gain about 0.316.
    double k = std::sqrt(l * l + c.softness) + l;
    k = k / -20.0;
    double e = c.slope_minus_one * k;
    e = e / c.slope;
    gain[i] = Sleef_cinz_exp10d1_u10purec(e);
  }
}

void fill_portable(const float* level, float* gain, const Curve<float>& c)
{
  for (int i = 0; i < nb_levels; ++i)
  {
    const float l = level[i];
    float k = std::sqrt(l * l + c.softness) + l;
    k = k / -20.0f;
    float e = c.slope_minus_one * k;
    e = e / c.slope;
    // The exponent is rounded to float at each step before it is widened; forming it in double
    // would change the bits and break the match with the vector kernels.
    gain[i] = static_cast<float>(Sleef_cinz_exp10d1_u10purec(static_cast<double>(e)));
  }
}

#if VESK_GAIN_TABLE_X86
// Each vector kernel runs over whole vectors and finishes with one vector that ends at the
// last entry, overlapping the one before: the overlapped entries are written twice, equally.

void fill_sse2(const double* level, double* gain, const Curve<double>& c)
{
  const __m128d softness = _mm_set1_pd(c.softness);
  const __m128d minus_twenty = _mm_set1_pd(-20.0);
  const __m128d slope_minus_one = _mm_set1_pd(c.slope_minus_one);
  const __m128d slope = _mm_set1_pd(c.slope);
  for (int i = 0;; i += 2)
  {
    // The loop has no condition of its own: this clamp and the equality test below end it. Since
    // 65,535 is odd, i reaches 65,534, is pulled back to 65,533, and that last pair rewrites one
    // entry.
    if (i > nb_levels - 2)
    {
      i = nb_levels - 2;
    }
    const __m128d l = _mm_loadu_pd(level + i);
    __m128d k = _mm_add_pd(_mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(l, l), softness)), l);
    k = _mm_div_pd(k, minus_twenty);
    const __m128d e = _mm_div_pd(_mm_mul_pd(slope_minus_one, k), slope);
    _mm_storeu_pd(gain + i, Sleef_cinz_exp10d2_u10sse2(e));
    if (i == nb_levels - 2)
    {
      break;
    }
  }
}

void fill_sse2(const float* level, float* gain, const Curve<float>& c)
{
  const __m128 softness = _mm_set1_ps(c.softness);
  const __m128 minus_twenty = _mm_set1_ps(-20.0f);
  const __m128 slope_minus_one = _mm_set1_ps(c.slope_minus_one);
  const __m128 slope = _mm_set1_ps(c.slope);
  for (int i = 0;; i += 4)
  {
    if (i > nb_levels - 4)
    {
      i = nb_levels - 4;
    }
    const __m128 l = _mm_loadu_ps(level + i);
    __m128 k = _mm_add_ps(_mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(l, l), softness)), l);
    k = _mm_div_ps(k, minus_twenty);
    const __m128 e = _mm_div_ps(_mm_mul_ps(slope_minus_one, k), slope);
    // Four float exponents need two double calls. The high pair is moved down to be widened, and
    // the two rounded halves are joined again in their order.
    const __m128 low = _mm_cvtpd_ps(Sleef_cinz_exp10d2_u10sse2(_mm_cvtps_pd(e)));
    const __m128 high = _mm_cvtpd_ps(Sleef_cinz_exp10d2_u10sse2(_mm_cvtps_pd(_mm_movehl_ps(e, e))));
    _mm_storeu_ps(gain + i, _mm_movelh_ps(low, high));
    if (i == nb_levels - 4)
    {
      break;
    }
  }
}

#endif

// The kernel of the calls that name none; negative for the best one.
std::atomic<int> chosen_kernel(-1);

GainTableKernel chosen_gain_table_kernel()
{
  // Relaxed order is enough, because the number stands alone and no other data is published with
  // it.
  const int chosen = chosen_kernel.load(std::memory_order_relaxed);
  return chosen < 0 ? best_gain_table_kernel() : static_cast<GainTableKernel>(chosen);
}

template<typename T>
void build(GainTableKernel kernel, T* table, T slope, T softness)
{
  const Curve<T> c = curve(slope, softness);
  const Levels& all = levels();
  const T* level;
  // The branch has to be decided at compile time: the pointer types differ, so the discarded
  // assignment would not compile.
  if constexpr (sizeof(T) == sizeof(double))
  {
    level = all.double_levels.data();
  }
  else
  {
    level = all.float_levels.data();
  }
  // Entry 0 stands for zero power, whose level would be minus infinity and would turn the formula
  // into NaN, so it is written directly.
  table[0] = static_cast<T>(1.0);
  T* gain = table + 1;
  // The kernel is not checked here; the caller must name one that is available. Where the x86
  // kernels are not built in, every value falls to the portable loop.
  switch (kernel)
  {
#if VESK_GAIN_TABLE_X86
  case GainTableKernel::avx512:
    fill_gain_table_avx512(level, gain, nb_levels, c.softness, c.slope_minus_one, c.slope);
    break;
  case GainTableKernel::avx2:
    fill_gain_table_avx2(level, gain, nb_levels, c.softness, c.slope_minus_one, c.slope);
    break;
  case GainTableKernel::sse2:
    fill_sse2(level, gain, c);
    break;
#endif
  default:
    fill_portable(level, gain, c);
    break;
  }
}
} // namespace

bool gain_table_kernel_available(GainTableKernel kernel)
{
  switch (kernel)
  {
  case GainTableKernel::portable:
    return true;
#if VESK_GAIN_TABLE_X86
  case GainTableKernel::sse2:
    return true;
  case GainTableKernel::avx2:
    return processor_features().avx2_fma;
  case GainTableKernel::avx512:
    return processor_features().avx512f;
#endif
  default:
    return false;
  }
}

GainTableKernel best_gain_table_kernel()
{
  // Tried from widest to narrowest, and kept for the life of the process.
  static const GainTableKernel best = gain_table_kernel_available(GainTableKernel::avx512) ? GainTableKernel::avx512
                                      : gain_table_kernel_available(GainTableKernel::avx2) ? GainTableKernel::avx2
                                      : gain_table_kernel_available(GainTableKernel::sse2) ? GainTableKernel::sse2
                                                                                           : GainTableKernel::portable;
  return best;
}

void use_gain_table_kernel(GainTableKernel kernel)
{
  // Checked before the store, so a refused kernel leaves the earlier choice in force.
  if (!gain_table_kernel_available(kernel))
  {
    throw std::invalid_argument("This gain table kernel is not available on this processor");
  }
  chosen_kernel.store(static_cast<int>(kernel), std::memory_order_relaxed);
}

void build_gain_table(double* table, double slope, double softness)
{
  build(chosen_gain_table_kernel(), table, slope, softness);
}

void build_gain_table(float* table, float slope, float softness)
{
  build(chosen_gain_table_kernel(), table, slope, softness);
}

void build_gain_table(GainTableKernel kernel, double* table, double slope, double softness)
{
  build(kernel, table, slope, softness);
}

void build_gain_table(GainTableKernel kernel, float* table, float slope, float softness)
{
  build(kernel, table, slope, softness);
}
} // namespace Vesk
