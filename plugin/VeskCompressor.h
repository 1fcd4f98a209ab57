#pragma once

#include "platform/iplug/IPlugVST3.h"

#include "dsp/core/InPointerFilter.h"
#include "dsp/core/OutPointerFilter.h"
#include "dsp/dynamics/ApplyGainFilter.h"
#include "dsp/dynamics/AttackReleaseFilter.h"
#include "dsp/dynamics/GainCompressorFilter.h"
#include "dsp/dynamics/PowerFilter.h"
#include "dsp/dynamics/VolumeFilter.h"

#include <atomic>
#include <vector>

// The mono compressor: seven double filters wired into one fixed graph,
//   source -> power -> gain computer -> smoother -> multiplier (x source) -> volume -> sink,
// whose settings follow the six parameters and the sample rate.
class VeskCompressor : public IPlugVST3
{
public:
  // Builds and wires the chain and its editor; rates are set for 44100 Hz.
  // [creating thread, under the module's instance-creation lock]
  VeskCompressor();
  ~VeskCompressor() override;

  // Gives every filter the host rate, truncated to an integer, and recomputes
  // the rate-dependent coefficients. Keeps every filter's history.
  // [main thread; takes the instance lock]
  void ResetFilterChain() override;

  // Turns parameter `index`'s current value into its filter setting; indices
  // outside 0..5 change nothing. Inside ApplyAllParameterChanges the gain
  // table waits for the end of the batch. [any thread; takes the instance lock]
  void ApplyParameterChange(int index) override;

  // Pulls one block of `frames` samples from channel 0 to channel 0.
  // [audio thread; the caller holds the instance lock]
  void ProcessBlock(double** inChannels, double** outChannels, int frames) override;

  // Builds the gain table for the "Slope" and "Softness" that applying
  // `values` will give, so that ApplyParameterChange only swaps it in.
  // [main thread; under PreparationLock, outside the instance lock]
  void PrepareParameterChanges(int first, int count, const double* values) override;

  // Applies all six; the gain table follows "Slope" and "Softness" once,
  // after both. [any thread; takes the instance lock]
  void ApplyAllParameterChanges() override;

protected:
  // Declaration order is construction order; it differs from the chain order.
  Vesk::InPointerFilter<double> inFilter;
  Vesk::PowerFilter<double> powerFilter;
  Vesk::AttackReleaseFilter<double> attackReleaseFilter;
  Vesk::GainCompressorFilter<double> gainCompressorFilter;
  Vesk::ApplyGainFilter<double> applyGainFilter;
  Vesk::VolumeFilter<double> volumeFilter;
  Vesk::OutPointerFilter<double> outFilter;

  // Gain tables built for parameter changes, on any thread.
  std::atomic<long long> gainTableBuilds{0};

private:
  // exp(-1 / (tau * fs)) for a time constant of `ms` milliseconds.
  double TimeToPole(double ms) const;

  // Gives the gain computer the pending slope and softness, unless a batch
  // of changes is running: nothing when it holds them already, else the
  // table prepared for them when the caller prepared one, else a rebuild in
  // place (as automation on the audio thread does). [under the instance lock]
  void UpdateGainTable();

  // The slope and softness the last changes asked for. [instance lock]
  double mPendingSlope;
  double mPendingSoftness;
  bool mInBatch = false;
  // What the gain computer holds, for PrepareParameterChanges to read
  // without the instance lock; written under it.
  std::atomic<double> mAppliedSlope;
  std::atomic<double> mAppliedSoftness;
  // A table built for mStagedSlope and mStagedSoftness (NaN: none): the
  // one prepared for a change, or after its hand-over the one it replaced.
  // [PreparationLock]
  std::vector<double> mStagedTable;
  double mStagedSlope;
  double mStagedSoftness;
};
