// Built with -mavx2 (no FMA: nothing here multiplies).
#include "platform/iplug/SampleConversionLoops.h"

namespace SampleConversion
{
bool WidenAndCheckAvx2(const float* from, double* to, size_t n)
{
  return WidenAndCheckLoop(from, to, n);
}

void NarrowAvx2(const double* from, float* to, size_t n)
{
  NarrowLoop(from, to, n);
}
} // namespace SampleConversion
