#include "dsp/dynamics/ProcessorFeatures.h"

namespace Vesk
{
namespace
{
ProcessorFeatures detect()
{
  ProcessorFeatures features{false, false};
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  // Also tells whether the operating system saves the wider registers.
  __builtin_cpu_init();
  features.avx2_fma = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  features.avx512f = __builtin_cpu_supports("avx512f");
#endif
  return features;
}
} // namespace

const ProcessorFeatures& processor_features()
{
  static const ProcessorFeatures features = detect();
  return features;
}
} // namespace Vesk
