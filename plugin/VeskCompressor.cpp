#include "plugin/VeskCompressor.h"

#include "plugin/CompressorParameters.h"
#include "plugin/EditorLayout.h"
#include "plugin/ModuleIdentity.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kNumPresets = 1;
} // namespace

VeskCompressor::VeskCompressor()
  : IPlugVST3(CompressorParameters::kCount, "1-1", kNumPresets, ModuleIdentity::kEffectName, "",
              ModuleIdentity::kMakerName, ModuleIdentity::kVendorVersion, ModuleIdentity::kUniqueId,
              ModuleIdentity::kMakerId, 0 /* latency */, false /* MIDI */, false /* chunks */,
              false /* instrument */, 0 /* side-chain channels */)
  , inFilter(nullptr, 1, 0, false)
  , powerFilter(1)
  , attackReleaseFilter(1)
  , gainCompressorFilter(1)
  , applyGainFilter(1)
  , volumeFilter(1)
  , outFilter(nullptr, 1, 0, false)
{
  for (int i = 0; i < CompressorParameters::kCount; ++i)
  {
    const CompressorParameters::Row& row = CompressorParameters::kRows[i];
    IParam* param = GetParam(i);
    param->DefineDoubleParameter(row.name, row.label, "", row.defaultValue, row.minValue, row.maxValue, row.step, 1.);
    param->SetParameterShape(CompressorParameters::kShape);
  }

  AttachCompressorEditor(this);

  MakeDefaultPresetFromCurrent("-", kNumPresets);

  // All rates are still 0 here, so the rate checks of the wiring pass.
  powerFilter.set_input_port(0, &inFilter, 0);
  gainCompressorFilter.set_input_port(0, &powerFilter, 0);
  attackReleaseFilter.set_input_port(0, &gainCompressorFilter, 0);
  applyGainFilter.set_input_port(0, &attackReleaseFilter, 0); // the smoothed gain
  applyGainFilter.set_input_port(1, &inFilter, 0);            // the signal
  volumeFilter.set_input_port(0, &applyGainFilter, 0);
  outFilter.set_input_port(0, &volumeFilter, 0);

  ResetFilterChain();
}

VeskCompressor::~VeskCompressor() = default;

double VeskCompressor::TimeToPole(double ms) const
{
  return std::exp(-1.0 / ((ms * 0.001) * GetSampleRate()));
}

void VeskCompressor::ResetFilterChain()
{
  WDL_MutexLock lock(&InstanceLock);
  const double fs = GetSampleRate();
  const int rate = static_cast<int>(fs);

  Vesk::TypedBaseFilter<double>* const filters[] = {&inFilter,        &powerFilter,  &attackReleaseFilter,
                                                    &gainCompressorFilter, &applyGainFilter, &volumeFilter,
                                                    &outFilter};
  for (Vesk::TypedBaseFilter<double>* filter : filters)
  {
    filter->set_input_sampling_rate(rate);
    filter->set_output_sampling_rate(rate);
  }

  // Room for the host's longest block, so no block allocates on the audio thread.
  if (GetBlockSize() > 0)
  {
    const long long frames = std::min(GetBlockSize(), IPlugVST3::kMaxBufferFrames);
    for (Vesk::TypedBaseFilter<double>* filter : filters)
      filter->reserve(frames);
  }

  // Underflows to exactly 0 at any audio rate: the detector is the plain square.
  powerFilter.set_memory(std::exp(fs * -1000.0));
  // The smoother runs on the gain, which falls while the level rises: its
  // `release` pole (used while the gain falls) is the "Attack" time, and its
  // `attack` pole the "Release" time.
  attackReleaseFilter.set_release(TimeToPole(GetParam(CompressorParameters::kAttack)->Value()));
  attackReleaseFilter.set_attack(TimeToPole(GetParam(CompressorParameters::kRelease)->Value()));
}

void VeskCompressor::ApplyParameterChange(int index)
{
  WDL_MutexLock lock(&InstanceLock);
  if (static_cast<unsigned>(index) >= CompressorParameters::kCount)
    return;

  const double v = GetParam(index)->Value();
  switch (index)
  {
  case CompressorParameters::kAttack:
    attackReleaseFilter.set_release(TimeToPole(v));
    break;
  case CompressorParameters::kRelease:
    attackReleaseFilter.set_attack(TimeToPole(v));
    break;
  case CompressorParameters::kThreshold:
    // Decibels of power.
    gainCompressorFilter.set_threshold(std::pow(10.0, v / 10.0));
    break;
  case CompressorParameters::kSlope:
    gainCompressorFilter.set_slope(v);
    break;
  case CompressorParameters::kSoftness:
    gainCompressorFilter.set_softness(std::pow(10.0, v));
    break;
  case CompressorParameters::kMakeupGain:
    volumeFilter.set_volume_db(v);
    break;
  }
}

void VeskCompressor::ProcessBlock(double** inChannels, double** outChannels, int frames)
{
  inFilter.set_pointer(inChannels[0], frames);
  outFilter.set_pointer(outChannels[0], frames);
  outFilter.process(frames);
}
