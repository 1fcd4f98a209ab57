// Compiled with -mavx2 -mfma: keep this file free of every include but the intrinsics.
#include "dsp/dynamics/GainTableKernels.h"

#if defined(__AVX2__) && defined(VESK_HAVE_SLEEF)
#include <immintrin.h>
#include <sleef.h>

namespace Vesk
{
  // Whole vectors, then one vector ending at the last entry, overlapping the one before: the
  // overlapped entries are written twice with the same value.

  void fill_gain_table_avx2(const double* level, double* gain, int count, double softness, double slope_minus_one, double slope)
  {
    const __m256d s = _mm256_set1_pd(softness);
    const __m256d minus_twenty = _mm256_set1_pd(-20.0);
    const __m256d sm1 = _mm256_set1_pd(slope_minus_one);
    const __m256d sl = _mm256_set1_pd(slope);
    for(int i = 0;; i += 4)
    {
      if(i > count - 4)
      {
        i = count - 4;
      }
      const __m256d l = _mm256_loadu_pd(level + i);
      __m256d k = _mm256_add_pd(_mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(l, l), s)), l);
      k = _mm256_div_pd(k, minus_twenty);
      const __m256d e = _mm256_div_pd(_mm256_mul_pd(sm1, k), sl);
      _mm256_storeu_pd(gain + i, Sleef_exp10d4_u10avx2(e));
      if(i == count - 4)
      {
        break;
      }
    }
  }

  void fill_gain_table_avx2(const float* level, float* gain, int count, float softness, float slope_minus_one, float slope)
  {
    const __m128 s = _mm_set1_ps(softness);
    const __m128 minus_twenty = _mm_set1_ps(-20.0f);
    const __m128 sm1 = _mm_set1_ps(slope_minus_one);
    const __m128 sl = _mm_set1_ps(slope);
    for(int i = 0;; i += 4)
    {
      if(i > count - 4)
      {
        i = count - 4;
      }
      const __m128 l = _mm_loadu_ps(level + i);
      __m128 k = _mm_add_ps(_mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(l, l), s)), l);
      k = _mm_div_ps(k, minus_twenty);
      const __m128 e = _mm_div_ps(_mm_mul_ps(sm1, k), sl);
      _mm_storeu_ps(gain + i, _mm256_cvtpd_ps(Sleef_exp10d4_u10avx2(_mm256_cvtps_pd(e))));
      if(i == count - 4)
      {
        break;
      }
    }
  }
}
#endif
