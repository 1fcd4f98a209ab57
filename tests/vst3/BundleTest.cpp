/*
 * Examines the built probe bundle from the outside, first as folders and files, then as a list of
 * exported symbols, and last as a loaded module. The loaded tests share a fixture that opens the
 * library, resolves its three entry functions and enters the module before each test, then exits
 * and closes it afterwards. Most of their checks read the counts returned by release, so the order
 * in which references are dropped is part of what is tested.
 */
#include "CountingObjects.h"
#include "DynamicSymbols.h"
#include "probe/ProbeIdentity.h"

#include "platform/vst3/IPtr.h"
#include "platform/vst3/IPluginFactory.h"
#include "platform/vst3/StringCopy.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/utsname.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

using namespace Steinberg;
using namespace vst3test;

namespace
{
const std::string kBundle = VST3_PROBE_BUNDLE;

// A failed stat, as for a missing path, counts as not a directory.
bool isDirectory(const std::string& path)
{
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The library path a Linux host derives from a bundle folder.
std::string libraryOf(const std::string& bundle)
{
  // For /out/probe.vst3 on an x86_64 machine the name becomes probe and the result is
  // /out/probe.vst3/Contents/x86_64-linux/probe.so. The path must not end in a slash, since the
  // name is the text after the last one.
  std::string name = bundle.substr(bundle.find_last_of('/') + 1);
  name = name.substr(0, name.size() - std::string(".vst3").size());
  utsname machine;
  uname(&machine);
  return bundle + "/Contents/" + machine.machine + "-linux/" + name + ".so";
}

TEST(BundleLayoutTest, BundleHasTheFoldersHostsExpect)
{
  ASSERT_TRUE(isDirectory(kBundle)) << kBundle;
  EXPECT_TRUE(isDirectory(kBundle + "/Contents/x86_64-linux"));
  EXPECT_TRUE(isDirectory(kBundle + "/Contents/Resources"));
  struct stat info;
  EXPECT_EQ(stat(libraryOf(kBundle).c_str(), &info), 0) << libraryOf(kBundle);
  EXPECT_EQ(stat((kBundle + "/Contents/Resources/probe.txt").c_str(), &info), 0) << "resource copied";
}

TEST(BundleSymbolsTest, ExportsExactlyTheEntryPointsAndVeskSymbols)
{
  std::string error;
  const std::vector<std::string> symbols = definedDynamicSymbols(libraryOf(kBundle), error);
  ASSERT_TRUE(error.empty()) << error;

  // Each symbol lands in one of three groups. Comparing the first group as a set catches a missing
  // entry point, while the unexpected list catches anything extra and keeps the names for the
  // failure message.
  std::set<std::string> entryPoints;
  std::vector<std::string> unexpected;
  bool sawVesk = false;
  const std::set<std::string> expected = {"GetPluginFactory", "ModuleEntry", "ModuleExit", "bundleEntry", "bundleExit"};
  for (const std::string& symbol : symbols)
  {
    if (expected.count(symbol))
    {
      entryPoints.insert(symbol);
    }
    else if (symbol.rfind("Vesk::", 0) == 0)
    {
      sawVesk = true;
    }
    else
    {
      unexpected.push_back(symbol);
    }
  }
  EXPECT_EQ(entryPoints, expected);
  EXPECT_TRUE(sawVesk) << "the Vesk:: stand-in is not exported";
  EXPECT_TRUE(unexpected.empty()) << "also exported: " << ::testing::PrintToString(unexpected);
}

// A host's view of the module, following the Linux loader's steps.
class BundleHostTest : public ::testing::Test
{
protected:
  using EntryFunc = bool (*)(void*);
  using ExitFunc = bool (*)();
  using FactoryFunc = IPluginFactory* (*)();

  void SetUp() override
  {
    ASSERT_TRUE(isDirectory(kBundle));
    // RTLD_LOCAL keeps the bundle's symbols out of the lookup for libraries loaded later.
    mHandle = dlopen(libraryOf(kBundle).c_str(), RTLD_LAZY | RTLD_LOCAL);
    ASSERT_NE(mHandle, nullptr) << dlerror();
    mEntry = reinterpret_cast<EntryFunc>(dlsym(mHandle, "ModuleEntry"));
    mExit = reinterpret_cast<ExitFunc>(dlsym(mHandle, "ModuleExit"));
    mGetFactory = reinterpret_cast<FactoryFunc>(dlsym(mHandle, "GetPluginFactory"));
    ASSERT_NE(mEntry, nullptr);
    ASSERT_NE(mExit, nullptr);
    ASSERT_NE(mGetFactory, nullptr);
    ASSERT_TRUE(mEntry(mHandle));
  }

  // GoogleTest calls this even when an assertion in SetUp failed, so both pointers are checked
  // first. The exit call must come before dlclose, because mExit points into the library.
  void TearDown() override
  {
    if (mExit)
    {
      EXPECT_TRUE(mExit());
    }
    if (mHandle)
    {
      EXPECT_EQ(dlclose(mHandle), 0);
    }
  }

  // Step 5: the factory, re-counted through queryInterface.
  IPtr<IPluginFactory> fetchFactory()
  {
    // The call hands over one reference and the query adds another. Releasing the original leaves
    // the returned pointer as the one owner, which lets a test expect 0 from its final release.
    IPluginFactory* original = mGetFactory();
    EXPECT_NE(original, nullptr);
    if (!original)
      return {};
    IPtr<IPluginFactory> factory;
    EXPECT_EQ(original->queryInterface(IPluginFactory::iid, factory.outPointer()), kResultOk);
    original->release();
    return factory;
  }

  // These stay null until SetUp fills them, which is how TearDown knows how far it got.
  void* mHandle = nullptr;
  EntryFunc mEntry = nullptr;
  ExitFunc mExit = nullptr;
  FactoryFunc mGetFactory = nullptr;
};

TEST_F(BundleHostTest, LoaderStepsFindTheClassAndCreateAnInstance)
{
  IPtr<IPluginFactory> factory = fetchFactory();
  ASSERT_TRUE(factory);

  // The test owns the first reference and gives it up on the last line.
  auto* runLoop = new CountingHandler;
  {
    // This second factory reference ends with the block. If it lived longer, the release of the
    // factory below could not return 0.
    IPtr<IPluginFactory3> factory3 = queryAs<IPluginFactory3>(factory.get());
    ASSERT_TRUE(factory3);
    EXPECT_EQ(factory3->setHostContext(runLoop), kResultOk);

    ASSERT_EQ(factory->countClasses(), 1);
    PClassInfoW info;
    ASSERT_EQ(factory3->getClassInfoUnicode(0, &info), kResultTrue);
    EXPECT_STREQ(info.category, "Audio Module Class");
    // The class name is UTF-16 in this record, so it is narrowed before the comparison with the
    // probe's plain string.
    char name[64];
    strncpy8(name, info.name, sizeof name);
    EXPECT_STREQ(name, vst3probe::kClassName);
    EXPECT_STREQ(info.subCategories, "Fx|Dynamics");

    PFactoryInfo factoryInfo;
    ASSERT_EQ(factory->getFactoryInfo(&factoryInfo), kResultOk);
    EXPECT_STREQ(factoryInfo.vendor, vst3probe::kVendor);
    EXPECT_EQ(factoryInfo.flags, PFactoryInfo::kUnicode);

    // Steps 8 and 8.1: create, initialise, find the controller on it.
    IPtr<Vst::IComponent> component;
    ASSERT_EQ(factory->createInstance(info.cid, Vst::IComponent::iid, component.outPointer()), kResultTrue);
    ASSERT_TRUE(component);
    auto* context = new CountingHandler;
    EXPECT_EQ(component->initialize(context), kResultOk);
    IPtr<Vst::IEditController> controller = queryAs<Vst::IEditController>(component.get());
    EXPECT_TRUE(controller) << "a single component answers IEditController";
    EXPECT_EQ(component->getBusCount(Vst::kAudio, Vst::kInput), 1);
    Vst::BusInfo bus;
    ASSERT_EQ(component->getBusInfo(Vst::kAudio, Vst::kOutput, 0, bus), kResultTrue);
    EXPECT_EQ(std::u16string(bus.name), u"Output");
    EXPECT_EQ(component->terminate(), kResultOk);
    EXPECT_EQ(context->release(), 0u) << "the instance kept a context reference after terminate";
    // The controller is another reference to the same instance and has to go first. Detaching the
    // component then lets the test make the final release by hand and read its result.
    controller.reset();
    EXPECT_EQ(component.detach()->release(), 0u) << "the host's reference must be the last one";
  }
  // One reference is the test's own and the other is the factory's.
  EXPECT_EQ(runLoop->refCount(), 2u) << "the factory holds the host context";
  EXPECT_EQ(factory.detach()->release(), 0u) << "the host's reference must be the factory's last";
  EXPECT_EQ(runLoop->release(), 0u) << "the destroyed factory gave the context back";
}

TEST_F(BundleHostTest, FactoryIsSharedWhileHeldAndRebuiltAfterItsLastRelease)
{
  IPluginFactory* first = mGetFactory();
  ASSERT_NE(first, nullptr);
  IPluginFactory* again = mGetFactory();
  EXPECT_EQ(again, first);
  EXPECT_EQ(first->countClasses(), 1) << "a second call registers nothing";
  // Two calls gave two references to one object, so one is left.
  EXPECT_EQ(again->release(), 1u);

  PClassInfo2 before;
  // The temporary from queryAs drops its reference at the end of this statement, so the release
  // below is still the last.
  ASSERT_EQ(queryAs<IPluginFactory2>(first)->getClassInfo2(0, &before), kResultOk);
  EXPECT_EQ(first->release(), 0u);

  // The module's pointer was cleared: a new factory with the same class.
  IPtr<IPluginFactory> rebuilt(mGetFactory());
  ASSERT_TRUE(rebuilt);
  ASSERT_EQ(rebuilt->countClasses(), 1);
  PClassInfo2 after;
  ASSERT_EQ(queryAs<IPluginFactory2>(rebuilt.get())->getClassInfo2(0, &after), kResultOk);
  // Compares whole records, including the bytes behind each string terminator.
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

TEST_F(BundleHostTest, NestedEntryKeepsTheModuleUntilTheLastExit)
{
  // SetUp has already entered once, so this makes two entries and the exit below leaves one.
  // TearDown makes the final exit.
  EXPECT_TRUE(mEntry(mHandle));
  EXPECT_TRUE(mExit());
  IPtr<IPluginFactory> factory = fetchFactory();
  EXPECT_TRUE(factory) << "still entered once";
}
} // namespace
