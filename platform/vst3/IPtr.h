#pragma once

#include "platform/vst3/FUnknown.h"

#include <utility>

namespace Steinberg
{
/// Holds one reference to an interface and releases it at the end.
/// Constructing from a raw pointer adopts that reference without adding
/// one; share() adds one; outPointer() hands the slot to a call that
/// returns a counted reference (queryInterface, createInstance).
template<typename I>
class IPtr
{
public:
  IPtr() = default;
  /// Adopts `adopted`'s reference; adds none.
  explicit IPtr(I* adopted)
    : mPtr(adopted)
  {
  }
  IPtr(const IPtr& other)
    : mPtr(other.mPtr)
  {
    if (mPtr)
      mPtr->addRef();
  }
  IPtr(IPtr&& other) noexcept
    : mPtr(std::exchange(other.mPtr, nullptr))
  {
  }
  IPtr& operator=(IPtr other) noexcept
  {
    std::swap(mPtr, other.mPtr);
    return *this;
  }
  ~IPtr() { reset(); }

  /// A holder with a reference of its own to `ptr` (added here).
  static IPtr share(I* ptr)
  {
    if (ptr)
      ptr->addRef();
    return IPtr(ptr);
  }

  /// Releases the held reference, if any, and empties the holder.
  void reset()
  {
    if (I* old = std::exchange(mPtr, nullptr))
      old->release();
  }

  /// Releases the held reference and answers the empty slot as the void**
  /// out-parameter of queryInterface or createInstance, which store a
  /// counted reference (or null) into it.
  void** outPointer()
  {
    reset();
    return reinterpret_cast<void**>(&mPtr);
  }

  /// Gives the reference to the caller and empties the holder.
  I* detach() { return std::exchange(mPtr, nullptr); }

  I* get() const { return mPtr; }
  I* operator->() const { return mPtr; }
  explicit operator bool() const { return mPtr != nullptr; }

private:
  I* mPtr = nullptr;
};

/// `object`'s interface `I` (a counted reference), or an empty holder. A
/// pointer stored by a query that did not answer kResultOk is no reference
/// of ours: it is dropped without a release.
template<typename I>
IPtr<I> queryAs(FUnknown* object)
{
  IPtr<I> result;
  if (object && object->queryInterface(I::iid, result.outPointer()) != kResultOk)
    result.detach();
  return result;
}
} // namespace Steinberg
