/*
 * Builds a module's plug-in factory from a constant identity and hands it out by reference count.
 * While the global gPluginFactory is set, get() shares that object; otherwise it fills the records
 * and creates a factory with one class, all under one mutex.
 */
#include "platform/vst3/ModuleFactory.h"

#include "platform/vst3/Guard.h"
#include "platform/vst3/IComponent.h"

#include <cstring>

namespace Steinberg
{
namespace
{
template<size_t N>
void copyField(char (&field)[N], const char* text)
{
  // N is deduced from the array, so the bound follows the field's declared width.
  std::strncpy(field, text ? text : "", N);
}
} // namespace

ModuleFactory::ModuleFactory(const FactoryIdentity& identity)
  : mIdentity(identity)
{
}

IPluginFactory* ModuleFactory::get()
{
  return guardedCall(static_cast<IPluginFactory*>(nullptr), [&]() -> IPluginFactory* {
    std::lock_guard<std::mutex> lock(mCreationMutex);
    if (gPluginFactory)
    {
      gPluginFactory->addRef();
      return gPluginFactory;
    }

    // The record must be filled before the constructor below takes it. Both records belong to this
    // object, so a later factory reuses them.
    std::call_once(mFactoryInfoOnce, &ModuleFactory::fillFactoryInfo, this);
    auto* factory = new CPluginFactory(mFactoryInfo);
    gPluginFactory = factory;

    std::call_once(mClassInfoOnce, &ModuleFactory::fillClassInfo, this);
    // A failed registration leaves a factory that offers no class.
    factory->registerClass(&mClassInfo, mIdentity.createInstance, nullptr);
    return factory;
  });
}

void ModuleFactory::fillFactoryInfo()
{
  std::memset(&mFactoryInfo, 0, sizeof mFactoryInfo);
  copyField(mFactoryInfo.vendor, mIdentity.vendor);
  copyField(mFactoryInfo.url, mIdentity.url);
  copyField(mFactoryInfo.email, mIdentity.email);
  mFactoryInfo.flags = PFactoryInfo::kUnicode;
}

void ModuleFactory::fillClassInfo()
{
  std::memset(&mClassInfo, 0, sizeof mClassInfo);
  // Shifting makes the byte order independent of the processor: word 0x12345678 gives shifts of
  // 24, 16, 8 and 0, and so the bytes 12, 34, 56, 78.
  for (int word = 0; word < 4; ++word)
    for (int byte = 0; byte < 4; ++byte)
      mClassInfo.cid[word * 4 + byte] = static_cast<char>((mIdentity.classIdWords[word] >> (24 - 8 * byte)) & 0xFF);
  mClassInfo.cardinality = PClassInfo::kManyInstances;
  copyField(mClassInfo.category, mIdentity.category);
  copyField(mClassInfo.name, mIdentity.name);
  mClassInfo.classFlags = Vst::kSimpleModeSupported;
  copyField(mClassInfo.subCategories, mIdentity.subCategories);
  copyField(mClassInfo.vendor, mIdentity.classVendor);
  copyField(mClassInfo.version, mIdentity.version);
  copyField(mClassInfo.sdkVersion, mIdentity.sdkVersion);
}
} // namespace Steinberg
