// The module as a host meets it: entry points, factory and class records,
// factory reference counting, instance creation and the exported symbols.
#include "tests/plugin/PluginFixture.h"

#include <dlfcn.h>

#include <cstdio>
#include <set>

namespace PluginTest
{
namespace
{
// Checks the whole fixed-size field, not just its text: every byte after the text has to be zero.
// strnlen stops at N, so a text that fills the field completely is accepted without a terminator.
template<size_t N>
void ExpectField(const char (&field)[N], const std::string& text)
{
  ASSERT_LE(text.size(), N);
  EXPECT_EQ(std::string(field, strnlen(field, N)), text);
  for (size_t i = text.size(); i < N; ++i)
    EXPECT_EQ(field[i], 0) << "byte " << i << " after \"" << text << "\"";
}

// The shared library of the bundle, opened directly so that a test holds
// every reference to the factory itself.
class RawModule
{
public:
  // If dlopen fails, every pointer stays null and dlerror() still holds the reason. dlsym also
  // yields null for a missing symbol, so a test asserts the handle and the entry points it uses
  // before calling them.
  RawModule()
  {
    std::string error;
    const std::string path = Vst3Module::LibraryPathFor(BundlePath(), &error);
    handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle)
      return;
    entry = reinterpret_cast<bool (*)(void*)>(dlsym(handle, "ModuleEntry"));
    exit = reinterpret_cast<bool (*)()>(dlsym(handle, "ModuleExit"));
    getFactory = reinterpret_cast<IPluginFactory* (*)()>(dlsym(handle, "GetPluginFactory"));
    bundleEntry = reinterpret_cast<bool (*)(void*)>(dlsym(handle, "bundleEntry"));
    bundleExit = reinterpret_cast<bool (*)()>(dlsym(handle, "bundleExit"));
  }
  // A factory obtained through getFactory runs code from this library, so its last release has to
  // come before the handle is closed.
  ~RawModule()
  {
    if (handle)
      dlclose(handle);
  }
  void* handle = nullptr;
  bool (*entry)(void*) = nullptr;
  bool (*exit)() = nullptr;
  IPluginFactory* (*getFactory)() = nullptr;
  bool (*bundleEntry)(void*) = nullptr;
  bool (*bundleExit)() = nullptr;
};
} // namespace

TEST(Module, FactoryRecordsByteForByte)
{
  std::string error;
  auto module = Vst3Module::Load(BundlePath(), &error);
  ASSERT_TRUE(module) << error;

  PFactoryInfo factoryInfo;
  // The 0xAB fill makes bytes the factory leaves unwritten visible: without it, ExpectField could
  // find zeros that were there by chance.
  std::memset(&factoryInfo, 0xAB, sizeof factoryInfo);
  ASSERT_EQ(module->Factory()->getFactoryInfo(&factoryInfo), kResultOk);
  ExpectField(factoryInfo.vendor, "Pellamor");
  EXPECT_EQ(factoryInfo.flags, 16);
  EXPECT_GT(strnlen(factoryInfo.url, sizeof factoryInfo.url), 0u);
  EXPECT_GT(strnlen(factoryInfo.email, sizeof factoryInfo.email), 0u);

  ASSERT_EQ(module->Factory()->countClasses(), 1);
  auto factory2 = module->Factory2();
  ASSERT_TRUE(factory2);
  PClassInfo2 info;
  std::memset(&info, 0xAB, sizeof info);
  ASSERT_EQ(factory2->getClassInfo2(0, &info), kResultOk);
  // The same sixteen bytes as ClassId(), held as unsigned char because values such as 0xF2 would
  // be a narrowing error where char is signed. memcmp compares raw bytes, so the difference in
  // signedness does not matter.
  const unsigned char expectedCid[16] = {0xF2, 0xAE, 0xE7, 0x0D, 0x00, 0xDE, 0x4F, 0x4E,
                                         0x5A, 0x6F, 0x76, 0x6E, 0x36, 0x6D, 0x39, 0x66};
  EXPECT_EQ(std::memcmp(info.cid, expectedCid, 16), 0);
  EXPECT_EQ(std::string(info.cid + 8, 4), "Zovn");
  EXPECT_EQ(std::string(info.cid + 12, 4), "6m9f");
  EXPECT_EQ(info.cardinality, 0x7FFFFFFF);
  ExpectField(info.category, "Audio Module Class");
  ExpectField(info.name, "VeskCompressor");
  EXPECT_EQ(info.classFlags, 2u);
  ExpectField(info.subCategories, "Fx|Dynamics");
  // An empty expected text demands zeros across the entire field; the vendor is given only in the
  // factory record above.
  ExpectField(info.vendor, "");
  ExpectField(info.version, "1.0.1");
  ExpectField(info.sdkVersion, "VST 3.6.0");

  // The older, shorter record at the same index has to describe the same class.
  PClassInfo plain;
  ASSERT_EQ(module->Factory()->getClassInfo(0, &plain), kResultOk);
  EXPECT_EQ(std::memcmp(plain.cid, expectedCid, 16), 0);
  ExpectField(plain.name, "VeskCompressor");
}

