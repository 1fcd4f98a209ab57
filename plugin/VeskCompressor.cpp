#include "plugin/VeskCompressor.h"

#include "plugin/CompressorParameters.h"
#include "plugin/EditorLayout.h"
#include "plugin/ModuleIdentity.h"

#include "dsp/dynamics/GainTableBuilder.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr int kNumPresets = 1;
} // namespace

VeskCompressor::VeskCompressor()
  : IPlugVST3(CompressorParameters::kCount, "1-1", kNumPresets, ModuleIdentity::kEffectName, "",
              ModuleIdentity::kMakerName, ModuleIdentity::kVendorVersion, ModuleIdentity::kUniqueId,
              ModuleIdentity::kMakerId, 0 /* latency */, false /* MIDI */, false /* chunks */, false /* instrument */,
              0 /* side-chain channels */)
  , inFilter(nullptr, 1, 0, false)
  , powerFilter(1)
  , attackReleaseFilter(1)
  , gainCompressorFilter(1)
  , applyGainFilter(1)
  , volumeFilter(1)
  , outFilter(nullptr, 1, 0, false)
  , mPendingSlope(gainCompressorFilter.get_slope())
  , mPendingSoftness(gainCompressorFilter.get_softness())
  , mAppliedSlope(mPendingSlope)
  , mAppliedSoftness(mPendingSoftness)
  , mStagedSlope(std::numeric_limits<double>::quiet_NaN())
  , mStagedSoftness(std::numeric_limits<double>::quiet_NaN())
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

  Vesk::TypedBaseFilter<double>* const filters[] = {
      &inFilter,     &powerFilter, &attackReleaseFilter, &gainCompressorFilter, &applyGainFilter,
      &volumeFilter, &outFilter};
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
    mPendingSlope = v;
    UpdateGainTable();
    break;
  case CompressorParameters::kSoftness:
    mPendingSoftness = std::pow(10.0, v);
    UpdateGainTable();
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

void VeskCompressor::PrepareParameterChanges(int first, int count, const double* values)
{
  double slope = mAppliedSlope.load(std::memory_order_relaxed);
  double softness = mAppliedSoftness.load(std::memory_order_relaxed);
  for (int k = 0; k < count; ++k)
  {
    if (first + k == CompressorParameters::kSlope)
      slope = values[k];
    else if (first + k == CompressorParameters::kSoftness)
      softness = std::pow(10.0, values[k]);
  }
  if (slope == mAppliedSlope.load(std::memory_order_relaxed) &&
      softness == mAppliedSoftness.load(std::memory_order_relaxed))
    return;
  if (slope == mStagedSlope && softness == mStagedSoftness)
    return;
  // Values the setters refuse get no table; applying them throws as before.
  if (!(slope >= 1.0) || !(softness > 0.0))
    return;
  mStagedTable.resize(Vesk::gain_table_size);
  Vesk::build_gain_table(mStagedTable.data(), slope, softness);
  mStagedSlope = slope;
  mStagedSoftness = softness;
  gainTableBuilds.fetch_add(1, std::memory_order_relaxed);
}

void VeskCompressor::ApplyAllParameterChanges()
{
  WDL_MutexLock lock(&InstanceLock);
  mInBatch = true;
  try
  {
    IPlugVST3::ApplyAllParameterChanges();
  }
  catch (...)
  {
    mInBatch = false;
    UpdateGainTable();
    throw;
  }
  mInBatch = false;
  UpdateGainTable();
}

void VeskCompressor::UpdateGainTable()
{
  if (mInBatch)
    return;
  const double slope = mPendingSlope;
  const double softness = mPendingSoftness;
  Vesk::GainCompressorFilter<double>& gain = gainCompressorFilter;
  if (slope == gain.get_slope() && softness == gain.get_softness())
    return;
  try
  {
    // A table is the same whoever builds it: one built for exactly these
    // values is the table a rebuild would give.
    if (PreparationLock.IsHeldByCaller() && slope == mStagedSlope && softness == mStagedSoftness)
    {
      const double previousSlope = gain.get_slope();
      const double previousSoftness = gain.get_softness();
      gain.swap_gain_table(mStagedTable, slope, softness);
      // mStagedTable now holds the previous table, built for the previous
      // values: a change back to them (an undo, an A/B comparison) takes it
      // again without a rebuild.
      mStagedSlope = previousSlope;
      mStagedSoftness = previousSoftness;
    }
    else
    {
      if (!(slope == gain.get_slope()))
      {
        gain.set_slope(slope);
        gainTableBuilds.fetch_add(1, std::memory_order_relaxed);
      }
      if (!(softness == gain.get_softness()))
      {
        gain.set_softness(softness);
        gainTableBuilds.fetch_add(1, std::memory_order_relaxed);
      }
    }
  }
  catch (...)
  {
    // A refused value is not kept pending.
    mPendingSlope = gain.get_slope();
    mPendingSoftness = gain.get_softness();
    mAppliedSlope.store(mPendingSlope, std::memory_order_relaxed);
    mAppliedSoftness.store(mPendingSoftness, std::memory_order_relaxed);
    throw;
  }
  mAppliedSlope.store(slope, std::memory_order_relaxed);
  mAppliedSoftness.store(softness, std::memory_order_relaxed);
}
