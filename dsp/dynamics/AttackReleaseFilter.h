#ifndef VESK_DSP_DYNAMICS_ATTACKRELEASEFILTER_H
#define VESK_DSP_DYNAMICS_ATTACKRELEASEFILTER_H

#include "dsp/core/TypedBaseFilter.h"

namespace Vesk
{
/// Attack-release smoother: per channel, y[k] = y[k−1]·c + x[k]·(1 − c) with c = release when
/// the previous output lies above the input, attack otherwise (NaN included). The previous output
/// is the only state and lives in the output history (output delay 1).
/// Exists for T = float and T = double.
template<typename T>
class AttackReleaseFilter : public TypedBaseFilter<T>
{
protected:
  /// Pole used while the input is not below the previous output.
  T attack;
  /// Pole used while the input is below the previous output.
  T release;

public:
  /// n channels (n input and n output ports); attack and release 1 (the output holds still).
  explicit AttackReleaseFilter(int nb_channels);
  ~AttackReleaseFilter() override;

  /// Throws std::out_of_range unless attack > 0 (NaN is kept); no upper bound.
  void set_attack(T attack);
  /// Throws std::out_of_range unless release > 0 (NaN is kept); no upper bound.
  void set_release(T release);
  T get_attack() const;
  T get_release() const;

protected:
  /// Runs the recursion over every channel, continuing from the previous block's last output;
  /// with unequal port counts only the ports present on both sides.
  void process_impl(long long size) override;
};
} // namespace Vesk

#endif
