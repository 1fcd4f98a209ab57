#include "platform/vst3/ModuleEntry.h"

#include "platform/vst3/Guard.h"

#include <mutex>

namespace
{
// Hosts may enter a module more than once (two loads of one library share
// these statics): only the first entry sets the module up, and only the
// exit matching it tears it down. The count's lock is held across set-up
// and tear-down so that concurrent entries see a finished module.
std::mutex gEntryMutex;
int gModuleEntries = 0;

std::mutex gHandleMutex;
void* gModuleHandle = nullptr;
} // namespace

namespace Steinberg
{
void* moduleHandle()
{
  std::lock_guard<std::mutex> lock(gHandleMutex);
  return gModuleHandle;
}
} // namespace Steinberg

extern "C" bool bundleEntry(void* bundle)
{
  return Steinberg::guardedCall(false, [&] {
    {
      std::lock_guard<std::mutex> lock(gHandleMutex);
      gModuleHandle = bundle;
    }
    return InitPluginModule();
  });
}

extern "C" bool bundleExit()
{
  return Steinberg::guardedCall(false, [&] {
    if (!DeinitPluginModule())
      return false;
    std::lock_guard<std::mutex> lock(gHandleMutex);
    gModuleHandle = nullptr;
    return true;
  });
}

extern "C" bool ModuleEntry(void* sharedLibraryHandle)
{
  return Steinberg::guardedCall(false, [&] {
    std::lock_guard<std::mutex> lock(gEntryMutex);
    if (gModuleEntries > 0)
    {
      ++gModuleEntries;
      return true;
    }
    // A failed first entry counts nothing: the host's ModuleExit after it
    // answers false and tears nothing down.
    if (!bundleEntry(sharedLibraryHandle))
      return false;
    gModuleEntries = 1;
    return true;
  });
}

extern "C" bool ModuleExit()
{
  return Steinberg::guardedCall(false, [&] {
    std::lock_guard<std::mutex> lock(gEntryMutex);
    if (gModuleEntries <= 0)
      return false;
    if (--gModuleEntries > 0)
      return true;
    return bundleExit();
  });
}
