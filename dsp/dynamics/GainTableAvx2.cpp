// Compiled with -mavx2: keep this file free of every include but the intrinsics.
#include "dsp/dynamics/GainTableKernels.h"

#if defined(__AVX2__)
#include <immintrin.h>
#include <sleef.h>

namespace Vesk
{
  namespace
  {
    // Exponents of a stretch of entries are formed first, then raised: the divisions and the
    // calls to SLEEF then run each in a tight loop of their own.
    constexpr int stretch = 256;

    // Calls fill(first, n) for stretches of n ≥ 4 entries that cover 0 … count − 1; the last one
    // ends at count and may overlap the one before, whose entries it writes again, equally.
    template<typename Fill>
    void by_stretches(int count, Fill fill)
    {
      for(int first = 0; first < count; first += stretch)
      {
        int n = count - first < stretch ? count - first : stretch;
        if(n < 4)
        {
          first = count - 4;
          n = 4;
        }
        fill(first, n);
      }
    }

    // Whole vectors, then one vector ending at entry n, overlapping the one before.
    template<typename Step>
    void by_vectors(int n, Step step)
    {
      for(int i = 0;; i += 4)
      {
        if(i > n - 4)
        {
          i = n - 4;
        }
        step(i);
        if(i == n - 4)
        {
          break;
        }
      }
    }
  }

  void fill_gain_table_avx2(const double* level, double* gain, int count, double softness, double slope_minus_one, double slope)
  {
    const __m256d s = _mm256_set1_pd(softness);
    const __m256d minus_twenty = _mm256_set1_pd(-20.0);
    const __m256d sm1 = _mm256_set1_pd(slope_minus_one);
    const __m256d sl = _mm256_set1_pd(slope);
    alignas(32) double exponent[stretch];
    by_stretches(count, [&](int first, int n) {
      by_vectors(n, [&](int i) {
        const __m256d l = _mm256_loadu_pd(level + first + i);
        __m256d k = _mm256_add_pd(_mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(l, l), s)), l);
        k = _mm256_div_pd(k, minus_twenty);
        _mm256_storeu_pd(exponent + i, _mm256_div_pd(_mm256_mul_pd(sm1, k), sl));
      });
      by_vectors(n, [&](int i) { _mm256_storeu_pd(gain + first + i, Sleef_cinz_exp10d4_u10avx(_mm256_loadu_pd(exponent + i))); });
    });
  }

  void fill_gain_table_avx2(const float* level, float* gain, int count, float softness, float slope_minus_one, float slope)
  {
    const __m128 s = _mm_set1_ps(softness);
    const __m128 minus_twenty = _mm_set1_ps(-20.0f);
    const __m128 sm1 = _mm_set1_ps(slope_minus_one);
    const __m128 sl = _mm_set1_ps(slope);
    alignas(16) float exponent[stretch];
    by_stretches(count, [&](int first, int n) {
      by_vectors(n, [&](int i) {
        const __m128 l = _mm_loadu_ps(level + first + i);
        __m128 k = _mm_add_ps(_mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(l, l), s)), l);
        k = _mm_div_ps(k, minus_twenty);
        _mm_storeu_ps(exponent + i, _mm_div_ps(_mm_mul_ps(sm1, k), sl));
      });
      by_vectors(n, [&](int i) {
        const __m256d e = _mm256_cvtps_pd(_mm_loadu_ps(exponent + i));
        _mm_storeu_ps(gain + first + i, _mm256_cvtpd_ps(Sleef_cinz_exp10d4_u10avx(e)));
      });
    });
  }
}
#endif
