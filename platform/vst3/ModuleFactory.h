#pragma once

#include "platform/vst3/CPluginFactory.h"

#include <cstdint>
#include <mutex>

namespace Steinberg
{
/// What a module's factory reports: its own record and the one class it
/// offers. Texts are copied into their fields up to the terminator and
/// zero-filled after; a text as long as its field is cut at the field's
/// width, unterminated. A null text leaves its field zero.
struct FactoryIdentity
{
  const char* vendor;
  const char* url;
  const char* email;
  /// The class ID as four words, each stored most significant byte first.
  std::uint32_t classIdWords[4];
  const char* category;
  const char* name;
  const char* subCategories;
  /// The class's own vendor; hosts take the factory's where it is empty.
  const char* classVendor;
  const char* version;
  const char* sdkVersion;
  /// Makes one instance; the class has any number of them (kManyInstances)
  /// and supports simple mode.
  CPluginFactory::CreateFunc createInstance;
};

/// A module's factory made from its identity, for GetPluginFactory. The
/// factory record and the class record are filled on the first call and
/// never again; the identity must outlive this object.
class ModuleFactory
{
public:
  explicit ModuleFactory(const FactoryIdentity& identity);

  ModuleFactory(const ModuleFactory&) = delete;
  ModuleFactory& operator=(const ModuleFactory&) = delete;

  /// The module's current factory (gPluginFactory) with a reference added;
  /// or, when there is none, a new factory with its one class registered,
  /// whose initial reference goes to the caller. Null when it cannot be
  /// made. [main thread]
  IPluginFactory* get();

private:
  void fillFactoryInfo();
  void fillClassInfo();

  const FactoryIdentity& mIdentity;
  PFactoryInfo mFactoryInfo{};
  PClassInfo2 mClassInfo{};
  std::once_flag mFactoryInfoOnce;
  std::once_flag mClassInfoOnce;
  // Only keeps two concurrent first calls from building two factories.
  std::mutex mCreationMutex;
};
} // namespace Steinberg
