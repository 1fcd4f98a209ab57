/*
 * Loads a plug-in bundle on Linux the way a host does and unloads it again. LibraryPathFor checks
 * the bundle's folders and derives the library's path; Load opens it, looks up the three entry
 * points, calls ModuleEntry and fetches the factory. Every failure after the path check returns
 * through the destructor, which undoes just the steps that were reached.
 */
#include "tests/host/Vst3Module.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/utsname.h>

namespace Vst3TestHost
{
namespace
{
bool IsDirectory(const std::string& path)
{
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string& path)
{
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void SetError(std::string* error, const std::string& message)
{
  if (error)
    *error = message;
}
} // namespace

std::string Vst3Module::LibraryPathFor(const std::string& bundlePath, std::string* error)
{
  std::string bundle = bundlePath;
  // With a trailing slash left on, the suffix test below would fail. A lone "/" is kept.
  while (bundle.size() > 1 && bundle.back() == '/')
    bundle.pop_back();
  const std::string suffix = ".vst3";
  if (bundle.size() <= suffix.size() || bundle.compare(bundle.size() - suffix.size(), suffix.size(), suffix) != 0)
  {
    SetError(error, "not a .vst3 bundle: " + bundlePath);
    return "";
  }
  if (!IsDirectory(bundle))
  {
    SetError(error, "the bundle is not a directory: " + bundle);
    return "";
  }
  // For /tmp/Gain.vst3 on a machine that reports x86_64, the folder is Gain.vst3, the name Gain,
  // and the library /tmp/Gain.vst3/Contents/x86_64-linux/Gain.so.
  const size_t slash = bundle.find_last_of('/');
  const std::string folder = slash == std::string::npos ? bundle : bundle.substr(slash + 1);
  const std::string name = folder.substr(0, folder.size() - suffix.size());

  struct utsname machine;
  if (::uname(&machine) != 0)
  {
    SetError(error, "uname failed");
    return "";
  }
  const std::string contents = bundle + "/Contents";
  const std::string arch = contents + "/" + machine.machine + "-linux";
  const std::string library = arch + "/" + name + ".so";
  // Checked from the outside in, so the error names the first level that is missing.
  for (const std::string& dir : {contents, arch})
    if (!IsDirectory(dir))
    {
      SetError(error, "missing folder: " + dir);
      return "";
    }
  if (!IsFile(library))
  {
    SetError(error, "missing library: " + library);
    return "";
  }
  return library;
}

std::unique_ptr<Vst3Module> Vst3Module::Load(const std::string& bundlePath, std::string* error)
{
  const std::string library = LibraryPathFor(bundlePath, error);
  if (library.empty())
    return nullptr;

  std::unique_ptr<Vst3Module> module(new Vst3Module());
  module->mLibraryPath = library;
  module->mHandle = ::dlopen(library.c_str(), RTLD_LAZY);
  if (!module->mHandle)
  {
    // Read once into a variable, because dlerror clears the message when it returns it.
    const char* reason = ::dlerror();
    SetError(error, std::string("dlopen failed: ") + (reason ? reason : "?"));
    return nullptr;
  }

  // All three symbols are checked before any is called, so a library that lacks one is closed
  // without having run ModuleEntry.
  auto entry = reinterpret_cast<bool (*)(void*)>(::dlsym(module->mHandle, "ModuleEntry"));
  auto exit = reinterpret_cast<bool (*)()>(::dlsym(module->mHandle, "ModuleExit"));
  auto getFactory = reinterpret_cast<IPluginFactory* (*)()>(::dlsym(module->mHandle, "GetPluginFactory"));
  if (!entry || !exit || !getFactory)
  {
    SetError(error, "missing entry point (ModuleEntry, ModuleExit or GetPluginFactory)");
    return nullptr; // the destructor closes the library
  }
  // From here on the destructor calls ModuleExit, also after a failed
  // entry, as the SDK's loader does.
  module->mModuleExit = exit;
  if (!entry(module->mHandle))
  {
    SetError(error, "ModuleEntry answered false");
    return nullptr;
  }
  // Declared after `module`, so it is destroyed first on every return: this reference to the
  // factory is gone before the destructor can call ModuleExit.
  IPtr<IPluginFactory> original(getFactory());
  if (!original)
  {
    SetError(error, "GetPluginFactory answered null");
    return nullptr;
  }
  module->mFactory = queryAs<IPluginFactory>(original.get());
  if (!module->mFactory)
  {
    SetError(error, "the factory does not answer IPluginFactory");
    return nullptr;
  }
  return module;
}

Vst3Module::~Vst3Module()
{
  // The order matters: releasing the factory runs code in the library, so it comes before
  // ModuleExit, and dlclose comes last because it may unmap that code.
  mFactory.reset();
  if (mModuleExit)
  {
    // Skipped when loading stopped before the entry points were found; `*mExitAnswer` is then left
    // as it was.
    const bool answer = mModuleExit();
    if (mExitAnswer)
      *mExitAnswer = answer;
  }
  if (mHandle)
    ::dlclose(mHandle);
}

void* Vst3Module::Symbol(const char* name) const
{
  return mHandle ? ::dlsym(mHandle, name) : nullptr;
}
} // namespace Vst3TestHost
