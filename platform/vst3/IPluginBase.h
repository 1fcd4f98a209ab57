#pragma once

#include "platform/vst3/FUnknown.h"

namespace Steinberg
{
/// The base of a plug-in object the host creates through the factory.
class IPluginBase : public FUnknown
{
public:
  /// First call after creation; `context` is the host's (IHostApplication),
  /// not owned beyond the call unless the object adds a reference. On
  /// failure the host releases the object, possibly without terminate.
  /// [main thread]
  virtual tresult PLUGIN_API initialize(FUnknown* context) = 0; // slot 3
  /// Last call before release; the object may be initialised again after it.
  /// [main thread]
  virtual tresult PLUGIN_API terminate() = 0; // slot 4

  static constexpr TUID iid = VST3_UID(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);
};

static_assert(sizeof(IPluginBase) == 8, "an interface is one vtable pointer");
} // namespace Steinberg
