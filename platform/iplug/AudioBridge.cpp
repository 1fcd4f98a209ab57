/*
 * Lends a plug-in one double pointer per channel for a stretch of a host's block, and brings
 * 32-bit results back afterwards. Allocate fixes the channel counts, and Resize moves the frame
 * limit within that memory. For each stretch, Prepare fills the pointer arrays, the plug-in runs
 * on Inputs() and Outputs() or Bypass copies between them, and Finish narrows what a 32-bit host
 * receives. Finish relies on the pointers the last Prepare stored, so both calls belong to the
 * same stretch.
 */
#include "platform/iplug/AudioBridge.h"

#include "platform/iplug/AddressSanitizer.h"
#include "platform/iplug/SampleConversion.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

AudioBridge::~AudioBridge()
{
  // Members are destroyed after this body, so the marks are lifted while the buffers still exist.
  Poison(mCapacity, mRoom, false);
}

void AudioBridge::Allocate(int nIn, int nOut, int capacity)
{
  const size_t frames = static_cast<size_t>(std::max(capacity, 0));
  // Everything is built in a separate object first: if an allocation throws, this bridge keeps its
  // old buffers. After the swap, fresh holds those, and its destructor unmarks and frees them.
  AudioBridge fresh;
  fresh.mCapacity = static_cast<int>(frames);
  fresh.mRoom = fresh.mCapacity;
  fresh.mInScratch.assign(static_cast<size_t>(std::max(nIn, 0)), std::vector<double>(frames));
  fresh.mOutScratch.assign(static_cast<size_t>(std::max(nOut, 0)), std::vector<double>(frames));
  fresh.mInPtrs.assign(fresh.mInScratch.size(), nullptr);
  fresh.mOutPtrs.assign(fresh.mOutScratch.size(), nullptr);
  fresh.mOut32.assign(fresh.mOutScratch.size(), nullptr);
  swap(fresh);
}

bool AudioBridge::Fits(int nIn, int nOut, int capacity) const
{
  return mRoom >= std::max(capacity, 0) && mInScratch.size() == static_cast<size_t>(std::max(nIn, 0)) &&
         mOutScratch.size() == static_cast<size_t>(std::max(nOut, 0));
}

void AudioBridge::Resize(int capacity) noexcept
{
  const int next = std::min(std::max(capacity, 0), mRoom);
  // Frames from mCapacity up to mRoom are the poisoned ones, so just the difference changes. With
  // room 512, going from 256 to 128 marks frames 128 to 255; going on to 400 unmarks 128 to 399.
  if (next > mCapacity)
    Poison(mCapacity, next, false);
  else
    Poison(next, mCapacity, true);
  mCapacity = next;
}

void AudioBridge::Poison(int from, int to, bool poisoned) noexcept
{
#ifdef VESK_ADDRESS_SANITIZER
  const size_t bytes = static_cast<size_t>(to - from) * sizeof(double);
  for (auto* scratch : {&mInScratch, &mOutScratch})
    for (std::vector<double>& buffer : *scratch)
    {
      if (poisoned)
        ASAN_POISON_MEMORY_REGION(buffer.data() + from, bytes);
      else
        ASAN_UNPOISON_MEMORY_REGION(buffer.data() + from, bytes);
    }
#else
  (void)from;
  (void)to;
  (void)poisoned;
#endif
}

int AudioBridge::Capacity() const
{
  return mCapacity;
}

void AudioBridge::Prepare(float* const* hostIn, int nHostIn, float* const* hostOut, int nHostOut, int64_t offset, int n)
{
  PrepareInputs(hostIn, nHostIn, offset, n);
  PrepareOutputs(hostOut, nHostOut, offset);
}

void AudioBridge::Prepare(double* const* hostIn, int nHostIn, double* const* hostOut, int nHostOut, int64_t offset,
                          int n)
{
  PrepareInputs(hostIn, nHostIn, offset, n);
  PrepareOutputs(hostOut, nHostOut, offset);
}

