#ifndef VESK_DSP_DYNAMICS_APPLYGAINFILTER_H
#define VESK_DSP_DYNAMICS_APPLYGAINFILTER_H

#include "dsp/core/TypedBaseFilter.h"

namespace Vesk
{
/// Multiplies inputs in pairs: output port i carries input 2i × input 2i+1, sample by sample,
/// in T. Output delay 1, so a consumer of the same type may read the outputs in place.
/// Exists for T = float and T = double.
template<typename T>
class ApplyGainFilter : public TypedBaseFilter<T>
{
public:
  /// n channels: 2n input ports and n output ports.
  explicit ApplyGainFilter(int nb_channels);
  ~ApplyGainFilter() override;

protected:
  /// Forms the products of every output port that has both inputs of its pair.
  void process_impl(long long size) override;
};
} // namespace Vesk

#endif
