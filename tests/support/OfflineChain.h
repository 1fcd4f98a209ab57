#pragma once

#include "tests/support/CompressorParameterTable.h"
#include "tests/support/LibraryChain.h"

// The compressor's signal path built from library filters alone (the
// shared LibraryChain), with the parameter-to-setting formulas written out
// here on their own: the reference the bundle's output is held against.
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

  const Vesk::PowerFilter<double>& Power() const { return mChain.power; }
  const Vesk::GainCompressorFilter<double>& Gain() const { return mChain.gain; }
  const Vesk::AttackReleaseFilter<double>& Smoother() const { return mChain.smoother; }

private:
  void Apply(int index);
  double Pole(double milliseconds) const;

  double mSampleRate;
  double mValues[CompressorParameterTable::kCount];

  VeskTest::LibraryChain mChain;
};
