// Compiled with -mavx2: keep this file free of every include but the intrinsics and the
// declarations, so that no inline function of another header is built with AVX2 instructions.
#include "dsp/dynamics/SampleLoops.h"

#if defined(__AVX2__)
#include <immintrin.h>

namespace Vesk
{
namespace SampleLoops
{
namespace
{
const double largest = 1.7976931348623157e308;

inline std::uint32_t entry_index(std::int32_t truncated, std::uint32_t last)
{
  const std::uint32_t index = static_cast<std::uint32_t>(truncated);
  return index < last ? index : last;
}
} // namespace

bool square_avx2(const double* in, double* out, long long size)
{
  const __m256d vlargest = _mm256_set1_pd(largest);
  __m256d not_finite = _mm256_setzero_pd();
  long long k = 0;
  for (; k + 4 <= size; k += 4)
  {
    const __m256d x = _mm256_loadu_pd(in + k);
    const __m256d t = _mm256_mul_pd(x, x);
    _mm256_storeu_pd(out + k, t);
    not_finite = _mm256_or_pd(not_finite, _mm256_cmp_pd(t, vlargest, _CMP_NLE_UQ));
  }
  bool finite = _mm256_movemask_pd(not_finite) == 0;
  for (; k < size; ++k)
  {
    const double t = in[k] * in[k];
    out[k] = t;
    finite = finite && t <= largest;
  }
  return finite;
}

void look_up_avx2(const double* in, double* out, long long size, double scale, const double* table, std::uint32_t last)
{
  const __m256d vscale = _mm256_set1_pd(scale);
  const __m256d v1024 = _mm256_set1_pd(1024.0);
  const __m128i vlast = _mm_set1_epi32(static_cast<int>(last));
  long long k = 0;
  for (; k + 4 <= size; k += 4)
  {
    const __m256d v = _mm256_mul_pd(_mm256_mul_pd(_mm256_loadu_pd(in + k), vscale), v1024);
    // Truncations that are negative or the most negative value (NaN, infinities, out of
    // range) are above last as unsigned numbers.
    const __m128i index = _mm_min_epu32(_mm256_cvttpd_epi32(v), vlast);
    const std::uint64_t low = static_cast<std::uint64_t>(_mm_cvtsi128_si64(index));
    const std::uint64_t high = static_cast<std::uint64_t>(_mm_extract_epi64(index, 1));
    const __m128d first = _mm_loadh_pd(_mm_load_sd(table + (low & 0xFFFFFFFFu)), table + (low >> 32));
    const __m128d second = _mm_loadh_pd(_mm_load_sd(table + (high & 0xFFFFFFFFu)), table + (high >> 32));
    _mm256_storeu_pd(out + k, _mm256_set_m128d(second, first));
  }
  for (; k < size; ++k)
  {
    const __m128d v = _mm_mul_sd(_mm_mul_sd(_mm_load_sd(in + k), _mm_set_sd(scale)), _mm_set_sd(1024.0));
    out[k] = table[entry_index(_mm_cvttsd_si32(v), last)];
  }
}

void multiply_avx2(const double* a, const double* b, double* out, long long size)
{
  long long k = 0;
  for (; k + 4 <= size; k += 4)
  {
    _mm256_storeu_pd(out + k, _mm256_mul_pd(_mm256_loadu_pd(a + k), _mm256_loadu_pd(b + k)));
  }
  for (; k < size; ++k)
  {
    out[k] = a[k] * b[k];
  }
}

void scale_avx2(const double* in, double factor, double* out, long long size)
{
  const __m256d vfactor = _mm256_set1_pd(factor);
  long long k = 0;
  for (; k + 4 <= size; k += 4)
  {
    _mm256_storeu_pd(out + k, _mm256_mul_pd(vfactor, _mm256_loadu_pd(in + k)));
  }
  for (; k < size; ++k)
  {
    out[k] = factor * in[k];
  }
}

void smooth_avx2(const double* in, double* out, long long size, double attack, double release, double one_minus_attack,
                 double one_minus_release)
{
  const __m128d a = _mm_set_sd(attack);
  const __m128d r = _mm_set_sd(release);
  const __m128d ta = _mm_set_sd(one_minus_attack);
  const __m128d tr = _mm_set_sd(one_minus_release);
  __m128d y = _mm_load_sd(out - 1);
  for (long long k = 0; k < size; ++k)
  {
    // Both candidates, then a blend on y > x (false for NaN): one product, one sum and one
    // blend on the serial path, whatever the signal does.
    const __m128d x = _mm_load_sd(in + k);
    const __m128d rising = _mm_add_sd(_mm_mul_sd(y, a), _mm_mul_sd(x, ta));
    const __m128d falling = _mm_add_sd(_mm_mul_sd(y, r), _mm_mul_sd(x, tr));
    y = _mm_blendv_pd(rising, falling, _mm_cmp_sd(y, x, _CMP_GT_OQ));
    _mm_store_sd(out + k, y);
  }
}
} // namespace SampleLoops
} // namespace Vesk
#else
namespace Vesk
{
namespace SampleLoops
{
// Built without AVX2: the baseline versions stand in, so the names exist everywhere.
bool square_avx2(const double* in, double* out, long long size)
{
  return square_baseline(in, out, size);
}

void look_up_avx2(const double* in, double* out, long long size, double scale, const double* table, std::uint32_t last)
{
  look_up_baseline(in, out, size, scale, table, last);
}

void multiply_avx2(const double* a, const double* b, double* out, long long size)
{
  multiply_baseline(a, b, out, size);
}

void scale_avx2(const double* in, double factor, double* out, long long size)
{
  scale_baseline(in, factor, out, size);
}

void smooth_avx2(const double* in, double* out, long long size, double attack, double release, double one_minus_attack,
                 double one_minus_release)
{
  smooth_baseline(in, out, size, attack, release, one_minus_attack, one_minus_release);
}
} // namespace SampleLoops
} // namespace Vesk
#endif
