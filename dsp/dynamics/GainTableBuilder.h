#ifndef VESK_DSP_DYNAMICS_GAINTABLEBUILDER_H
#define VESK_DSP_DYNAMICS_GAINTABLEBUILDER_H

namespace Vesk
{
/// Number of entries of a gain computer's table.
constexpr int gain_table_size = 65536;

/// Ways of filling the gain table. All keep the order and precision of every product, sum,
/// quotient and square root, and all take the power of ten from SLEEF's deterministic 10^x
/// (about 1 ULP), which gives the same bits in its scalar and every vector form: every kernel
/// fills the same table.
enum class GainTableKernel
{
  portable, ///< one entry at a time
  sse2,     ///< two doubles at a time
  avx2,     ///< four doubles at a time; needs AVX2 and FMA
  avx512    ///< eight doubles at a time; needs AVX-512F
};

/// True when the kernel was built in and the processor runs it.
bool gain_table_kernel_available(GainTableKernel kernel);
/// The fastest available kernel; chosen once per process.
GainTableKernel best_gain_table_kernel();
/// Makes the calls below that name no kernel use kernel from now on, in the whole process (at
/// start they use best_gain_table_kernel()); lets a test run a filter chain on each kernel.
/// Throws std::invalid_argument, changing nothing, when the kernel is not available.
void use_gain_table_kernel(GainTableKernel kernel);

/// Writes the gain_table_size entries of the soft-knee curve for slope and softness into table:
/// entry 0 is 1, entry i > 0 is 10^(((slope − 1)·((sqrt(L² + softness) + L) / −20)) / slope) with
/// L = 10·log10(i/1024). The levels L depend on no setting and are computed once per process,
/// with log10 (double) or log10f (float); for float the power is taken in double and rounded.
/// Allocates nothing after the first call.
void build_gain_table(double* table, double slope, double softness);
void build_gain_table(float* table, float slope, float softness);
/// The same with a chosen kernel, which must be available.
void build_gain_table(GainTableKernel kernel, double* table, double slope, double softness);
void build_gain_table(GainTableKernel kernel, float* table, float slope, float softness);
} // namespace Vesk

#endif