// Each GetPluginFactory call hands out one reference to a shared object. Two calls make the count
// 2, the releases return 1 and 0, and the next call has to build a working factory again.
TEST(Module, FactoryIsSharedThenRebuiltAfterTheLastRelease)
{
  RawModule raw;
  ASSERT_TRUE(raw.handle) << dlerror();
  ASSERT_TRUE(raw.entry && raw.exit && raw.getFactory);
  // ModuleEntry runs before the first factory request, and ModuleExit only after the last
  // reference is released.
  ASSERT_TRUE(raw.entry(raw.handle));

  IPluginFactory* first = raw.getFactory();
  ASSERT_TRUE(first);
  IPluginFactory* again = raw.getFactory();
  EXPECT_EQ(again, first);
  EXPECT_EQ(first->countClasses(), 1) << "a second call registers nothing";
  // Two references are out: the next release leaves one.
  EXPECT_EQ(again->release(), 1u);
  // From here first and again both point to a released object, so only rebuilt is used below.
  EXPECT_EQ(first->release(), 0u);

  IPluginFactory* rebuilt = raw.getFactory();
  ASSERT_TRUE(rebuilt);
  // Exactly one class: rebuilding has to register the compressor again, and must not add it to a
  // leftover list.
  ASSERT_EQ(rebuilt->countClasses(), 1);
  PClassInfo info;
  ASSERT_EQ(rebuilt->getClassInfo(0, &info), kResultOk);
  EXPECT_EQ(std::memcmp(info.cid, ClassId().data(), 16), 0);
  ExpectField(info.name, "VeskCompressor");
  ExpectField(info.category, "Audio Module Class");
  EXPECT_EQ(rebuilt->release(), 0u);
  EXPECT_TRUE(raw.exit());
}

// Three rounds of entry and exit show that the pair can be repeated on one loaded library.
TEST(Module, EntryHooksAnswerTrueEveryTime)
{
  RawModule raw;
  ASSERT_TRUE(raw.handle) << dlerror();
  ASSERT_TRUE(raw.bundleEntry && raw.bundleExit);
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_TRUE(raw.bundleEntry(raw.handle));
    EXPECT_TRUE(raw.bundleExit());
  }
}

TEST(Module, CreatesIndependentInstances)
{
  std::string error;
  auto module = Vst3Module::Load(BundlePath(), &error);
  ASSERT_TRUE(module) << error;
  auto a = PluginInstance::Create(*module, ClassId().data(), &error);
  auto b = PluginInstance::Create(*module, ClassId().data(), &error);
  ASSERT_TRUE(a && b) << error;
  EXPECT_NE(a->Component(), b->Component());
  ASSERT_EQ(a->Initialize(), kResultOk);
  ASSERT_EQ(b->Initialize(), kResultOk);
  // Parameter 2 starts at 1.0, so moving it in one instance to 0.5 would show up in the other if
  // they shared storage.
  ASSERT_EQ(a->Controller()->setParamNormalized(2, 0.5), kResultOk);
  EXPECT_DOUBLE_EQ(a->Controller()->getParamNormalized(2), 0.5);
  EXPECT_DOUBLE_EQ(b->Controller()->getParamNormalized(2), 1.0);

  // The factory answers the processor, component and controller interfaces,
  // and nothing for another class.
  tresult result = kResultOk;
  auto processor = module->Create<IAudioProcessor>(ClassId().data(), &result);
  EXPECT_EQ(result, kResultOk);
  EXPECT_TRUE(processor);
  // Only the first byte is 1 and the rest are zero, which differs from the compressor's ID. The
  // call has to report failure and also return no object.
  char otherCid[16] = {1};
  auto none = module->Create<IComponent>(otherCid, &result);
  EXPECT_NE(result, kResultOk);
  EXPECT_FALSE(none);
  // Zero means that no reference to the instance is left over.
  EXPECT_EQ(a->ReleaseAll(), 0u);
  EXPECT_EQ(b->ReleaseAll(), 0u);
}

TEST(Module, ExportsOnlyTheEntryPointsAndTheLibrary)
{
  std::string error;
  const std::string path = Vst3Module::LibraryPathFor(BundlePath(), &error);
  ASSERT_FALSE(path.empty()) << error;
  // -D lists the dynamic symbols, --defined-only drops imports, and -C demangles C++ names so that
  // the namespace can be matched as text.
  const std::string command = "nm -D -C --defined-only '" + path + "'";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_TRUE(pipe);
  const std::set<std::string> entryPoints = {"GetPluginFactory", "ModuleEntry", "ModuleExit", "bundleEntry",
                                             "bundleExit"};
  std::set<std::string> seenEntries;
  int vesk = 0;
  char line[4096];
  while (fgets(line, sizeof line, pipe))
  {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
      text.pop_back();
    // "<address> <type> <name>"
    const size_t nameStart = text.find(' ', text.find(' ') + 1);
    ASSERT_NE(nameStart, std::string::npos) << text;
    // Everything after the second space is the name, so "0000000000001234 T ModuleEntry" gives
    // "ModuleEntry" and a demangled signature keeps its inner spaces. The prefix test below is
    // anchored at position 0, so "vtable for Vesk::X" would count as unexpected.
    const std::string name = text.substr(nameStart + 1);
    if (entryPoints.count(name))
      seenEntries.insert(name);
    else if (name.rfind("Vesk::", 0) == 0)
      ++vesk;
    else
      ADD_FAILURE() << "unexpected export: " << name;
  }
  pclose(pipe);
  // Equality requires all five entry points. It also fails when nm prints nothing, a case in which
  // the loop reports no error.
  EXPECT_EQ(seenEntries, entryPoints);
  EXPECT_GT(vesk, 0) << "the filter library is exported under its own names";
}
} // namespace PluginTest
