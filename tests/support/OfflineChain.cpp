/*
 * Keeps the six plain values and turns each into a filter setting through Apply, whichever setter
 * it came from. Attack and release depend on the sampling rate as well, so SetSampleRate applies
 * them again.
 */
#include "tests/support/OfflineChain.h"

#include <cmath>
#include <cstring>

OfflineChain::OfflineChain(double sampleRate)
  : mSampleRate(sampleRate)
{
  // Filled first because SetSampleRate already reads values 0 and 1.
  for (int i = 0; i < CompressorParameterTable::kCount; ++i)
    mValues[i] = CompressorParameterTable::kParameters[i].defaultValue;
  SetSampleRate(sampleRate);
  for (int i = 0; i < CompressorParameterTable::kCount; ++i)
    Apply(i);
}

double OfflineChain::Pole(double milliseconds) const
{
  // 10 ms at 48000 is 480 samples, giving exp(-1/480), about 0.9979.
  return std::exp(-1.0 / ((milliseconds * 0.001) * mSampleRate));
}

void OfflineChain::SetSampleRate(double sampleRate)
{
  mSampleRate = sampleRate;
  // Only the filters get the truncated rate; Pole uses the full one.
  mChain.set_sampling_rate(static_cast<int>(sampleRate));
  // At 48000 the exponent is -48000000, which underflows to a memory of exactly 0.
  mChain.power.set_memory(std::exp(sampleRate * -1000.0));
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
  SetValue(index, CompressorParameterTable::PlainFromNormalized(index, normalized));
}

void OfflineChain::Apply(int index)
{
  const double v = mValues[index];
  switch (index)
  {
  case 0: // "Attack" is the smoother's pole while the gain falls: its release.
    mChain.smoother.set_release(Pole(v));
    break;
  case 1:
    mChain.smoother.set_attack(Pole(v));
    break;
  case 2: // decibels of power
    // -20 gives 0.01.
    mChain.gain.set_threshold(std::pow(10.0, v / 10.0));
    break;
  case 3:
    mChain.gain.set_slope(v);
    break;
  case 4: // decimal exponent
    mChain.gain.set_softness(std::pow(10.0, v));
    break;
  case 5:
    mChain.volume.set_volume_db(v);
    break;
  }
}

void OfflineChain::Process(const double* in, double* out, int frames, bool bypassed)
{
  if (frames <= 0)
    return;
  if (bypassed)
  {
    // memmove, because in and out may be the same buffer.
    std::memmove(out, in, static_cast<size_t>(frames) * sizeof(double));
    return;
  }
  mChain.process(in, out, frames);
}
