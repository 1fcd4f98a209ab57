/*
 * Takes one plug-in object through its life as a host does. Create obtains the component and
 * queries the other interfaces from it, Initialize passes it the host context, Setup announces the
 * processing format, and ReleaseAll, which the destructor also runs, ends it.
 */
#include "tests/host/PluginInstance.h"

namespace Vst3TestHost
{
std::unique_ptr<PluginInstance> PluginInstance::Create(const Vst3Module& module, const TUID cid, std::string* error)
{
  std::unique_ptr<PluginInstance> instance(new PluginInstance());
  tresult result = kResultOk;
  instance->mComponent = module.Create<Vst::IComponent>(cid, &result);
  if (!instance->mComponent)
  {
    if (error)
      *error = "createInstance(IComponent) answered " + std::to_string(result);
    return nullptr;
  }
  instance->mProcessor = queryAs<Vst::IAudioProcessor>(instance->mComponent.get());
  if (!instance->mProcessor)
  {
    if (error)
      *error = "the component is no IAudioProcessor";
    return nullptr;
  }
  instance->mController = queryAs<Vst::IEditController>(instance->mComponent.get());
  // A missing controller or unit info is no failure; the pointer just stays null.
  if (instance->mController)
    instance->mUnits = queryAs<Vst::IUnitInfo>(instance->mController.get());
  instance->mHost = IPtr<HostApplication>(new HostApplication());
  return instance;
}

PluginInstance::~PluginInstance()
{
  ReleaseAll();
}

tresult PluginInstance::Initialize()
{
  const tresult result = mComponent->initialize(static_cast<Vst::IHostApplication*>(mHost.get()));
  // Any answer but kResultOk leaves the flag false, so ReleaseAll will not terminate an object
  // whose initialize failed.
  mInitialized = result == kResultOk;
  return result;
}

tresult PluginInstance::Terminate()
{
  // Cleared whatever terminate answers, so ReleaseAll does not terminate a second time.
  mInitialized = false;
  return mComponent->terminate();
}

uint32 PluginInstance::ReleaseAll()
{
  if (mInitialized && mComponent)
    Terminate();
  mUnits.reset();
  mController.reset();
  mProcessor.reset();
  uint32 last = 0;
  // The component goes last so that its release returns the count left after all the references
  // held here are gone. detach gives up the pointer without releasing it, which leaves that call
  // to be made by hand; a repeated ReleaseAll finds null and answers 0.
  if (Vst::IComponent* component = mComponent.detach())
    last = component->release();
  return last;
}

tresult PluginInstance::Setup(double sampleRate, int maxSamples, int32 symbolicSampleSize)
{
  Vst::ProcessSetup setup{};
  setup.processMode = Vst::kRealtime;
  setup.symbolicSampleSize = symbolicSampleSize;
  setup.maxSamplesPerBlock = maxSamples;
  setup.sampleRate = sampleRate;
  return mProcessor->setupProcessing(setup);
}
} // namespace Vst3TestHost
