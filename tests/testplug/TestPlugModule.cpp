// Module entry of the test bundle: the factory with its one class, and the
// module hooks.
#include "tests/testplug/TestGainPlug.h"
#include "tests/testplug/TestPlugIdentity.h"

#include "platform/vst3/ModuleFactory.h"

using namespace Steinberg;

namespace
{
FUnknown* CreateTestGainPlug(void* /*context*/)
{
  // The result reaches FUnknown by way of IAudioProcessor, so the caller gets the FUnknown of that
  // base.
  return static_cast<Vst::IAudioProcessor*>(new TestGainPlug());
}

const FactoryIdentity kFactoryIdentity = {
    TestPlugIdentity::kVendor,
    TestPlugIdentity::kUrl,
    TestPlugIdentity::kEmail,
    {TestPlugIdentity::kClassIdWords[0], TestPlugIdentity::kClassIdWords[1], TestPlugIdentity::kClassIdWords[2],
     TestPlugIdentity::kClassIdWords[3]},
    TestPlugIdentity::kCategory,
    TestPlugIdentity::kName,
    TestPlugIdentity::kSubCategories,
    TestPlugIdentity::kVendor,
    TestPlugIdentity::kVersion,
    TestPlugIdentity::kSdkVersion,
    CreateTestGainPlug,
};
} // namespace

bool InitPluginModule()
{
  // Nothing to prepare here, because GetPluginFactory builds the factory on demand.
  return true;
}

bool DeinitPluginModule()
{
  return true;
}

extern "C" VST3_EXPORT IPluginFactory* GetPluginFactory()
{
  // Built on the first call and reused by later ones. C++ initialises a local static once, even
  // when several threads make the first call together.
  static ModuleFactory factory(kFactoryIdentity);
  return factory.get();
}
