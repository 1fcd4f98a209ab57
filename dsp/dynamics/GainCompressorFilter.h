#ifndef VESK_DSP_DYNAMICS_GAINCOMPRESSORFILTER_H
#define VESK_DSP_DYNAMICS_GAINCOMPRESSORFILTER_H

#include <vector>

#include "dsp/core/TypedBaseFilter.h"

namespace Vesk
{
/// Static soft-knee gain curve: each channel turns a power into a linear gain in [0, 1],
/// read from a table of 65,536 entries. Entry i is the gain for a power of i/1024 times the
/// threshold, and serves every ratio from i/1024 up to (i+1)/1024; ratios of 64 and above, NaN
/// and ratios of -1/1024 and below read the last entry. No interpolation, no state, no delay.
///
/// With L = 10·log10(ratio), entry i = 10^e, e = ((slope − 1)·((sqrt(L² + softness) + L) / −20)) / slope:
/// about −(1 − 1/slope)·2·max(L, 0) dB of amplitude away from the knee.
/// Exists for T = float and T = double.
template<typename T>
class GainCompressorFilter : public TypedBaseFilter<T>
{
protected:
  /// Reciprocal of the threshold power; each input sample is multiplied by it before the lookup.
  T inverse_threshold;
  /// Compression ratio, at least 1; 1 gives a gain of 1 everywhere.
  T slope;
  /// Width of the knee in squared decibels of power.
  T softness;
  /// Gain per 1/1024 of the threshold; always 65,536 entries, entry 0 is 1.
  std::vector<T> gain_table;

public:
  /// n channels (n input and n output ports); threshold 1, slope 1, softness 1e-4.
  explicit GainCompressorFilter(int nb_channels);
  ~GainCompressorFilter() override;

  /// Rebuilds gain_table from slope and softness, in place (allocates nothing).
  void recomputeLUT();

  /// Threshold as a linear power; throws std::out_of_range unless it is above 0 (NaN is kept).
  void set_threshold(T threshold);
  /// Threshold in decibels of power (10^(dB/10)); no check.
  void set_threshold_db(T threshold_db);
  /// 1 / inverse_threshold.
  T get_threshold() const;
  /// Compression ratio; throws std::out_of_range below 1 (NaN is kept); rebuilds the table.
  void set_slope(T slope);
  T get_slope() const;
  /// Knee width; throws std::out_of_range unless it is above 0 (NaN is kept); rebuilds the table.
  void set_softness(T softness);
  T get_softness() const;

  /// Sets slope and softness to a table the caller built for them beforehand, with
  /// build_gain_table(table.data(), slope, softness), instead of rebuilding: the two vectors
  /// trade contents, so `table` gets back the previous table. Checks slope and softness as their
  /// setters do, and throws std::invalid_argument unless `table` holds gain_table_size entries;
  /// a throw changes nothing. Allocates nothing, so a table built on another thread can be handed
  /// over wherever the filter runs.
  void swap_gain_table(std::vector<T>& table, T slope, T softness);

protected:
  /// Looks up the gain of every input sample; with unequal port counts only the ports present
  /// on both sides.
  void process_impl(long long size) override;
};
} // namespace Vesk

#endif
