// Module entry of the test bundle: the factory with its one class, and the
// module hooks.
#include "tests/testplug/TestGainPlug.h"
#include "tests/testplug/TestPlugIdentity.h"

#include "platform/vst3/CPluginFactory.h"

#include <cstring>
#include <mutex>

using namespace Steinberg;

namespace
{
template <size_t N>
void CopyField(char (&field)[N], const char* text)
{
  std::strncpy(field, text, N);
}

FUnknown* CreateTestGainPlug(void* /*context*/)
{
  return static_cast<Vst::IAudioProcessor*>(new TestGainPlug());
}

std::mutex gFactoryMutex;
} // namespace

bool InitPluginModule()
{
  return true;
}

bool DeinitPluginModule()
{
  return true;
}

extern "C" VST3_EXPORT IPluginFactory* GetPluginFactory()
{
  try
  {
    std::lock_guard<std::mutex> lock(gFactoryMutex);
    if (gPluginFactory)
    {
      gPluginFactory->addRef();
      return gPluginFactory;
    }

    PFactoryInfo factoryInfo;
    std::memset(&factoryInfo, 0, sizeof factoryInfo);
    CopyField(factoryInfo.vendor, TestPlugIdentity::kVendor);
    CopyField(factoryInfo.url, TestPlugIdentity::kUrl);
    CopyField(factoryInfo.email, TestPlugIdentity::kEmail);
    factoryInfo.flags = PFactoryInfo::kUnicode;
    auto* factory = new CPluginFactory(factoryInfo);
    gPluginFactory = factory;

    PClassInfo2 classInfo;
    std::memset(&classInfo, 0, sizeof classInfo);
    for (int word = 0; word < 4; ++word)
      for (int byte = 0; byte < 4; ++byte)
        classInfo.cid[word * 4 + byte] =
          static_cast<char>((TestPlugIdentity::kClassIdWords[word] >> (24 - 8 * byte)) & 0xFF);
    classInfo.cardinality = PClassInfo::kManyInstances;
    CopyField(classInfo.category, TestPlugIdentity::kCategory);
    CopyField(classInfo.name, TestPlugIdentity::kName);
    classInfo.classFlags = Vst::kSimpleModeSupported;
    CopyField(classInfo.subCategories, TestPlugIdentity::kSubCategories);
    CopyField(classInfo.vendor, TestPlugIdentity::kVendor);
    CopyField(classInfo.version, TestPlugIdentity::kVersion);
    CopyField(classInfo.sdkVersion, TestPlugIdentity::kSdkVersion);
    factory->registerClass(&classInfo, CreateTestGainPlug, nullptr);
    return factory;
  }
  catch (...)
  {
    return nullptr;
  }
}
