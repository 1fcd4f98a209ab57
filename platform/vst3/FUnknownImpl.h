#pragma once

#include "platform/vst3/FUnknown.h"
#include "platform/vst3/Guard.h"

#include <atomic>
#include <type_traits>

namespace Steinberg
{
/// Stores `self` as interface `I` in `*obj` and adds a reference when `iid`
/// names `I` or one of the interfaces it extends. The pointer stored is the
/// sub-object of `I` (static_cast), never the raw object address.
template<typename I, typename Object>
bool answerInterface(Object* self, const TUID iid, void** obj)
{
  if (iidEqual(iid, I::iid))
  {
    *obj = static_cast<I*>(self);
    self->addRef();
    return true;
  }
  using Parent = typename InterfaceParent<I>::type;
  if constexpr (std::is_void_v<Parent> || std::is_same_v<Parent, FUnknown>)
    return false;
  else
    return answerInterface<Parent>(static_cast<I*>(self), iid, obj);
}

/// Reference counting and queryInterface written once for an object that
/// implements `Interfaces...` (the first one also answers FUnknown). The
/// count is atomic, starts at 1 (the creator's reference) and the object
/// deletes itself when it reaches 0. Interfaces have no virtual destructor;
/// this implementation class has one, so `delete this` destroys the whole
/// derived object. A class with further interfaces outside the list answers
/// them in queryInterfaceExtra.
template<typename... Interfaces>
class FUnknownImpl : public Interfaces...
{
public:
  FUnknownImpl() = default;
  FUnknownImpl(const FUnknownImpl&) = delete;
  FUnknownImpl(FUnknownImpl&&) = delete;
  FUnknownImpl& operator=(const FUnknownImpl&) = delete;
  FUnknownImpl& operator=(FUnknownImpl&&) = delete;
  virtual ~FUnknownImpl() = default;

  /// [any thread]
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
  {
    VST3_GUARD(obj, kInvalidArgument);
    *obj = nullptr;
    if (!iid)
      return kNoInterface;
    if (iidEqual(iid, FUnknown::iid))
    {
      *obj = static_cast<FUnknown*>(static_cast<First*>(this));
      addRef();
      return kResultOk;
    }
    if ((answerInterface<Interfaces>(this, iid, obj) || ...))
      return kResultOk;
    const tresult extra = guardedCall(kNoInterface, [&]() -> tresult { return queryInterfaceExtra(iid, obj); });
    if (extra == kResultOk && *obj)
      return kResultOk;
    *obj = nullptr;
    return kNoInterface;
  }

  /// [any thread]
  uint32 PLUGIN_API addRef() override { return mRefCount.fetch_add(1, std::memory_order_relaxed) + 1; }

  /// [any thread]
  uint32 PLUGIN_API release() override
  {
    const uint32 count = mRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count == 0)
      delete this;
    return count;
  }

  /// The current count, for tests and diagnostics.
  uint32 refCount() const { return mRefCount.load(std::memory_order_relaxed); }

protected:
  /// Called by queryInterface for an IID that `Interfaces...` do not
  /// answer, with `*obj` already null. Answers kResultOk with the sub-object
  /// stored and a reference added, or kNoInterface; any other answer, a
  /// null sub-object or an exception counts as kNoInterface. The default
  /// answers kNoInterface.
  virtual tresult queryInterfaceExtra(const TUID /*iid*/, void** /*obj*/) { return kNoInterface; }

private:
  template<typename Head, typename...>
  struct FirstOf
  {
    using type = Head;
  };
  using First = typename FirstOf<Interfaces...>::type;

  std::atomic<uint32> mRefCount{1};
};
} // namespace Steinberg
