// Compiled with -mavx512f: keep this file free of every include but the intrinsics.
#include "dsp/dynamics/GainTableKernels.h"

#if defined(__AVX512F__)
#if defined(__GNUC__) && !defined(__clang__)
// GCC 12's AVX-512 intrinsics pass a deliberately undefined operand to their masked builtins.
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#include <sleef.h>

namespace Vesk
{
// Whole vectors, then one vector ending at the last entry, overlapping the one before: the
// overlapped entries are written twice with the same value.

void fill_gain_table_avx512(const double* level, double* gain, int count, double softness, double slope_minus_one,
                            double slope)
{
  const __m512d s = _mm512_set1_pd(softness);
  const __m512d minus_twenty = _mm512_set1_pd(-20.0);
  const __m512d sm1 = _mm512_set1_pd(slope_minus_one);
  const __m512d sl = _mm512_set1_pd(slope);
  for (int i = 0;; i += 8)
  {
    if (i > count - 8)
    {
      i = count - 8;
    }
    const __m512d l = _mm512_loadu_pd(level + i);
    __m512d k = _mm512_add_pd(_mm512_sqrt_pd(_mm512_add_pd(_mm512_mul_pd(l, l), s)), l);
    k = _mm512_div_pd(k, minus_twenty);
    const __m512d e = _mm512_div_pd(_mm512_mul_pd(sm1, k), sl);
    _mm512_storeu_pd(gain + i, Sleef_cinz_exp10d8_u10avx512fnofma(e));
    if (i == count - 8)
    {
      break;
    }
  }
}

void fill_gain_table_avx512(const float* level, float* gain, int count, float softness, float slope_minus_one,
                            float slope)
{
  const __m256 s = _mm256_set1_ps(softness);
  const __m256 minus_twenty = _mm256_set1_ps(-20.0f);
  const __m256 sm1 = _mm256_set1_ps(slope_minus_one);
  const __m256 sl = _mm256_set1_ps(slope);
  for (int i = 0;; i += 8)
  {
    if (i > count - 8)
    {
      i = count - 8;
    }
    const __m256 l = _mm256_loadu_ps(level + i);
    __m256 k = _mm256_add_ps(_mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(l, l), s)), l);
    k = _mm256_div_ps(k, minus_twenty);
    const __m256 e = _mm256_div_ps(_mm256_mul_ps(sm1, k), sl);
    _mm256_storeu_ps(gain + i, _mm512_cvtpd_ps(Sleef_cinz_exp10d8_u10avx512fnofma(_mm512_cvtps_pd(e))));
    if (i == count - 8)
    {
      break;
    }
  }
}
} // namespace Vesk
#endif
