#pragma once

#include "platform/vst3/IPluginFactory.h"

#include <string>

// The compressor's shared library, opened as a host's loader opens a bundle
// but without holding the factory, so a test decides when the factory goes
// and when it is fetched again. [one thread at a time]
class BundleLibrary
{
public:
  // Opens VESK_BUNDLE and enters the module; check Ok() and Error().
  BundleLibrary();
  // Leaves the module and closes the library.
  ~BundleLibrary();
  BundleLibrary(const BundleLibrary&) = delete;
  BundleLibrary& operator=(const BundleLibrary&) = delete;

  bool Ok() const { return mHandle != nullptr; }
  const std::string& Error() const { return mError; }

  // GetPluginFactory(): one counted reference, for the caller to release.
  Steinberg::IPluginFactory* GetFactory() const;

private:
  void* mHandle = nullptr;
  bool (*mExit)() = nullptr;
  Steinberg::IPluginFactory* (*mGetFactory)() = nullptr;
  std::string mError;
};

// The current reference count of `object` (read by adding and releasing one).
Steinberg::uint32 ReferenceCount(Steinberg::FUnknown* object);
