// A minimal plug-in module on the vst3 layer: one single-component effect
// class with a mono input and output, and the module hooks. The bundle
// tests load it as a host does.

#include "ProbeIdentity.h"

#include "platform/vst3/ModuleFactory.h"
#include "platform/vst3/SingleComponentEffect.h"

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
  // The version text carries the stand-in library's number, so the module
  // really links it.
  static const char version[2] = {static_cast<char>('0' + Vesk::probeStandInVersion()), 0};
  static const FactoryIdentity identity = {
      vst3probe::kVendor,
      nullptr,
      nullptr,
      {vst3probe::kClassWords[0], vst3probe::kClassWords[1], vst3probe::kClassWords[2], vst3probe::kClassWords[3]},
      kVstAudioEffectClass,
      vst3probe::kClassName,
      Vst::PlugType::kFxDynamics,
      nullptr,
      version,
      "VST 3.6.0",
      createProbe,
  };
  static ModuleFactory factory(identity);
  return factory.get();
}
