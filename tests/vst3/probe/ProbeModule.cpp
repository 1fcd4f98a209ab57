// A minimal plug-in module on the vst3 layer: one single-component effect
// class with a mono input and output, and the module hooks. The bundle
// tests load it as a host does.

#include "ProbeIdentity.h"

#include "platform/vst3/CPluginFactory.h"
#include "platform/vst3/SingleComponentEffect.h"

#include <cstring>

using namespace Steinberg;

namespace Vesk
{
int probeStandInVersion();
}

namespace
{
class ProbeEffect : public Vst::SingleComponentEffect
{
public:
  ProbeEffect()
  {
    addAudioInput("Main Input", Vst::SpeakerArr::kMono);
    addAudioOutput(u"Output", Vst::SpeakerArr::kMono);
  }
};

FUnknown* createProbe(void*)
{
  return static_cast<Vst::IAudioProcessor*>(new ProbeEffect);
}
} // namespace

bool InitPluginModule()
{
  return true;
}

bool DeinitPluginModule()
{
  return true;
}

IPluginFactory* GetPluginFactory()
{
  if (gPluginFactory)
  {
    gPluginFactory->addRef();
    return gPluginFactory;
  }
  PFactoryInfo factoryInfo{};
  std::strncpy(factoryInfo.vendor, vst3probe::kVendor, sizeof factoryInfo.vendor);
  factoryInfo.flags = PFactoryInfo::kUnicode;
  auto* factory = new CPluginFactory(factoryInfo);
  gPluginFactory = factory;

  PClassInfo2 classInfo{};
  const TUID cid = VST3_UID(vst3probe::kClassWords[0], vst3probe::kClassWords[1], vst3probe::kClassWords[2],
                            vst3probe::kClassWords[3]);
  std::memcpy(classInfo.cid, cid, sizeof(TUID));
  classInfo.cardinality = PClassInfo::kManyInstances;
  std::strncpy(classInfo.category, kVstAudioEffectClass, sizeof classInfo.category);
  std::strncpy(classInfo.name, vst3probe::kClassName, sizeof classInfo.name);
  classInfo.classFlags = Vst::kSimpleModeSupported;
  std::strncpy(classInfo.subCategories, Vst::PlugType::kFxDynamics, sizeof classInfo.subCategories);
  // The version text carries the stand-in library's number, so the module
  // really links it.
  classInfo.version[0] = static_cast<char>('0' + Vesk::probeStandInVersion());
  std::strncpy(classInfo.sdkVersion, "VST 3.6.0", sizeof classInfo.sdkVersion);
  factory->registerClass(&classInfo, createProbe, nullptr);
  return factory;
}
