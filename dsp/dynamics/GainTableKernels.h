#ifndef VESK_DSP_DYNAMICS_GAINTABLEKERNELS_H
#define VESK_DSP_DYNAMICS_GAINTABLEKERNELS_H

// Gain table kernels compiled for one instruction set each (their own files, their own flags).
// They include nothing but intrinsics, so no inline function of another header is compiled with
// instructions that other processors lack. Callers check the processor first.

namespace Vesk
{
/// gain[i] = 10^(((slope − 1)·((sqrt(level[i]² + softness) + level[i]) / −20)) / slope) for
/// i < count, count ≥ 8; slope_minus_one is slope + (−1). Needs AVX2.
void fill_gain_table_avx2(const double* level, double* gain, int count, double softness, double slope_minus_one,
                          double slope);
/// The same in single precision, the power taken in double and rounded to float.
void fill_gain_table_avx2(const float* level, float* gain, int count, float softness, float slope_minus_one,
                          float slope);
/// As above; needs AVX-512F.
void fill_gain_table_avx512(const double* level, double* gain, int count, double softness, double slope_minus_one,
                            double slope);
void fill_gain_table_avx512(const float* level, float* gain, int count, float softness, float slope_minus_one,
                            float slope);
} // namespace Vesk

#endif
