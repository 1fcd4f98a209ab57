/*
 * Opens the module's library, looks up its three entry points and calls ModuleEntry before any
 * factory is handed out. The destructor undoes this in reverse, ModuleExit before dlclose, so
 * factories and objects from the library must be released before then.
 */
#include "tests/reliability/BundleLibrary.h"

#include "tests/host/Vst3Module.h"

#include <dlfcn.h>

BundleLibrary::BundleLibrary()
{
  const std::string path = Vst3TestHost::Vst3Module::LibraryPathFor(VESK_BUNDLE, &mError);
  if (path.empty())
    return;
  void* handle = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (!handle)
  {
    mError = ::dlerror();
    return;
  }
  auto entry = reinterpret_cast<bool (*)(void*)>(::dlsym(handle, "ModuleEntry"));
  mExit = reinterpret_cast<bool (*)()>(::dlsym(handle, "ModuleExit"));
  mGetFactory = reinterpret_cast<Steinberg::IPluginFactory* (*)()>(::dlsym(handle, "GetPluginFactory"));
  if (!entry || !mExit || !mGetFactory || !entry(handle))
  {
    mError = "the module's entry points are missing or ModuleEntry failed";
    ::dlclose(handle);
    return;
  }
  // Set last, so the destructor calls ModuleExit only after ModuleEntry has succeeded.
  mHandle = handle;
}

BundleLibrary::~BundleLibrary()
{
  if (!mHandle)
    return;
  mExit();
  ::dlclose(mHandle);
}

Steinberg::IPluginFactory* BundleLibrary::GetFactory() const
{
  return mGetFactory ? mGetFactory() : nullptr;
}

Steinberg::uint32 ReferenceCount(Steinberg::FUnknown* object)
{
  object->addRef();
  return object->release();
}
