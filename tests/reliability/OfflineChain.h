#pragma once

#include "tests/reliability/CompressorModel.h"

#include "dsp/core/InPointerFilter.h"
#include "dsp/core/OutPointerFilter.h"
#include "dsp/dynamics/ApplyGainFilter.h"
#include "dsp/dynamics/AttackReleaseFilter.h"
#include "dsp/dynamics/GainCompressorFilter.h"
#include "dsp/dynamics/PowerFilter.h"
#include "dsp/dynamics/VolumeFilter.h"

// The compressor's signal path built from library filters alone, with the
// parameter-to-setting formulas written out here on their own: the
// reference the bundle's output is held against.
//   source -> power -> gain computer -> smoother -> multiplier (x source) -> volume -> sink
class OfflineChain
{
public:
  // Every parameter at its default and applied, rates for `sampleRate`.
  explicit OfflineChain(double sampleRate);

  // Rates (truncated to an integer), detector memory and smoother poles for
  // `sampleRate`; keeps every history.
  void SetSampleRate(double sampleRate);

  // Parameter `index` takes the real value `value` and is applied.
  void SetValue(int index, double value);
  // Parameter `index` takes the plain value of a host's normalised value.
  void SetNormalized(int index, double normalized);
  double Value(int index) const { return mValues[index]; }

  // Processes `frames` samples; while bypassed the input is copied and the
  // filters do not run.
  void Process(const double* in, double* out, int frames, bool bypassed = false);

  const Vesk::PowerFilter<double>& Power() const { return mPower; }
  const Vesk::GainCompressorFilter<double>& Gain() const { return mGain; }
  const Vesk::AttackReleaseFilter<double>& Smoother() const { return mSmoother; }

private:
  void Apply(int index);
  double Pole(double milliseconds) const;

  double mSampleRate;
  double mValues[CompressorModel::kParameterCount];

  Vesk::InPointerFilter<double> mSource;
  Vesk::PowerFilter<double> mPower;
  Vesk::GainCompressorFilter<double> mGain;
  Vesk::AttackReleaseFilter<double> mSmoother;
  Vesk::ApplyGainFilter<double> mMultiplier;
  Vesk::VolumeFilter<double> mVolume;
  Vesk::OutPointerFilter<double> mSink;
};