namespace
{
using SampleConversion::kMaxInput;

// A host sample as the plug-in may see it: NaN becomes 0 and magnitudes
// beyond kMaxInput (infinities too) are clamped, since one non-finite square
// would stay in a detector's history for good.
inline double Repaired(double x, double limit = kMaxInput)
{
  // The argument order matters: std::max and std::min return their first argument when a
  // comparison with NaN fails, so NaN reaches the self-comparison below. With the arguments
  // exchanged it would come out as a limit.
  const double clamped = std::min(std::max(x, -limit), limit);
  return clamped == clamped ? clamped : 0.0;
}

// Largest magnitude a 32-bit host sample holds: infinite 32-bit input is
// clamped to it, and 32-bit output saturates at it.
constexpr double kMaxFloat = std::numeric_limits<float>::max();

// Whether any of `n` samples is changed by Repaired. It runs on every
// block, so four samples at a time: |x| <= kMaxInput fails for NaN too.
inline bool NeedsRepair(const double* x, size_t n)
{
  size_t i = 0;
  bool bad = false;
#ifdef __SSE2__
  const __m128d limit = _mm_set1_pd(kMaxInput);
  const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFFll));
  __m128d a = _mm_setzero_pd();
  __m128d b = _mm_setzero_pd();
  for (; i + 4 <= n; i += 4)
  {
    a = _mm_or_pd(a, _mm_cmpnle_pd(_mm_and_pd(_mm_loadu_pd(x + i), magnitude), limit));
    b = _mm_or_pd(b, _mm_cmpnle_pd(_mm_and_pd(_mm_loadu_pd(x + i + 2), magnitude), limit));
  }
  bad = _mm_movemask_pd(_mm_or_pd(a, b)) != 0;
#endif
  for (; i < n; ++i)
    bad |= !(std::fabs(x[i]) <= kMaxInput);
  return bad;
}

} // namespace

template<typename Sample>
void AudioBridge::PrepareInputs(Sample* const* host, int nHost, int64_t offset, int n)
{
  const size_t count = static_cast<size_t>(n);
  for (size_t c = 0; c < mInPtrs.size(); ++c)
  {
    const Sample* channel = (host && static_cast<int>(c) < nHost) ? host[c] : nullptr;
    double* scratch = mInScratch[c].data();
    if constexpr (std::is_same_v<Sample, double>)
    {
      // Passed in place unless a sample needs repair.
      if (channel && !NeedsRepair(channel + offset, count))
      {
        // The cast drops const just to fit the pointer array; host samples that need repair are
        // copied to scratch below and not altered in place.
        mInPtrs[c] = const_cast<double*>(channel) + offset;
        continue;
      }
    }
    if (channel)
    {
      bool bad;
      if constexpr (std::is_same_v<Sample, double>)
      {
        std::memcpy(scratch, channel + offset, count * sizeof(double));
        bad = true;
      }
      else
        bad = SampleConversion::WidenAndCheck(channel + offset, scratch, count);
      // 32-bit infinities become the largest float: no float is larger.
      const double limit = std::is_same_v<Sample, double> ? kMaxInput : kMaxFloat;
      if (bad)
        for (size_t i = 0; i < count; ++i)
          scratch[i] = Repaired(scratch[i], limit);
    }
    else
      std::fill(scratch, scratch + count, 0.0);
    mInPtrs[c] = scratch;
  }
}

template<typename Sample>
void AudioBridge::PrepareOutputs(Sample* const* host, int nHost, int64_t offset)
{
  for (size_t c = 0; c < mOutPtrs.size(); ++c)
  {
    Sample* channel = (host && static_cast<int>(c) < nHost) ? host[c] : nullptr;
    // Cleared first, so that no pointer from an earlier 32-bit block is left for Finish when the
    // host now passes doubles or omits the channel.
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
  if (n <= 0)
    return;
  const size_t bytes = static_cast<size_t>(n) * sizeof(double);
  // A host buffer shared by input and output gives equal pointers and needs no copy; memmove
  // allows partial overlap. With two inputs and three outputs, the third output is cleared.
  for (size_t c = 0; c < mOutPtrs.size(); ++c)
  {
    // All-zero bytes are +0.0.
    if (c >= mInPtrs.size())
      std::memset(mOutPtrs[c], 0, bytes);
    else if (mInPtrs[c] != mOutPtrs[c])
      std::memmove(mOutPtrs[c], mInPtrs[c], bytes);
  }
}

void AudioBridge::Finish(int n)
{
  const size_t count = static_cast<size_t>(n);
  for (size_t c = 0; c < mOut32.size(); ++c)
  {
    // Null stands for a 64-bit host or a channel it left out. Otherwise the offset is already in
    // the pointer.
    float* out = mOut32[c];
    if (!out)
      continue;
    SampleConversion::Narrow(mOutPtrs[c], out, count);
  }
}

void AudioBridge::swap(AudioBridge& other) noexcept
{
  // Swapping vectors leaves their elements where they are, so channel pointers into scratch stay
  // valid. mCapacity and mRoom must travel with the buffers, since they tell which frames are
  // poisoned.
  std::swap(mCapacity, other.mCapacity);
  std::swap(mRoom, other.mRoom);
  mInScratch.swap(other.mInScratch);
  mOutScratch.swap(other.mOutScratch);
  mInPtrs.swap(other.mInPtrs);
  mOutPtrs.swap(other.mOutPtrs);
  mOut32.swap(other.mOut32);
}
