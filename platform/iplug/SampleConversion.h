#pragma once

#include <cstddef>

// The 32-bit host sample conversions that run on every block, in a baseline
// x86-64 version and an AVX2 version chosen once per process. Both compute
// exactly what the one-sample-at-a-time loop computes, bit for bit.
namespace SampleConversion
{
// Largest input magnitude passed on to the plug-in: its square is still
// finite.
constexpr double kMaxInput = 0x1p511;

// Widens `n` host samples into `to`; true when any of them is NaN or larger
// in magnitude than kMaxInput.
bool WidenAndCheck(const float* from, double* to, size_t n);

// Rounds `n` samples to floats, saturating at the largest float and turning
// NaN into 0; finite results are the plain rounding's.
void Narrow(const double* from, float* to, size_t n);

// The versions behind the two functions above. The AVX2 ones only for
// processors that have AVX2.
bool WidenAndCheckBaseline(const float* from, double* to, size_t n);
void NarrowBaseline(const double* from, float* to, size_t n);
bool WidenAndCheckAvx2(const float* from, double* to, size_t n);
void NarrowAvx2(const double* from, float* to, size_t n);

// True when the AVX2 versions were built in and the processor runs them.
bool Avx2Available();

// Makes WidenAndCheck and Narrow take the baseline versions (true) or the
// best available ones (false, as at start), in the whole process; lets a
// test run the bridge on each version.
void UseBaselineConversions(bool baseline);
} // namespace SampleConversion
