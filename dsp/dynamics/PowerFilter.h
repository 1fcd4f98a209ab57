#ifndef VESK_DSP_DYNAMICS_POWERFILTER_H
#define VESK_DSP_DYNAMICS_POWERFILTER_H

#include "dsp/core/TypedBaseFilter.h"

namespace Vesk
{
/// Power detector: per channel, an exponentially smoothed square of the input,
/// y[k] = y[k−1]·memory + ((1 − memory)·x[k])·x[k]. The previous output is the only state and
/// lives in the output history (output delay 1). Exists for T = float and T = double.
template<typename T>
class PowerFilter : public TypedBaseFilter<T>
{
protected:
  /// Weight of the previous output (the pole); 0 gives the plain square.
  T memory;

public:
  /// n channels (n input and n output ports); memory 0.
  explicit PowerFilter(int nb_channels);
  ~PowerFilter() override;

  /// Throws std::out_of_range unless 0 ≤ memory < 1 (NaN is kept).
  void set_memory(T memory);
  T get_memory() const;

protected:
  /// Runs the recursion over every channel, continuing from the previous block's last output;
  /// with unequal port counts only the ports present on both sides.
  void process_impl(long long size) override;
};
} // namespace Vesk

#endif
