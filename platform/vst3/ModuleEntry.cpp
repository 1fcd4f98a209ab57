#include "platform/vst3/ModuleEntry.h"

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
  try
  {
    {
      std::lock_guard<std::mutex> lock(gHandleMutex);
      gModuleHandle = bundle;
    }
    return InitPluginModule();
  }
  catch (...)
  {
    return false;
  }
}

extern "C" bool bundleExit()
{
  try
  {
    if (!DeinitPluginModule())
      return false;
    std::lock_guard<std::mutex> lock(gHandleMutex);
    gModuleHandle = nullptr;
    return true;
  }
  catch (...)
  {
    return false;
  }
}

extern "C" bool ModuleEntry(void* sharedLibraryHandle)
{
  try
  {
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
  }
  catch (...)
  {
    return false;
  }
}

extern "C" bool ModuleExit()
{
  try
  {
    std::lock_guard<std::mutex> lock(gEntryMutex);
    if (gModuleEntries <= 0)
      return false;
    if (--gModuleEntries > 0)
      return true;
    return bundleExit();
  }
  catch (...)
  {
    return false;
  }
}
