// vesk_bundle_runner <bundle> [<soname>...]
//
// A host on its own (it links no part of the plug-in, nor anything the
// plug-in links): loads the bundle, creates its first audio class,
// initialises it, sets up 32-bit processing and processes a few blocks of a
// tone. Every <soname> must be unloadable before the bundle is loaded (the
// system's copy is hidden) and, once it is, must have come from the bundle's
// own library folder. Prints what it did; exits 0 when everything held.
#include "tests/host/Vst3TestHost.h"

#include <dlfcn.h>
#include <link.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Steinberg;
using namespace Vst3TestHost;

namespace
{
int Fail(const std::string& why)
{
  std::fprintf(stderr, "vesk_bundle_runner: %s\n", why.c_str());
  return 1;
}

std::string RealPath(const std::string& path)
{
  char* resolved = realpath(path.c_str(), nullptr);
  if (!resolved)
    return path;
  std::string result(resolved);
  std::free(resolved);
  return result;
}

std::string Folder(const std::string& path)
{
  return path.substr(0, path.find_last_of('/'));
}

// The file the loader mapped for `soname`, or "".
std::string LoadedFileOf(const std::string& soname)
{
  struct Search
  {
    const std::string* soname;
    std::string file;
  } search{&soname, {}};
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto* s = static_cast<Search*>(data);
        const std::string name = info->dlpi_name ? info->dlpi_name : "";
        if (name.size() >= s->soname->size() + 1 &&
            name.compare(name.size() - s->soname->size() - 1, std::string::npos, "/" + *s->soname) == 0)
        {
          s->file = name;
          return 1;
        }
        return 0;
      },
      &search);
  return search.file;
}

int Run(const std::string& bundle, const std::vector<std::string>& shipped)
{
  for (const std::string& soname : shipped)
  {
    if (void* system = dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL))
    {
      dlclose(system);
      return Fail("the system's " + soname + " is not hidden");
    }
    std::printf("hidden: %s\n", soname.c_str());
  }

  std::string error;
  std::unique_ptr<Vst3Module> module = Vst3Module::Load(bundle, &error);
  if (!module)
    return Fail("loading " + bundle + ": " + error);
  std::printf("loaded: %s\n", module->LibraryPath().c_str());

  const std::string libraryFolder = Folder(RealPath(module->LibraryPath()));
  for (const std::string& soname : shipped)
  {
    const std::string file = LoadedFileOf(soname);
    if (file.empty())
      return Fail(soname + " is not loaded");
    if (Folder(RealPath(file)) != libraryFolder)
      return Fail(soname + " came from " + file + ", not from " + libraryFolder);
    std::printf("shipped: %s\n", file.c_str());
  }

  PClassInfo info;
  if (module->Factory()->countClasses() < 1 || module->Factory()->getClassInfo(0, &info) != kResultOk)
    return Fail("the factory lists no class");
  std::unique_ptr<PluginInstance> plug = PluginInstance::Create(*module, info.cid, &error);
  if (!plug)
    return Fail("creating " + std::string(info.name) + ": " + error);
  if (plug->Initialize() != kResultOk)
    return Fail("initialize failed");

  constexpr int kBlock = 256;
  if (plug->Setup(48000.0, kBlock, Vst::kSample32) != kResultOk)
    return Fail("setupProcessing failed");
  if (plug->Component()->setActive(true) != kResultOk || plug->Processor()->setProcessing(true) != kResultOk)
    return Fail("setActive/setProcessing failed");

  ProcessBuffers buffers(Vst::kSample32, 1, 1, kBlock);
  double loudest = 0.0;
  for (int block = 0; block < 8; ++block)
  {
    buffers.FillInputs([&](int, int i) { return 0.5 * std::sin(0.13 * (block * kBlock + i)); });
    buffers.FillOutputs(0.0);
    if (plug->Processor()->process(buffers.Data()) != kResultOk)
      return Fail("process failed in block " + std::to_string(block));
    if (!buffers.GuardsIntact())
      return Fail("process wrote outside the block");
    for (int i = 0; i < kBlock; ++i)
    {
      const double out = buffers.Output(0, i);
      if (!std::isfinite(out))
        return Fail("a non-finite output sample");
      loudest = std::fmax(loudest, std::fabs(out));
    }
  }
  if (!(loudest > 0.01))
    return Fail("the output stayed silent");
  std::printf("processed: 8 blocks of %d samples, peak %.4f\n", kBlock, loudest);

  plug->Processor()->setProcessing(false);
  plug->Component()->setActive(false);
  if (plug->ReleaseAll() != 0)
    return Fail("the instance outlived its last release");
  plug.reset();
  module.reset();
  std::printf("ok\n");
  return 0;
}
} // namespace

int main(int argc, char** argv)
{
  if (argc < 2)
  {
    std::fprintf(stderr, "usage: vesk_bundle_runner <bundle> [<soname>...]\n");
    return 2;
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0); // in order with stderr in a shared pipe
  return Run(argv[1], std::vector<std::string>(argv + 2, argv + argc));
}
