/*
 * Links single-channel library filters into one chain and turns plain parameter values into their
 * settings. A value is stored first, then Apply derives the one setting it controls. Process
 * points both ends of the chain at the caller's buffers and runs the sink, which draws the samples
 * through the filters before it.
 */
#include "tests/reliability/OfflineChain.h"

#include <cmath>
#include <cstring>

OfflineChain::OfflineChain(double sampleRate)
  : mSampleRate(sampleRate)
  , mSource(nullptr, 1, 0, false)
  , mPower(1)
  , mGain(1)
  , mSmoother(1)
  , mMultiplier(1)
  , mVolume(1)
  , mSink(nullptr, 1, 0, false)
{
  mPower.set_input_port(0, &mSource, 0);
  mGain.set_input_port(0, &mPower, 0);
  mSmoother.set_input_port(0, &mGain, 0);
  mMultiplier.set_input_port(0, &mSmoother, 0);
  mMultiplier.set_input_port(1, &mSource, 0);
  mVolume.set_input_port(0, &mMultiplier, 0);
  mSink.set_input_port(0, &mVolume, 0);
  // Must come before SetSampleRate, which already applies parameters 0 and 1 from mValues.
  for (int i = 0; i < CompressorModel::kParameterCount; ++i)
    mValues[i] = CompressorModel::kParameters[i].defaultValue;
  SetSampleRate(sampleRate);
  for (int i = 0; i < CompressorModel::kParameterCount; ++i)
    Apply(i);
}

double OfflineChain::Pole(double milliseconds) const
{
  // Decay per sample: 10 ms at 48000 Hz span 480 samples, so the pole is exp(-1/480), about
  // 0.9979.
  return std::exp(-1.0 / ((milliseconds * 0.001) * mSampleRate));
}

void OfflineChain::SetSampleRate(double sampleRate)
{
  mSampleRate = sampleRate;
  const int rate = static_cast<int>(sampleRate);
  Vesk::BaseFilter* const filters[] = {&mSource, &mPower, &mGain, &mSmoother, &mMultiplier, &mVolume, &mSink};
  for (Vesk::BaseFilter* filter : filters)
  {
    filter->set_input_sampling_rate(rate);
    filter->set_output_sampling_rate(rate);
  }
  mPower.set_memory(std::exp(sampleRate * -1000.0));
  // Both poles depend on the rate, so they are derived again from the stored times.
  Apply(0);
  Apply(1);
}

void OfflineChain::SetValue(int index, double value)
{
  mValues[index] = value;
  Apply(index);
}

void OfflineChain::SetNormalized(int index, double normalized)
{
  SetValue(index, CompressorModel::PlainFromNormalized(index, normalized));
}

void OfflineChain::Apply(int index)
{
  const double v = mValues[index];
  switch (index)
  {
  case 0: // "Attack" is the smoother's pole while the gain falls: its release.
    mSmoother.set_release(Pole(v));
    break;
  case 1:
    mSmoother.set_attack(Pole(v));
    break;
  case 2: // decibels of power
    // -20 becomes 0.01, which is an amplitude of 0.1.
    mGain.set_threshold(std::pow(10.0, v / 10.0));
    break;
  case 3:
    mGain.set_slope(v);
    break;
  case 4: // decimal exponent
    mGain.set_softness(std::pow(10.0, v));
    break;
  case 5:
    mVolume.set_volume_db(v);
    break;
  }
}

void OfflineChain::Process(const double* in, double* out, int frames, bool bypassed)
{
  // A negative count would turn into a huge size in the memmove below.
  if (frames <= 0)
    return;
  if (bypassed)
  {
    std::memmove(out, in, static_cast<size_t>(frames) * sizeof(double));
    return;
  }
  mSource.set_pointer(in, frames);
  mSink.set_pointer(out, frames);
  mSink.process(frames);
}
