#ifndef VESK_TESTS_SUPPORT_LIBRARYCHAIN_H
#define VESK_TESTS_SUPPORT_LIBRARYCHAIN_H

#include "dsp/core/InPointerFilter.h"
#include "dsp/core/OutPointerFilter.h"
#include "dsp/dynamics/ApplyGainFilter.h"
#include "dsp/dynamics/AttackReleaseFilter.h"
#include "dsp/dynamics/GainCompressorFilter.h"
#include "dsp/dynamics/PowerFilter.h"
#include "dsp/dynamics/VolumeFilter.h"

namespace VeskTest
{
/// The compressor's seven double filters, wired as the plug-in wires them: source → power →
/// gain computer → smoother → multiplier (smoothed gain × source) → volume → sink. The
/// filters are left at their constructed settings; callers set them directly.
class LibraryChain
{
public:
  /// Wires the chain; no sampling rate is set yet.
  LibraryChain();

  /// Gives every filter `rate` as input and output sampling rate.
  void set_sampling_rate(int rate);

  /// Points the source at `input` and the sink at `output` and pulls `frames` samples.
  void process(const double* input, double* output, long long frames);

  Vesk::InPointerFilter<double> source;
  Vesk::PowerFilter<double> power;
  Vesk::GainCompressorFilter<double> gain;
  Vesk::AttackReleaseFilter<double> smoother;
  Vesk::ApplyGainFilter<double> multiplier;
  Vesk::VolumeFilter<double> volume;
  Vesk::OutPointerFilter<double> sink;
};
} // namespace VeskTest

#endif
