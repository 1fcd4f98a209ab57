#include "plugin/ModuleIdentity.h"

#include "plugin/VeskCompressor.h"

#include "platform/iplug/WDL_Mutex.h"
#include "platform/iplug/graphics/IGraphicsLinux.h"
#include "platform/vst3/CPluginFactory.h"

#include <cstring>
#include <mutex>

using namespace Steinberg;

namespace
{
// Copies `text` into a fixed field: up to its terminator, zero-filled after;
// a text as long as the field is cut at the field's width, unterminated.
template <size_t N>
void CopyField(char (&field)[N], const char* text)
{
  std::strncpy(field, text, N);
}

PFactoryInfo gFactoryInfo;
PClassInfo2 gClassInfo;
std::once_flag gFactoryInfoOnce;
std::once_flag gClassInfoOnce;

void FillFactoryInfo()
{
  std::memset(&gFactoryInfo, 0, sizeof gFactoryInfo);
  CopyField(gFactoryInfo.vendor, ModuleIdentity::kMakerName);
  CopyField(gFactoryInfo.url, ModuleIdentity::kMakerUrl);
  CopyField(gFactoryInfo.email, ModuleIdentity::kMakerEmail);
  gFactoryInfo.flags = PFactoryInfo::kUnicode;
}

void BuildClassId(TUID cid)
{
  for (int word = 0; word < 4; ++word)
    for (int byte = 0; byte < 4; ++byte)
      cid[word * 4 + byte] = static_cast<char>((ModuleIdentity::kClassIdWords[word] >> (24 - 8 * byte)) & 0xFF);
}

void FillClassInfo(const TUID cid)
{
  std::memset(&gClassInfo, 0, sizeof gClassInfo);
  std::memcpy(gClassInfo.cid, cid, sizeof(TUID));
  gClassInfo.cardinality = PClassInfo::kManyInstances;
  CopyField(gClassInfo.category, ModuleIdentity::kCategory);
  CopyField(gClassInfo.name, ModuleIdentity::kEffectName);
  gClassInfo.classFlags = Vst::kSimpleModeSupported;
  CopyField(gClassInfo.subCategories, ModuleIdentity::kSubCategories);
  // The class's vendor stays empty: hosts take the factory's.
  CopyField(gClassInfo.version, ModuleIdentity::kVersion);
  CopyField(gClassInfo.sdkVersion, ModuleIdentity::kSdkVersion);
}

// Serialises instance construction across the whole module; recursive.
WDL_Mutex& InstanceCreationLock()
{
  static WDL_Mutex lock;
  return lock;
}

// Hosts fetch the factory from their main thread; the lock only keeps two
// concurrent first calls from building two factories.
std::mutex gFactoryCreationMutex;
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
  try
  {
    std::lock_guard<std::mutex> guard(gFactoryCreationMutex);
    if (gPluginFactory)
    {
      gPluginFactory->addRef();
      return gPluginFactory;
    }

    std::call_once(gFactoryInfoOnce, FillFactoryInfo);
    auto* factory = new CPluginFactory(gFactoryInfo);
    gPluginFactory = factory;

    TUID cid;
    BuildClassId(cid);
    std::call_once(gClassInfoOnce, FillClassInfo, cid);
    // A failed registration leaves a factory that offers no class.
    factory->registerClass(&gClassInfo, CreateProcessorInstance, nullptr);
    return factory;
  }
  catch (...)
  {
    return nullptr;
  }
}

IGraphics* NewEditorGraphics(IPlugBase* plug, int width, int height, int fps)
{
  auto* graphics = new IGraphicsLinux(plug, width, height, fps);
  graphics->SetBundleID(ModuleIdentity::kBundleId);
  return graphics;
}
