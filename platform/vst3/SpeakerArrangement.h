#pragma once

#include "platform/vst3/VstTypes.h"

namespace Steinberg
{
namespace Vst
{
/// Speaker bits; an arrangement is a set of them.
enum Speakers : Speaker
{
  kSpeakerL = 1 << 0,
  kSpeakerR = 1 << 1,
  kSpeakerC = 1 << 2,
  kSpeakerM = 1 << 19 // the mono speaker
};

namespace SpeakerArr
{
constexpr SpeakerArrangement kEmpty = 0;
/// One channel: the mono speaker bit, not kSpeakerC.
constexpr SpeakerArrangement kMono = kSpeakerM;
constexpr SpeakerArrangement kStereo = kSpeakerL | kSpeakerR;

/// The number of channels of `arr`: its set bits.
constexpr int32 getChannelCount(SpeakerArrangement arr)
{
  int32 count = 0;
  for (; arr; arr &= arr - 1)
    ++count;
  return count;
}
} // namespace SpeakerArr

static_assert(SpeakerArr::kMono == 0x80000 && SpeakerArr::kStereo == 0x3, "speaker values");
static_assert(SpeakerArr::getChannelCount(SpeakerArr::kStereo) == 2, "channel count");
} // namespace Vst
} // namespace Steinberg
