#ifndef VESK_DSP_DYNAMICS_SAMPLELOOPS_H
#define VESK_DSP_DYNAMICS_SAMPLELOOPS_H

#include <cstdint>

// The double-precision loops of the dynamics filters whose samples are independent of each
// other, each in a baseline x86-64 version and an AVX2 version chosen once per process. Every
// version computes exactly what the one-sample-at-a-time loop computes.

namespace Vesk
{
namespace SampleLoops
{
/// out[k] = in[k] × in[k]; true when every square is finite.
bool square(const double* in, double* out, long long size);
/// out[k] = table[j] with j the truncation of (in[k] × scale) × 1024 when that lies in
/// 0 … last, and j = last otherwise (NaN and infinities included).
void look_up(const double* in, double* out, long long size, double scale, const double* table, std::uint32_t last);
/// out[k] = a[k] × b[k].
void multiply(const double* a, const double* b, double* out, long long size);
/// out[k] = factor × in[k].
void scale(const double* in, double factor, double* out, long long size);
/// The attack-release recursion from y = out[−1]: c = release when y > in[k], attack
/// otherwise; y = y·c + in[k]·one_minus_c, with one_minus_c = 1 − c; out[k] = y. The baseline
/// version branches on the comparison, the AVX2 one blends, which no signal can mispredict.
void smooth(const double* in, double* out, long long size, double attack, double release, double one_minus_attack,
            double one_minus_release);

/// The baseline versions (SSE2 on x86-64), which the functions above use without AVX2.
bool square_baseline(const double* in, double* out, long long size);
void look_up_baseline(const double* in, double* out, long long size, double scale, const double* table,
                      std::uint32_t last);
void multiply_baseline(const double* a, const double* b, double* out, long long size);
void scale_baseline(const double* in, double factor, double* out, long long size);
void smooth_baseline(const double* in, double* out, long long size, double attack, double release,
                     double one_minus_attack, double one_minus_release);

/// Makes the functions above take the baseline versions (true) or the best available ones
/// (false, as at start), in the whole process; lets a test run a filter chain on each version.
void use_baseline_loops(bool baseline);

/// True when the AVX2 versions were built in and the processor runs them.
bool avx2_available();
/// The AVX2 versions; only for processors that have AVX2.
bool square_avx2(const double* in, double* out, long long size);
void look_up_avx2(const double* in, double* out, long long size, double scale, const double* table, std::uint32_t last);
void multiply_avx2(const double* a, const double* b, double* out, long long size);
void scale_avx2(const double* in, double factor, double* out, long long size);
void smooth_avx2(const double* in, double* out, long long size, double attack, double release, double one_minus_attack,
                 double one_minus_release);
} // namespace SampleLoops
} // namespace Vesk

#endif
