#pragma once

#include "tests/support/LibraryChain.h"

// The compressor's chain built from library filters alone, with the mapping
// from parameter values to filter settings written out here on its own, so
// that the plug-in's output can be checked against it sample for sample.
class ReferenceChain
{
public:
  // Parameter values in real units, index order as the host sees them.
  static constexpr double kDefaults[6] = {10., 10., 0., 2., -2., 0.};

  // A chain at `sampleRate` with every parameter at its default, applied.
  explicit ReferenceChain(double sampleRate);

  // Rates and rate-dependent coefficients for `sampleRate`; keeps history.
  void SetSampleRate(double sampleRate);

  // Sets parameter `index` to the real value `value` and applies it.
  void SetParameter(int index, double value);

  double Parameter(int index) const { return values[index]; }

  // Processes `frames` samples of `in` into `out`.
  void Process(const double* in, double* out, int frames);

private:
  void Apply(int index);
  double Pole(double ms) const;

  double fs;
  double values[6];
  VeskTest::LibraryChain chain;
};
