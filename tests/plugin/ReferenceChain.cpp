/*
 * Keeps six plain parameter values and turns them into the settings of one chain, through which
 * Process then runs the samples.
 */
#include "tests/plugin/ReferenceChain.h"

#include <cmath>

ReferenceChain::ReferenceChain(double sampleRate)
  : fs(sampleRate)
{
  for (int i = 0; i < 6; ++i)
    values[i] = kDefaults[i];
  // Reads values[0] and values[1], so the defaults have to be in place first.
  SetSampleRate(sampleRate);
  for (int i = 0; i < 6; ++i)
    Apply(i);
}

// 10 ms at 48000 Hz is 480 samples, giving exp(-1 / 480), about 0.9979.
double ReferenceChain::Pole(double ms) const
{
  return std::exp(-1.0 / ((ms * 0.001) * fs));
}

void ReferenceChain::SetSampleRate(double sampleRate)
{
  fs = sampleRate;
  chain.set_sampling_rate(static_cast<int>(sampleRate));
  // At audio rates the exponential underflows to 0.
  chain.power.set_memory(std::exp(fs * -1000.0));
  // Both poles depend on fs and would otherwise keep the old rate.
  Apply(0);
  Apply(1);
}

void ReferenceChain::SetParameter(int index, double value)
{
  values[index] = value;
  Apply(index);
}

void ReferenceChain::Apply(int index)
{
  const double v = values[index];
  switch (index)
  {
  case 0: // "Attack" is the pole used while the gain falls
    chain.smoother.set_release(Pole(v));
    break;
  case 1:
    chain.smoother.set_attack(Pole(v));
    break;
  case 2:
    // Decibels of power: -20 becomes 0.01.
    chain.gain.set_threshold(std::pow(10.0, v / 10.0));
    break;
  case 3:
    chain.gain.set_slope(v);
    break;
  case 4:
    chain.gain.set_softness(std::pow(10.0, v));
    break;
  case 5:
    chain.volume.set_volume_db(v);
    break;
  }
}

void ReferenceChain::Process(const double* in, double* out, int frames)
{
  chain.process(in, out, frames);
}
