#pragma once

#include "platform/vst3/IAudioProcessor.h"

#include <functional>
#include <vector>

namespace Vst3TestHost
{
using namespace Steinberg;

// The audio side of process calls as a host sets it up: one input and one
// output bus of 32- or 64-bit channels, each channel `maxSamples` long with
// guard samples on both sides, so a write outside the announced block is
// caught by GuardsIntact(). Data() is ready for process(): the sample size,
// both buses, numSamples = maxSamples, no parameter changes, no events, no
// context. Tests may break any field of Data() to play a misbehaving host.
class ProcessBuffers
{
public:
  static constexpr int kGuard = 16;
  static constexpr double kCanary = -98765.0;

  // `symbolicSampleSize` is Vst::kSample32 or Vst::kSample64.
  ProcessBuffers(int32 symbolicSampleSize, int nInputs, int nOutputs, int maxSamples);

  ProcessBuffers(const ProcessBuffers&) = delete;
  ProcessBuffers& operator=(const ProcessBuffers&) = delete;

  Vst::ProcessData& Data() { return mData; }
  bool Is64() const { return mIs64; }
  int MaxSamples() const { return mMaxSamples; }

  // Sets numSamples; more than MaxSamples lies to the plug-in about the
  // channels' length (the guards then tell whether it wrote past them).
  void SetNumSamples(int n);

  // Input sample `i` of `channel`, as a double, and setting it.
  double Input(int channel, int i) const;
  void SetInput(int channel, int i, double value);
  // Sets the first `frames` samples of `channel` to scale * samples[i].
  void SetInputs(int channel, const double* samples, int frames, double scale);
  // Fills every input channel with f(channel, i) for the whole length.
  void FillInputs(const std::function<double(int channel, int i)>& f);

  // Output sample `i` of `channel`, as a double.
  double Output(int channel, int i) const;
  // Fills every output channel (the whole length) with `value`.
  void FillOutputs(double value);
  // Fills the first `frames` samples (at most the length) of every output
  // channel with `value`.
  void FillOutputs(double value, int frames);

  // Whether every guard sample around every channel is untouched.
  bool GuardsIntact() const;

private:
  // Samples are kept as doubles or floats in one vector per channel:
  // [kGuard canaries][maxSamples][kGuard canaries].
  struct Channel
  {
    std::vector<float> f;
    std::vector<double> d;
  };
  void MakeChannels(std::vector<Channel>& channels, int n);
  double Get(const std::vector<Channel>& channels, int channel, int i) const;
  void Set(std::vector<Channel>& channels, int channel, int i, double value);

  bool mIs64;
  int mMaxSamples;
  std::vector<Channel> mInputs;
  std::vector<Channel> mOutputs;
  std::vector<float*> mIn32, mOut32;
  std::vector<double*> mIn64, mOut64;
  Vst::AudioBusBuffers mInBus{};
  Vst::AudioBusBuffers mOutBus{};
  Vst::ProcessData mData{};
};
} // namespace Vst3TestHost
