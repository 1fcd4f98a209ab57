#pragma once

#include "platform/vst3/FUnknown.h"

namespace Steinberg
{
namespace Linux
{
using TimerInterval = uint64; // milliseconds
using FileDescriptor = int;

/// The plug-in's callback for a readable file descriptor. [ui thread]
class IEventHandler : public FUnknown
{
public:
  virtual void PLUGIN_API onFDIsSet(FileDescriptor fd) = 0; // slot 3

  static constexpr TUID iid = VST3_UID(0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983);
};

/// The plug-in's callback for a repeating timer. [ui thread]
class ITimerHandler : public FUnknown
{
public:
  virtual void PLUGIN_API onTimer() = 0; // slot 3

  static constexpr TUID iid = VST3_UID(0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9);
};

/// The host's run loop, answered by the view's frame and by the factory's
/// host context. A host may answer kNotImplemented to every call.
/// [ui thread]
class IRunLoop : public FUnknown
{
public:
  virtual tresult PLUGIN_API registerEventHandler(IEventHandler* handler, FileDescriptor fd) = 0; // slot 3
  virtual tresult PLUGIN_API unregisterEventHandler(IEventHandler* handler) = 0;                  // slot 4
  /// Calls `handler` every `milliseconds` until it is unregistered.
  virtual tresult PLUGIN_API registerTimer(ITimerHandler* handler, TimerInterval milliseconds) = 0; // slot 5
  virtual tresult PLUGIN_API unregisterTimer(ITimerHandler* handler) = 0;                           // slot 6

  static constexpr TUID iid = VST3_UID(0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389);
};
} // namespace Linux
} // namespace Steinberg
