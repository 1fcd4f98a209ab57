#include "tests/plugin/ReferenceChain.h"

#include <cmath>

ReferenceChain::ReferenceChain(double sampleRate)
  : fs(sampleRate)
  , source(nullptr, 1, 0, false)
  , power(1)
  , gain(1)
  , smoother(1)
  , multiplier(1)
  , volume(1)
  , sink(nullptr, 1, 0, false)
{
  for (int i = 0; i < 6; ++i)
    values[i] = kDefaults[i];
  power.set_input_port(0, &source, 0);
  gain.set_input_port(0, &power, 0);
  smoother.set_input_port(0, &gain, 0);
  multiplier.set_input_port(0, &smoother, 0);
  multiplier.set_input_port(1, &source, 0);
  volume.set_input_port(0, &multiplier, 0);
  sink.set_input_port(0, &volume, 0);
  SetSampleRate(sampleRate);
  for (int i = 0; i < 6; ++i)
    Apply(i);
}

double ReferenceChain::Pole(double ms) const
{
  return std::exp(-1.0 / ((ms * 0.001) * fs));
}

void ReferenceChain::SetSampleRate(double sampleRate)
{
  fs = sampleRate;
  const int rate = static_cast<int>(sampleRate);
  Vesk::BaseFilter* const filters[] = {&source, &power, &gain, &smoother, &multiplier, &volume, &sink};
  for (Vesk::BaseFilter* f : filters)
  {
    f->set_input_sampling_rate(rate);
    f->set_output_sampling_rate(rate);
  }
  power.set_memory(std::exp(fs * -1000.0));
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
    smoother.set_release(Pole(v));
    break;
  case 1:
    smoother.set_attack(Pole(v));
    break;
  case 2:
    gain.set_threshold(std::pow(10.0, v / 10.0));
    break;
  case 3:
    gain.set_slope(v);
    break;
  case 4:
    gain.set_softness(std::pow(10.0, v));
    break;
  case 5:
    volume.set_volume_db(v);
    break;
  }
}

void ReferenceChain::Process(const double* in, double* out, int frames)
{
  source.set_pointer(in, frames);
  sink.set_pointer(out, frames);
  sink.process(frames);
}
