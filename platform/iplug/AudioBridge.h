#pragma once

#include <cstdint>
#include <vector>

// Preallocated 64-bit channel buffers between a host's audio buses and
// IPlugBase::ProcessBlock. Per block it hands the plug-in one pointer per
// declared channel:
// - 64-bit host channels are passed through in place;
// - 32-bit host channels are converted into (and back out of) scratch
//   buffers;
// - input samples that are NaN reach the plug-in as 0, magnitudes beyond
//   2^511 (infinities too) clamped to it, so no square in the plug-in
//   overflows (64-bit channels are then copied instead of passed in place);
//   32-bit infinities are clamped to the largest float;
// - 32-bit outputs saturate at the largest float and NaN goes out as 0, so
//   a 32-bit host gets finite samples only; 64-bit outputs are the
//   plug-in's own;
// - channels the host leaves out (no bus, fewer channels, null pointers)
//   read silence and write into a scratch buffer nobody reads.
// So the plug-in never sees a null pointer and nothing is written outside
// the host's buffers. A block may hold at most Capacity() frames; callers
// split longer blocks.
// Allocate on the main thread (may throw std::bad_alloc); Resize and the
// per-block calls allocate nothing. [audio thread for Prepare/Bypass/Finish]
class AudioBridge
{
public:
  AudioBridge() = default;
  AudioBridge(const AudioBridge&) = delete;
  AudioBridge& operator=(const AudioBridge&) = delete;
  ~AudioBridge();

  // Sizes the buffers for `nIn` and `nOut` channels of `capacity` frames.
  void Allocate(int nIn, int nOut, int capacity);

  // Whether Resize(capacity) can serve `nIn` and `nOut` channels: the same
  // channel counts, and room for at least `capacity` frames.
  bool Fits(int nIn, int nOut, int capacity) const;

  // Sets Capacity() to `capacity` (negative counts as 0) within the room
  // the buffers have (Fits must hold), keeping that room: a later, larger
  // capacity up to it allocates nothing. In address-sanitizer builds the
  // room beyond Capacity() is poisoned, so a write past it is reported.
  void Resize(int capacity) noexcept;

  // Frames one block may hold; 0 before Allocate.
  int Capacity() const;

  // Points the plug-in's channels at frames [offset, offset + n) of the host
  // channels: `nHostIn`/`nHostOut` channel pointers of 32-bit or 64-bit
  // samples; the arrays and their entries may be null. Requires
  // 0 <= n <= Capacity().
  void Prepare(float* const* hostIn, int nHostIn, float* const* hostOut, int nHostOut, int64_t offset, int n);
  void Prepare(double* const* hostIn, int nHostIn, double* const* hostOut, int nHostOut, int64_t offset, int n);

  // Channel pointers for ProcessBlock, valid after Prepare.
  double** Inputs();
  double** Outputs();

  // Copies each input channel to the output channel of the same index
  // (silence where there is no input), for `n` frames.
  void Bypass(int n);

  // Converts 32-bit outputs back into the host's channels (saturated, NaN
  // as 0). No-op for 64-bit.
  void Finish(int n);

  void swap(AudioBridge& other) noexcept;

private:
  // Inputs: a host channel, or silence. 64-bit host inputs pass in place.
  template<typename Sample>
  void PrepareInputs(Sample* const* host, int nHost, int64_t offset, int n);

  // Outputs: 64-bit host channels in place, else a scratch buffer (copied
  // back to a 32-bit host channel by Finish).
  template<typename Sample>
  void PrepareOutputs(Sample* const* host, int nHost, int64_t offset);

  // Marks frames [from, to) of every scratch buffer unusable, or usable
  // again (address-sanitizer builds only).
  void Poison(int from, int to, bool poisoned) noexcept;

  int mCapacity = 0;
  // Frames every scratch buffer holds: mCapacity or more.
  int mRoom = 0;
  std::vector<std::vector<double>> mInScratch;
  std::vector<std::vector<double>> mOutScratch;
  std::vector<double*> mInPtrs;
  std::vector<double*> mOutPtrs;

  // Where Finish writes the converted outputs: one float pointer per
  // plug-in output channel, null where the host has none.
  std::vector<float*> mOut32;
};
