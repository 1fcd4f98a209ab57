#ifndef VESK_DSP_DYNAMICS_PROCESSORFEATURES_H
#define VESK_DSP_DYNAMICS_PROCESSORFEATURES_H

namespace Vesk
{
/// What the processor runs beyond the x86-64 baseline, asked once per process; false elsewhere.
struct ProcessorFeatures
{
  bool avx2_fma; ///< AVX2 and FMA
  bool avx512f;  ///< AVX-512 Foundation
};

const ProcessorFeatures& processor_features();
} // namespace Vesk

#endif
