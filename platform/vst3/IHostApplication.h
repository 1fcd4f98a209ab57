#pragma once

#include "platform/vst3/FUnknown.h"

namespace Steinberg
{
namespace Vst
{
/// The context a host passes to initialize.
class IHostApplication : public FUnknown
{
public:
  /// The host's name, into 128 UTF-16 units. [main thread]
  virtual tresult PLUGIN_API getName(String128 name) = 0; // slot 3
  /// A host object (IMessage, IAttributeList) of class `cid` as `iid`; the
  /// caller owns the reference. [main thread]
  virtual tresult PLUGIN_API createInstance(TUID cid, TUID iid, void** obj) = 0; // slot 4

  static constexpr TUID iid = VST3_UID(0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5);
};
} // namespace Vst
} // namespace Steinberg
