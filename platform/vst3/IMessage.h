#pragma once

#include "platform/vst3/FUnknown.h"

namespace Steinberg
{
namespace Vst
{
/// Typed values by 8-bit key. String and binary sizes are in bytes.
class IAttributeList : public FUnknown
{
public:
  using AttrID = const char*;

  virtual tresult PLUGIN_API setInt(AttrID id, int64 value) = 0;                               // slot 3
  virtual tresult PLUGIN_API getInt(AttrID id, int64& value) = 0;                              // slot 4
  virtual tresult PLUGIN_API setFloat(AttrID id, double value) = 0;                            // slot 5
  virtual tresult PLUGIN_API getFloat(AttrID id, double& value) = 0;                           // slot 6
  virtual tresult PLUGIN_API setString(AttrID id, const TChar* string) = 0;                    // slot 7
  virtual tresult PLUGIN_API getString(AttrID id, TChar* string, uint32 sizeInBytes) = 0;      // slot 8
  virtual tresult PLUGIN_API setBinary(AttrID id, const void* data, uint32 sizeInBytes) = 0;   // slot 9
  virtual tresult PLUGIN_API getBinary(AttrID id, const void*& data, uint32& sizeInBytes) = 0; // slot 10

  static constexpr TUID iid = VST3_UID(0x1E5F0AEB, 0xCC7F4533, 0xA2544011, 0x38AD5EE4);
};

/// A message between processor and controller, made by the host.
class IMessage : public FUnknown
{
public:
  virtual FIDString PLUGIN_API getMessageID() = 0;        // slot 3
  virtual void PLUGIN_API setMessageID(FIDString id) = 0; // slot 4
  /// Owned by the message; no reference added.
  virtual IAttributeList* PLUGIN_API getAttributes() = 0; // slot 5

  static constexpr TUID iid = VST3_UID(0x936F033B, 0xC6C047DB, 0xBB0882F8, 0x13C1E613);
};

/// The link between a separate processor and controller. `other` is a host
/// proxy, never the peer object itself. [ui thread]
class IConnectionPoint : public FUnknown
{
public:
  virtual tresult PLUGIN_API connect(IConnectionPoint* other) = 0;    // slot 3
  virtual tresult PLUGIN_API disconnect(IConnectionPoint* other) = 0; // slot 4
  virtual tresult PLUGIN_API notify(IMessage* message) = 0;           // slot 5

  static constexpr TUID iid = VST3_UID(0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1);
};
} // namespace Vst
} // namespace Steinberg
