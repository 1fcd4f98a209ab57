/*
 * Runs five loops over blocks of doubles through a table of function pointers: squares, table
 * look-ups, products, scaling and an attack-release recursion. The public functions at the end
 * fetch that table from loops(), which picks it on the first call and keeps it in one atomic
 * pointer, then forward their arguments unchanged. use_baseline_loops overwrites the same pointer,
 * so a switch affects later calls in all threads. Where SSE2 is used, a pairwise loop comes first
 * and the scalar loop behind it continues with the same k.
 */
#include "dsp/dynamics/SampleLoops.h"

#include <atomic>
#include <limits>

#include "dsp/dynamics/ProcessorFeatures.h"
#include "dsp/dynamics/Truncation.h"

#if defined(__SSE2__) && defined(__x86_64__)
#define VESK_SAMPLE_LOOPS_SSE2 1
#include <emmintrin.h>
#endif

namespace Vesk
{
namespace SampleLoops
{
namespace
{
// Finite squares pass t <= largest; infinity and NaN both fail it, so one comparison covers the
// two cases.
const double largest = std::numeric_limits<double>::max();

inline std::uint32_t entry_index(std::int32_t truncated, std::uint32_t last)
{
  // Negative truncations, and the most negative one that NaN and out-of-range values give,
  // are above last as unsigned numbers.
  const std::uint32_t index = static_cast<std::uint32_t>(truncated);
  // With last = 1024, a truncation of -1 turns into 4294967295 and gives 1024, while 1023 stays
  // 1023; one comparison does the work of two bounds checks.
  return index < last ? index : last;
}
} // namespace

bool square_baseline(const double* in, double* out, long long size)
{
  long long k = 0;
  bool finite = true;
#if VESK_SAMPLE_LOOPS_SSE2
  const __m128d vlargest = _mm_set1_pd(largest);
  __m128d not_finite = _mm_setzero_pd();
  for (; k + 2 <= size; k += 2)
  {
    const __m128d x = _mm_loadu_pd(in + k);
    const __m128d t = _mm_mul_pd(x, x);
    _mm_storeu_pd(out + k, t);
    // Not-less-or-equal is true for NaN as well as infinity. The OR keeps a failure from an early
    // pair to the end, so the loop needs no branch on it.
    not_finite = _mm_or_pd(not_finite, _mm_cmpnle_pd(t, vlargest));
  }
  finite = _mm_movemask_pd(not_finite) == 0;
#endif
  for (; k < size; ++k)
  {
    const double t = in[k] * in[k];
    out[k] = t;
    finite = finite && t <= largest;
  }
  return finite;
}

void look_up_baseline(const double* in, double* out, long long size, double scale, const double* table,
                      std::uint32_t last)
{
  long long k = 0;
#if VESK_SAMPLE_LOOPS_SSE2
  const __m128d vscale = _mm_set1_pd(scale);
  const __m128d v1024 = _mm_set1_pd(1024.0);
  for (; k + 2 <= size; k += 2)
  {
    // The two products stay separate and in the order of the scalar loop below; a precomputed
    // scale * 1024 could round or overflow differently and select another entry.
    const __m128d v = _mm_mul_pd(_mm_mul_pd(_mm_loadu_pd(in + k), vscale), v1024);
    // The two truncated values fill the low 64 bits: sample k in the lower half, sample k + 1 in
    // the upper.
    const std::uint64_t both = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_cvttpd_epi32(v)));
    const double* first = table + entry_index(static_cast<std::int32_t>(both & 0xFFFFFFFFu), last);
    const double* second = table + entry_index(static_cast<std::int32_t>(both >> 32), last);
    _mm_storeu_pd(out + k, _mm_loadh_pd(_mm_load_sd(first), second));
  }
#endif
  for (; k < size; ++k)
  {
    out[k] = table[entry_index(truncate_to_int32((in[k] * scale) * 1024.0), last)];
  }
}

void multiply_baseline(const double* a, const double* b, double* out, long long size)
{
  for (long long k = 0; k < size; ++k)
  {
    out[k] = a[k] * b[k];
  }
}

void scale_baseline(const double* in, double factor, double* out, long long size)
{
  for (long long k = 0; k < size; ++k)
  {
    out[k] = factor * in[k];
  }
}

// out[-1] must be readable even when size is 0; it carries the state from one block to the next.
void smooth_baseline(const double* in, double* out, long long size, double attack, double release,
                     double one_minus_attack, double one_minus_release)
{
  // Both candidates are formed exactly as the chosen one would be; the comparison picks one.
  double y = out[-1];
  for (long long k = 0; k < size; ++k)
  {
    const double x = in[k];
    const double rising = (y * attack) + x * one_minus_attack;
    const double falling = (y * release) + x * one_minus_release;
    // A tie or a NaN on either side takes rising. From y = 1 and x = 0 with release 0.75, falling
    // gives 0.75.
    y = y > x ? falling : rising;
    out[k] = y;
  }
}

namespace
{
struct Loops
{
  bool (*square)(const double*, double*, long long);
  void (*look_up)(const double*, double*, long long, double, const double*, std::uint32_t);
  void (*multiply)(const double*, const double*, double*, long long);
  void (*scale)(const double*, double, double*, long long);
  void (*smooth)(const double*, double*, long long, double, double, double, double);
};

const Loops baseline_loops = {square_baseline, look_up_baseline, multiply_baseline, scale_baseline, smooth_baseline};
#if defined(VESK_HAVE_AVX2_LOOPS)
const Loops avx2_loops = {square_avx2, look_up_avx2, multiply_avx2, scale_avx2, smooth_avx2};
#endif

const Loops* best_loops()
{
#if defined(VESK_HAVE_AVX2_LOOPS)
  return avx2_available() ? &avx2_loops : &baseline_loops;
#else
  return &baseline_loops;
#endif
}

// Null until the first call picks the best versions.
std::atomic<const Loops*> chosen_loops(nullptr);

const Loops& loops()
{
  // Threads that meet null together compute the same pointer, and the tables are constants, so
  // relaxed ordering is enough.
  const Loops* chosen = chosen_loops.load(std::memory_order_relaxed);
  if (chosen == nullptr)
  {
    chosen = best_loops();
    chosen_loops.store(chosen, std::memory_order_relaxed);
  }
  return *chosen;
}
} // namespace

void use_baseline_loops(bool baseline)
{
  chosen_loops.store(baseline ? &baseline_loops : best_loops(), std::memory_order_relaxed);
}

bool avx2_available()
{
#if defined(VESK_HAVE_AVX2_LOOPS)
  return processor_features().avx2_fma;
#else
  return false;
#endif
}

bool square(const double* in, double* out, long long size)
{
  return loops().square(in, out, size);
}

void look_up(const double* in, double* out, long long size, double scale, const double* table, std::uint32_t last)
{
  loops().look_up(in, out, size, scale, table, last);
}

void multiply(const double* a, const double* b, double* out, long long size)
{
  loops().multiply(a, b, out, size);
}

void scale(const double* in, double factor, double* out, long long size)
{
  loops().scale(in, factor, out, size);
}

void smooth(const double* in, double* out, long long size, double attack, double release, double one_minus_attack,
            double one_minus_release)
{
  loops().smooth(in, out, size, attack, release, one_minus_attack, one_minus_release);
}
} // namespace SampleLoops
} // namespace Vesk
