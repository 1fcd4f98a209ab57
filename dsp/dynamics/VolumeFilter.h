#ifndef VESK_DSP_DYNAMICS_VOLUMEFILTER_H
#define VESK_DSP_DYNAMICS_VOLUMEFILTER_H

#include "dsp/core/TypedBaseFilter.h"

namespace Vesk
{
/// Scales every input port by one factor: each sample is widened to double, multiplied by
/// volume and converted back to T (truncated toward zero for the integer types, rounded to
/// nearest for float). Integer products beyond T's range saturate to its largest or smallest
/// value and NaN gives 0, as the library's conversions do. Exists for T = short, int, long long,
/// float and double.
template<typename T>
class VolumeFilter : public TypedBaseFilter<T>
{
protected:
  /// Linear amplitude factor, in double for every T.
  double volume;

public:
  /// n channels (n input and n output ports); volume 1.
  explicit VolumeFilter(int nb_channels);
  ~VolumeFilter() override;

  /// Linear factor; no check (negative, infinite and NaN factors are kept).
  void set_volume(double volume);
  /// Factor in decibels of amplitude, 10^(dB/20); no check.
  void set_volume_db(double volume_db);

protected:
  /// Scales every port; with unequal port counts only the ports present on both sides.
  void process_impl(long long size) override;
};
} // namespace Vesk

#endif
