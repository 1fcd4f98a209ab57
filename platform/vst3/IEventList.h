#pragma once

#include "platform/vst3/FUnknown.h"

#include <cstddef>

namespace Steinberg
{
namespace Vst
{
/// One event of an event bus. Only the layout is declared: the payloads are
/// kept as raw bytes, since this layer processes no events.
struct Event
{
  enum EventFlags : uint16
  {
    kIsLive = 1 << 0,
    kUserReserved1 = 1 << 14,
    kUserReserved2 = 1 << 15
  };
  enum EventTypes : uint16
  {
    kNoteOnEvent = 0,
    kNoteOffEvent = 1,
    kDataEvent = 2,
    kPolyPressureEvent = 3,
    kNoteExpressionValueEvent = 4,
    kNoteExpressionTextEvent = 5,
    kChordEvent = 6,
    kScaleEvent = 7,
    kLegacyMIDICCOutEvent = 65535
  };

  int32 busIndex;
  int32 sampleOffset;
  TQuarterNotes ppqPosition;
  uint16 flags;
  uint16 type;
  /// The payload union: 24 bytes at offset 24, 8-byte aligned.
  alignas(8) uint8 payload[24];
};

/// The events of one block. [audio thread]
class IEventList : public FUnknown
{
public:
  virtual int32 PLUGIN_API getEventCount() = 0;                   // slot 3
  virtual tresult PLUGIN_API getEvent(int32 index, Event& e) = 0; // slot 4
  virtual tresult PLUGIN_API addEvent(Event& e) = 0;              // slot 5

  static constexpr TUID iid = VST3_UID(0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44);
};

static_assert(sizeof(Event) == 48 && alignof(Event) == 8, "Event layout");
static_assert(offsetof(Event, ppqPosition) == 8 && offsetof(Event, flags) == 16 && offsetof(Event, type) == 18 &&
                  offsetof(Event, payload) == 24,
              "Event offsets");
} // namespace Vst
} // namespace Steinberg
