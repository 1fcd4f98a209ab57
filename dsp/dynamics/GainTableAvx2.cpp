// Compiled with -mavx2: keep this file free of every include but the intrinsics.
#include "dsp/dynamics/GainTableKernels.h"

#if defined(__AVX2__)
#include <immintrin.h>
#include <sleef.h>

namespace Vesk
{
namespace
{
// Vector v starts at entry 4·v; the last one ends at entry count and may overlap the one
// before, whose entries it writes again, equally.
inline int vector_start(int v, int count)
{
  return 4 * v < count - 4 ? 4 * v : count - 4;
}

/// Vectors whose exponents are formed ahead.
constexpr int ahead = 4;

/// Raises vectors 0 … nb_vectors − 1 from exponents that exponent(v) forms, ahead of use.
template<typename Exponent, typename Store>
inline void raise_ahead(int nb_vectors, Exponent exponent, Store store)
{
  alignas(32) double pending[4 * ahead];
  for (int v = 0; v < ahead && v < nb_vectors; ++v)
  {
    _mm256_store_pd(pending + 4 * v, exponent(v));
  }
  for (int v = 0; v < nb_vectors; ++v)
  {
    double* slot = pending + 4 * (v % ahead);
    const __m256d e = _mm256_load_pd(slot);
    if (v + ahead < nb_vectors)
    {
      _mm256_store_pd(slot, exponent(v + ahead));
    }
    store(v, Sleef_cinz_exp10d4_u10avx(e));
  }
}
} // namespace

// The exponents of a vector are formed a few vectors ahead of the one SLEEF raises, so the
// divisions run in the shadow of the calls.

void fill_gain_table_avx2(const double* level, double* gain, int count, double softness, double slope_minus_one,
                          double slope)
{
  const __m256d s = _mm256_set1_pd(softness);
  const __m256d minus_twenty = _mm256_set1_pd(-20.0);
  const __m256d sm1 = _mm256_set1_pd(slope_minus_one);
  const __m256d sl = _mm256_set1_pd(slope);
  const auto exponent = [&](int v) {
    const __m256d l = _mm256_loadu_pd(level + vector_start(v, count));
    __m256d k = _mm256_add_pd(_mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(l, l), s)), l);
    k = _mm256_div_pd(k, minus_twenty);
    return _mm256_div_pd(_mm256_mul_pd(sm1, k), sl);
  };
  raise_ahead((count + 3) / 4, exponent, [&](int v, __m256d g) { _mm256_storeu_pd(gain + vector_start(v, count), g); });
}

void fill_gain_table_avx2(const float* level, float* gain, int count, float softness, float slope_minus_one,
                          float slope)
{
  const __m128 s = _mm_set1_ps(softness);
  const __m128 minus_twenty = _mm_set1_ps(-20.0f);
  const __m128 sm1 = _mm_set1_ps(slope_minus_one);
  const __m128 sl = _mm_set1_ps(slope);
  const auto exponent = [&](int v) {
    const __m128 l = _mm_loadu_ps(level + vector_start(v, count));
    __m128 k = _mm_add_ps(_mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(l, l), s)), l);
    k = _mm_div_ps(k, minus_twenty);
    return _mm256_cvtps_pd(_mm_div_ps(_mm_mul_ps(sm1, k), sl));
  };
  raise_ahead((count + 3) / 4, exponent,
              [&](int v, __m256d g) { _mm_storeu_ps(gain + vector_start(v, count), _mm256_cvtpd_ps(g)); });
}
} // namespace Vesk
#endif
