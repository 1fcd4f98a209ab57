#pragma once

#include "platform/vst3/VstTypes.h"

namespace Steinberg
{
/// The root of every interface: identity and reference counting. Interfaces
/// have no virtual destructor (it would take two vtable slots); an object
/// deletes itself in release(). Every method may be called from any thread.
class FUnknown
{
public:
  /// Stores the sub-object for `iid` in `*obj` and adds a reference
  /// (kResultOk), or stores null (kNoInterface). The FUnknown IID always
  /// succeeds. [any thread]
  virtual tresult PLUGIN_API queryInterface(const TUID iid, void** obj) = 0; // slot 0
  /// Adds a reference; answers the new count. [any thread]
  virtual uint32 PLUGIN_API addRef() = 0; // slot 1
  /// Drops a reference, deleting the object at zero; answers the new count.
  /// [any thread]
  virtual uint32 PLUGIN_API release() = 0; // slot 2

  static constexpr TUID iid = VST3_UID(0x00000000, 0x00000000, 0xC0000000, 0x00000046);
};

/// The interface an interface extends, for queryInterface of a derived
/// interface to answer its ancestors too. FUnknown is the parent of every
/// interface not specialised here.
template<typename Interface>
struct InterfaceParent
{
  using type = FUnknown;
};
template<>
struct InterfaceParent<FUnknown>
{
  using type = void;
};

static_assert(sizeof(FUnknown) == 8, "an interface is one vtable pointer");
} // namespace Steinberg
