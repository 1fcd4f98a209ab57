#pragma once

#include "tests/host/HostApplication.h"
#include "tests/host/Vst3Module.h"

#include "platform/vst3/IAudioProcessor.h"
#include "platform/vst3/IComponent.h"
#include "platform/vst3/IEditController.h"
#include "platform/vst3/IUnitInfo.h"

#include <memory>
#include <string>

namespace Vst3TestHost
{
// One plug-in object as a host holds it: created as IComponent through the
// factory, then asked for its audio processor, edit controller (a single
// component answers it on the same object) and unit info. Each interface
// pointer is one counted reference. The destructor terminates the object if
// it is initialised and releases everything. [main thread]
class PluginInstance
{
public:
  // Creates class `cid` of `module`; null with the reason in `*error`.
  static std::unique_ptr<PluginInstance> Create(const Vst3Module& module, const TUID cid, std::string* error);

  ~PluginInstance();
  PluginInstance(const PluginInstance&) = delete;
  PluginInstance& operator=(const PluginInstance&) = delete;

  Vst::IComponent* Component() const { return mComponent.get(); }
  Vst::IAudioProcessor* Processor() const { return mProcessor.get(); }
  // Null when the object is not a single component.
  Vst::IEditController* Controller() const { return mController.get(); }
  // Null when the controller has no units.
  Vst::IUnitInfo* Units() const { return mUnits.get(); }
  HostApplication* Host() const { return mHost.get(); }

  // initialize with the test host's context; terminate.
  tresult Initialize();
  tresult Terminate();
  bool Initialized() const { return mInitialized; }

  // Terminates if needed and releases every interface; answers the count
  // the last release returned (0 when the object is gone).
  uint32 ReleaseAll();

  // Convenience for the usual set-up: setupProcessing with a real-time
  // set-up of `sampleRate`, `maxSamples` and `symbolicSampleSize`.
  tresult Setup(double sampleRate, int maxSamples, int32 symbolicSampleSize);

private:
  PluginInstance() = default;

  IPtr<HostApplication> mHost;
  IPtr<Vst::IComponent> mComponent;
  IPtr<Vst::IAudioProcessor> mProcessor;
  IPtr<Vst::IEditController> mController;
  IPtr<Vst::IUnitInfo> mUnits;
  bool mInitialized = false;
};
} // namespace Vst3TestHost
