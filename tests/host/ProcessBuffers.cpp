/*
 * Builds the sample memory and the ProcessData that a process call needs, and checks afterwards
 * that nothing wrote outside the block. Each channel is one vector with guard samples at both
 * ends; the bus pointers skip the leading guard, so the plug-in's sample 0 is element kGuard. The
 * accessors apply the same offset and convert to and from double, which lets a test use one code
 * path for both sample sizes.
 */
#include "tests/host/ProcessBuffers.h"

#include <algorithm>

namespace Vst3TestHost
{
ProcessBuffers::ProcessBuffers(int32 symbolicSampleSize, int nInputs, int nOutputs, int maxSamples)
  : mIs64(symbolicSampleSize == Vst::kSample64)
  , mMaxSamples(maxSamples)
{
  // MakeChannels reads mIs64 and mMaxSamples, so both must be set by now. The pointers taken below
  // refer into the channel vectors, which must not be resized afterwards.
  MakeChannels(mInputs, nInputs);
  MakeChannels(mOutputs, nOutputs);
  for (Channel& c : mInputs)
  {
    // Only the vector of the chosen sample size is filled; the other is empty and yields a null
    // pointer.
    mIn32.push_back(c.f.empty() ? nullptr : c.f.data() + kGuard);
    mIn64.push_back(c.d.empty() ? nullptr : c.d.data() + kGuard);
  }
  for (Channel& c : mOutputs)
  {
    mOut32.push_back(c.f.empty() ? nullptr : c.f.data() + kGuard);
    mOut64.push_back(c.d.empty() ? nullptr : c.d.data() + kGuard);
  }
  mInBus.numChannels = nInputs;
  mOutBus.numChannels = nOutputs;
  if (mIs64)
  {
    mInBus.channelBuffers64 = mIn64.data();
    mOutBus.channelBuffers64 = mOut64.data();
  }
  else
  {
    mInBus.channelBuffers32 = mIn32.data();
    mOutBus.channelBuffers32 = mOut32.data();
  }
  mData.processMode = Vst::kRealtime;
  mData.symbolicSampleSize = symbolicSampleSize;
  mData.numSamples = maxSamples;
  mData.numInputs = 1;
  mData.numOutputs = 1;
  mData.inputs = &mInBus;
  mData.outputs = &mOutBus;
}

void ProcessBuffers::MakeChannels(std::vector<Channel>& channels, int n)
{
  channels.resize(static_cast<size_t>(n));
  // With maxSamples 64 this is 96 elements: 0 to 15 guard, 16 to 79 samples, 80 to 95 guard.
  const size_t length = static_cast<size_t>(mMaxSamples + 2 * kGuard);
  for (Channel& c : channels)
  {
    if (mIs64)
      c.d.assign(length, kCanary);
    else
      c.f.assign(length, static_cast<float>(kCanary));
    for (int i = 0; i < mMaxSamples; ++i)
    {
      if (mIs64)
        c.d[static_cast<size_t>(kGuard + i)] = 0.0;
      else
        c.f[static_cast<size_t>(kGuard + i)] = 0.0f;
    }
  }
}

void ProcessBuffers::SetNumSamples(int n)
{
  mData.numSamples = n;
}

double ProcessBuffers::Get(const std::vector<Channel>& channels, int channel, int i) const
{
  const Channel& c = channels.at(static_cast<size_t>(channel));
  // The index is checked against the whole vector, guards included. With maxSamples 64, i from -16
  // to -1 and from 64 to 79 reaches guard samples, and anything beyond throws std::out_of_range.
  const size_t at = static_cast<size_t>(kGuard + i);
  return mIs64 ? c.d.at(at) : static_cast<double>(c.f.at(at));
}

void ProcessBuffers::Set(std::vector<Channel>& channels, int channel, int i, double value)
{
  Channel& c = channels.at(static_cast<size_t>(channel));
  const size_t at = static_cast<size_t>(kGuard + i);
  if (mIs64)
    c.d.at(at) = value;
  else
    c.f.at(at) = static_cast<float>(value);
}

double ProcessBuffers::Input(int channel, int i) const
{
  return Get(mInputs, channel, i);
}

void ProcessBuffers::SetInput(int channel, int i, double value)
{
  Set(mInputs, channel, i, value);
}

void ProcessBuffers::SetInputs(int channel, const double* samples, int frames, double scale)
{
  // `frames` is not clamped here, so it must not exceed MaxSamples(); further samples would land
  // in the trailing guard and make GuardsIntact() answer false.
  for (int i = 0; i < frames; ++i)
    Set(mInputs, channel, i, scale * samples[i]);
}

void ProcessBuffers::FillInputs(const std::function<double(int, int)>& f)
{
  for (int c = 0; c < static_cast<int>(mInputs.size()); ++c)
    for (int i = 0; i < mMaxSamples; ++i)
      Set(mInputs, c, i, f(c, i));
}

double ProcessBuffers::Output(int channel, int i) const
{
  return Get(mOutputs, channel, i);
}

void ProcessBuffers::FillOutputs(double value)
{
  FillOutputs(value, mMaxSamples);
}

void ProcessBuffers::FillOutputs(double value, int frames)
{
  // A negative count fills nothing and one that is too large stops at the block's end, so the
  // guards keep their canaries: 100 frames with maxSamples 64 fill 64.
  const size_t n = static_cast<size_t>(std::clamp(frames, 0, mMaxSamples));
  for (Channel& c : mOutputs)
  {
    if (mIs64)
      std::fill_n(c.d.begin() + kGuard, n, value);
    else
      std::fill_n(c.f.begin() + kGuard, n, static_cast<float>(value));
  }
}

bool ProcessBuffers::GuardsIntact() const
{
  for (const std::vector<Channel>* side : {&mInputs, &mOutputs})
    for (const Channel& c : *side)
      for (int g = 0; g < kGuard; ++g)
      {
        const size_t before = static_cast<size_t>(g);
        // Each step checks one sample on either side: with maxSamples 64, g = 0 looks at elements
        // 0 and 80, g = 15 at 15 and 95. A write that lands beyond the guards is not seen.
        const size_t after = static_cast<size_t>(kGuard + mMaxSamples + g);
        // Exact comparison works because the float canary goes through the same cast here as when
        // it was stored.
        if (mIs64 ? (c.d[before] != kCanary || c.d[after] != kCanary)
                  : (c.f[before] != static_cast<float>(kCanary) || c.f[after] != static_cast<float>(kCanary)))
          return false;
      }
  return true;
}
} // namespace Vst3TestHost
