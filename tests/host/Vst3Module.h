#pragma once

#include "platform/vst3/FUnknownImpl.h"
#include "platform/vst3/IPtr.h"

#include "platform/vst3/IPluginFactory.h"

#include <memory>
#include <string>

namespace Vst3TestHost
{
using namespace Steinberg;

// A loaded VST 3 bundle, opened the way the SDK's Linux host loader does it:
// 1. <Name>.vst3 must be a directory; the library is
//    <Name>.vst3/Contents/<machine>-linux/<Name>.so (machine from uname);
// 2. dlopen(RTLD_LAZY);
// 3. ModuleEntry, ModuleExit and GetPluginFactory are all looked up before
//    anything is called;
// 4. ModuleEntry(handle) must answer true;
// 5. GetPluginFactory() must answer non-null; the host asks it for
//    IPluginFactory, keeps that reference and releases the original one.
// Destruction releases the factory, calls ModuleExit and closes the
// library. [main thread]
class Vst3Module
{
public:
  // Loads `bundlePath`; null with the reason in `*error` on failure.
  static std::unique_ptr<Vst3Module> Load(const std::string& bundlePath, std::string* error);

  ~Vst3Module();
  Vst3Module(const Vst3Module&) = delete;
  Vst3Module& operator=(const Vst3Module&) = delete;

  // The factory (the host's reference; not added to).
  IPluginFactory* Factory() const { return mFactory.get(); }

  // The factory as a later interface; an added reference or null.
  IPtr<IPluginFactory2> Factory2() const { return queryAs<IPluginFactory2>(mFactory.get()); }
  IPtr<IPluginFactory3> Factory3() const { return queryAs<IPluginFactory3>(mFactory.get()); }

  // Creates an object of class `cid` as interface T (one reference), or
  // null; the factory's answer goes to `*result` if given.
  template<typename T>
  IPtr<T> Create(const TUID cid, tresult* result = nullptr) const
  {
    IPtr<T> object;
    const tresult r = mFactory ? mFactory->createInstance(cid, T::iid, object.outPointer()) : kNotInitialized;
    if (result)
      *result = r;
    if (r != kResultOk)
      object.detach(); // a failed call hands out no reference
    return object;
  }

  // A symbol of the library (for calling an entry point directly).
  void* Symbol(const char* name) const;

  // The path of the shared library inside the bundle.
  const std::string& LibraryPath() const { return mLibraryPath; }

  // ModuleExit's answer at destruction goes to `*answer` when set.
  void ReportExitTo(bool* answer) { mExitAnswer = answer; }

  // The library path for `bundlePath` by the loader's rule, or "" with the
  // reason in `*error` when a folder or the file is missing.
  static std::string LibraryPathFor(const std::string& bundlePath, std::string* error);

private:
  Vst3Module() = default;

  void* mHandle = nullptr;
  std::string mLibraryPath;
  IPtr<IPluginFactory> mFactory;
  bool (*mModuleExit)() = nullptr;
  bool* mExitAnswer = nullptr;
};
} // namespace Vst3TestHost
