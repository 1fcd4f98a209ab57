#include "platform/iplug/AudioBridge.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

void AudioBridge::Allocate(int nIn, int nOut, int capacity)
{
  const size_t frames = static_cast<size_t>(std::max(capacity, 0));
  AudioBridge fresh;
  fresh.mCapacity = static_cast<int>(frames);
  fresh.mInScratch.assign(static_cast<size_t>(std::max(nIn, 0)), std::vector<double>(frames));
  fresh.mOutScratch.assign(static_cast<size_t>(std::max(nOut, 0)), std::vector<double>(frames));
  fresh.mInPtrs.assign(fresh.mInScratch.size(), nullptr);
  fresh.mOutPtrs.assign(fresh.mOutScratch.size(), nullptr);
  fresh.mOut32.assign(fresh.mOutScratch.size(), nullptr);
  fresh.mSilence.assign(frames, 0.0);
  swap(fresh);
}

int AudioBridge::Capacity() const
{
  return mCapacity;
}

void AudioBridge::Prepare(float* const* hostIn, int nHostIn, float* const* hostOut, int nHostOut, int offset, int n)
{
  PrepareInputs(hostIn, nHostIn, offset, n);
  PrepareOutputs(hostOut, nHostOut, offset);
}

void AudioBridge::Prepare(double* const* hostIn, int nHostIn, double* const* hostOut, int nHostOut, int offset,
                          int n)
{
  PrepareInputs(hostIn, nHostIn, offset, n);
  PrepareOutputs(hostOut, nHostOut, offset);
}

template <typename Sample>
void AudioBridge::PrepareInputs(Sample* const* host, int nHost, int offset, int n)
{
  const size_t count = static_cast<size_t>(n);
  for (size_t c = 0; c < mInPtrs.size(); ++c)
  {
    const Sample* channel = (host && static_cast<int>(c) < nHost) ? host[c] : nullptr;
    double* scratch = mInScratch[c].data();
    if constexpr (std::is_same_v<Sample, double>)
    {
      if (channel)
      {
        mInPtrs[c] = const_cast<double*>(channel) + offset;
        continue;
      }
    }
    if (channel)
      for (size_t i = 0; i < count; ++i)
        scratch[i] = static_cast<double>(channel[static_cast<size_t>(offset) + i]);
    else
      std::fill(scratch, scratch + count, 0.0);
    mInPtrs[c] = scratch;
  }
}

template <typename Sample>
void AudioBridge::PrepareOutputs(Sample* const* host, int nHost, int offset)
{
  for (size_t c = 0; c < mOutPtrs.size(); ++c)
  {
    Sample* channel = (host && static_cast<int>(c) < nHost) ? host[c] : nullptr;
    mOut32[c] = nullptr;
    mOutPtrs[c] = mOutScratch[c].data();
    if constexpr (std::is_same_v<Sample, double>)
    {
      if (channel)
        mOutPtrs[c] = channel + offset;
    }
    else
    {
      if (channel)
        mOut32[c] = channel + offset;
    }
  }
}

double** AudioBridge::Inputs()
{
  return mInPtrs.data();
}

double** AudioBridge::Outputs()
{
  return mOutPtrs.data();
}

void AudioBridge::Bypass(int n)
{
  const size_t bytes = static_cast<size_t>(n) * sizeof(double);
  for (size_t c = 0; c < mOutPtrs.size(); ++c)
  {
    const double* in = c < mInPtrs.size() ? mInPtrs[c] : mSilence.data();
    if (in != mOutPtrs[c] && bytes > 0)
      std::memmove(mOutPtrs[c], in, bytes);
  }
}

void AudioBridge::Finish(int n)
{
  const size_t count = static_cast<size_t>(n);
  for (size_t c = 0; c < mOut32.size(); ++c)
  {
    float* out = mOut32[c];
    if (!out)
      continue;
    const double* from = mOutPtrs[c];
    for (size_t i = 0; i < count; ++i)
      out[i] = static_cast<float>(from[i]);
  }
}

void AudioBridge::swap(AudioBridge& other) noexcept
{
  std::swap(mCapacity, other.mCapacity);
  mInScratch.swap(other.mInScratch);
  mOutScratch.swap(other.mOutScratch);
  mInPtrs.swap(other.mInPtrs);
  mOutPtrs.swap(other.mOutPtrs);
  mSilence.swap(other.mSilence);
  mOut32.swap(other.mOut32);
}
