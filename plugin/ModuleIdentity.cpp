/*
 * Connects the host's entry point to the compressor: the factory is built from the identity table,
 * whose callback constructs instances one at a time under a shared lock.
 */
#include "plugin/ModuleIdentity.h"

#include "plugin/VeskCompressor.h"

#include "platform/iplug/WDL_Mutex.h"
#include "platform/iplug/graphics/IGraphicsLinux.h"

using namespace Steinberg;

namespace
{
// Serialises instance construction across the whole module; recursive.
WDL_Mutex& InstanceCreationLock()
{
  // Constructed on first use, so it is ready whenever the first instance is requested.
  static WDL_Mutex lock;
  return lock;
}
} // namespace

FUnknown* CreateProcessorInstance(void* /*context*/)
{
  VeskCompressor* plug = CreatePluginInstance();
  if (!plug)
    return nullptr;
  return static_cast<Vst::IAudioProcessor*>(plug);
}

VeskCompressor* CreatePluginInstance()
{
  WDL_MutexLock lock(&InstanceCreationLock());
  return new VeskCompressor();
}

bool InitPluginModule()
{
  return true;
}

bool DeinitPluginModule()
{
  return true;
}

extern "C" IPluginFactory* GetPluginFactory()
{
  // Later calls reuse this one factory; initialisation of a local static is thread-safe.
  static ModuleFactory factory(ModuleIdentity::kFactory);
  return factory.get();
}

IGraphics* NewEditorGraphics(IPlugBase* plug, int width, int height, int fps)
{
  auto* graphics = new IGraphicsLinux(plug, width, height, fps);
  graphics->SetBundleID(ModuleIdentity::kBundleId);
  return graphics;
}
