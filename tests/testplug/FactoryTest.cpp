// What a host sees of the module: the factory, its one class, and the life
// of instances created through it.
#include "tests/testplug/HostFixture.h"

#include "platform/vst3/IPluginFactory.h"
#include "platform/vst3/StringCopy.h"

#include <thread>

namespace TestPlugHost
{
namespace
{
// Loads the bundle anew for each test. A failed load is a fatal failure in SetUp, so the test body
// does not run with a null module.
class FactoryTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::string error;
    module = Vst3Module::Load(BundlePath(), &error);
    ASSERT_TRUE(module) << error;
  }
  std::unique_ptr<Vst3Module> module;
};

// Reads a fixed-size character field as a string. strnlen stops at N, so a field without a
// terminator is not read past its end.
template<size_t N>
std::string Field(const char (&field)[N])
{
  return std::string(field, strnlen(field, N));
}
} // namespace

TEST_F(FactoryTest, FactoryInfoNamesTheVendor)
{
  PFactoryInfo info;
  // Filled with a non-zero pattern so that a field the factory fails to write shows up as a
  // mismatch instead of passing as zero or empty.
  std::memset(&info, 0xAB, sizeof info);
  ASSERT_EQ(module->Factory()->getFactoryInfo(&info), kResultOk);
  EXPECT_EQ(Field(info.vendor), TestPlugIdentity::kVendor);
  EXPECT_EQ(Field(info.url), TestPlugIdentity::kUrl);
  EXPECT_EQ(Field(info.email), TestPlugIdentity::kEmail);
  EXPECT_EQ(info.flags, PFactoryInfo::kUnicode);
}

// Reads class 0 through the three generations of the factory interface and expects the same
// identity from each, since a host may use any of them.
TEST_F(FactoryTest, OneAudioEffectClassInEveryRecordForm)
{
  IPluginFactory* factory = module->Factory();
  ASSERT_EQ(factory->countClasses(), 1);
  const std::vector<char> cid = ClassId();

  PClassInfo basic;
  ASSERT_EQ(factory->getClassInfo(0, &basic), kResultOk);
  EXPECT_EQ(std::memcmp(basic.cid, cid.data(), 16), 0);
  EXPECT_EQ(basic.cardinality, PClassInfo::kManyInstances);
  EXPECT_EQ(Field(basic.category), TestPlugIdentity::kCategory);
  EXPECT_EQ(Field(basic.name), TestPlugIdentity::kName);

  IPtr<IPluginFactory2> factory2 = module->Factory2();
  ASSERT_TRUE(factory2);
  PClassInfo2 extended;
  ASSERT_EQ(factory2->getClassInfo2(0, &extended), kResultOk);
  EXPECT_EQ(std::memcmp(extended.cid, cid.data(), 16), 0);
  EXPECT_EQ(Field(extended.subCategories), TestPlugIdentity::kSubCategories);
  EXPECT_EQ(Field(extended.vendor), TestPlugIdentity::kVendor);
  EXPECT_EQ(Field(extended.version), TestPlugIdentity::kVersion);
  EXPECT_EQ(Field(extended.sdkVersion), TestPlugIdentity::kSdkVersion);
  EXPECT_EQ(extended.classFlags, static_cast<uint32>(kSimpleModeSupported));

  IPtr<IPluginFactory3> factory3 = module->Factory3();
  ASSERT_TRUE(factory3);
  PClassInfoW wide;
  ASSERT_EQ(factory3->getClassInfoUnicode(0, &wide), kResultOk);
  EXPECT_EQ(Narrow(wide.name), TestPlugIdentity::kName);
  EXPECT_EQ(Narrow(wide.vendor), TestPlugIdentity::kVendor);
  EXPECT_EQ(Field(wide.category), TestPlugIdentity::kCategory);

  // With one class, index 0 is the last valid one, so 1 must be refused.
  EXPECT_NE(factory->getClassInfo(1, &basic), kResultOk);
}

TEST_F(FactoryTest, GetPluginFactoryAgainHandsOutTheSameFactory)
{
  // Looked up by its exported name, as a host does, to call the entry point a second time.
  auto getFactory = reinterpret_cast<IPluginFactory* (*)()>(module->Symbol("GetPluginFactory"));
  ASSERT_TRUE(getFactory);
  IPtr<IPluginFactory> again(getFactory());
  ASSERT_TRUE(again);
  void* same = nullptr;
  ASSERT_EQ(again->queryInterface(IPluginFactory::iid, &same), kResultOk);
  EXPECT_EQ(static_cast<IPluginFactory*>(same), module->Factory());
  // Gives back the reference queryInterface added.
  static_cast<IPluginFactory*>(same)->release();
  EXPECT_EQ(again->countClasses(), 1);
}

TEST_F(FactoryTest, InstanceReferenceCountsEndAtZero)
{
  const std::vector<char> cid = ClassId();
  IPtr<IComponent> component = module->Create<IComponent>(cid.data());
  ASSERT_TRUE(component);
  // The host holds exactly the one reference createInstance handed out.
  EXPECT_EQ(component->addRef(), 2u);
  // Undoes the addRef above, so the counts below start again from 1.
  EXPECT_EQ(component->release(), 1u);

  IPtr<IAudioProcessor> processor = queryAs<IAudioProcessor>(component.get());
  IPtr<IEditController> controller = queryAs<IEditController>(component.get());
  ASSERT_TRUE(processor);
  ASSERT_TRUE(controller);
  // The component and the two queried interfaces hold 3 references, so one more makes 4. A
  // separate count for each interface would give a lower number.
  EXPECT_EQ(processor->addRef(), 4u);
  processor->release();
  // Both queried references go first, so that the component's is the last one left.
  processor.reset();
  controller.reset();
  // detach gives up the pointer without releasing it, so the explicit release is the final one and
  // its return value can be checked.
  EXPECT_EQ(component.detach()->release(), 0u);
}

// One interface to ask the component for. The name serves only the test output.
struct InterfaceCase
{
  const char* name;
  // Points at the interface's own static identifier, so a case owns nothing.
  const char* iid;
};

// Names the case in test listings and failure messages.
void PrintTo(const InterfaceCase& c, std::ostream* os)
{
  *os << c.name;
}

// Adds the interface case to the module fixture, so each case runs against a freshly loaded
// module.
class InterfaceTest : public FactoryTest, public ::testing::WithParamInterface<InterfaceCase>
{
};

// Follows one shared count: creation makes it 1, the query 2 and the query back 3. Releasing back
// leaves 2 and releasing asked leaves 1, which the component pointer still holds.
TEST_P(InterfaceTest, EveryInterfaceIsOneObjectWithOneCount)
{
  const std::vector<char> cid = ClassId();
  IPtr<IComponent> component = module->Create<IComponent>(cid.data());
  ASSERT_TRUE(component);
  void* obj = nullptr;
  ASSERT_EQ(component->queryInterface(GetParam().iid, &obj), kResultOk);
  ASSERT_NE(obj, nullptr);
  FUnknown* asked = static_cast<FUnknown*>(obj);
  // Back to IComponent from the sub-object gives the same component.
  void* back = nullptr;
  ASSERT_EQ(asked->queryInterface(IComponent::iid, &back), kResultOk);
  // Interface pointers into one object can differ in address, so identity is compared only after
  // both are IComponent pointers.
  EXPECT_EQ(back, static_cast<void*>(component.get()));
  static_cast<IComponent*>(back)->release();
  EXPECT_EQ(asked->release(), 1u);
}

// The lambda makes the interface name the last part of the test name, so a single case can be
// filtered by it.
INSTANTIATE_TEST_SUITE_P(Interfaces, InterfaceTest,
                         ::testing::Values(InterfaceCase{"FUnknown", FUnknown::iid},
                                           InterfaceCase{"IPluginBase", IPluginBase::iid},
                                           InterfaceCase{"IComponent", IComponent::iid},
                                           InterfaceCase{"IAudioProcessor", IAudioProcessor::iid},
                                           InterfaceCase{"IEditController", IEditController::iid},
                                           InterfaceCase{"IUnitInfo", IUnitInfo::iid}),
                         [](const ::testing::TestParamInfo<InterfaceCase>& info) { return info.param.name; });

TEST_F(FactoryTest, UnknownInterfaceIsRefusedWithNull)
{
  const std::vector<char> cid = ClassId();
  IPtr<IComponent> component = module->Create<IComponent>(cid.data());
  ASSERT_TRUE(component);
  // Starts non-null, so the null check below proves that the refused query wrote to it.
  void* obj = reinterpret_cast<void*>(0x1);
  // The factory interface is a real one, but it belongs to the factory and not to the component.
  EXPECT_EQ(component->queryInterface(IPluginFactory::iid, &obj), kNoInterface);
  EXPECT_EQ(obj, nullptr);
  // Reaching 0 here also shows that the refused query left no reference behind.
  EXPECT_EQ(component.detach()->release(), 0u);
}

TEST_F(FactoryTest, CreateWithAnUnknownInterfaceGivesNothing)
{
  const std::vector<char> cid = ClassId();
  void* obj = reinterpret_cast<void*>(0x1);
  // The class identifier is valid, so it is the interface alone that makes creation fail.
  EXPECT_EQ(module->Factory()->createInstance(cid.data(), IPluginFactory::iid, &obj), kNoInterface);
  EXPECT_EQ(obj, nullptr);
}

TEST_F(FactoryTest, InstancesAreIndependent)
{
  const std::vector<char> cid = ClassId();
  std::string error;
  auto a = PluginInstance::Create(*module, cid.data(), &error);
  auto b = PluginInstance::Create(*module, cid.data(), &error);
  ASSERT_TRUE(a && b);
  ASSERT_EQ(a->Initialize(), kResultOk);
  ASSERT_EQ(b->Initialize(), kResultOk);
  EXPECT_NE(static_cast<void*>(a->Component()), static_cast<void*>(b->Component()));
  // Only the first instance is changed. The second must still read 0.5, which it would not if the
  // two shared parameter storage.
  ASSERT_EQ(a->Controller()->setParamNormalized(TestPlugIdentity::kOffset, 1.0), kResultOk);
  EXPECT_EQ(a->Controller()->getParamNormalized(TestPlugIdentity::kOffset), 1.0);
  EXPECT_EQ(b->Controller()->getParamNormalized(TestPlugIdentity::kOffset), 0.5);
  // A count of 0 shows that nothing still holds the instance.
  EXPECT_EQ(a->ReleaseAll(), 0u);
  EXPECT_EQ(b->ReleaseAll(), 0u);
}

// Each thread writes only its own slot, and the slots are read after both joins, so the test
// itself adds no data race. The assertions stay on the main thread.
TEST_F(FactoryTest, InstancesCreatedOnTwoThreadsAtOnce)
{
  const std::vector<char> cid = ClassId();
  IPtr<IComponent> made[2];
  std::thread t0([&] { made[0] = module->Create<IComponent>(cid.data()); });
  std::thread t1([&] { made[1] = module->Create<IComponent>(cid.data()); });
  t0.join();
  t1.join();
  ASSERT_TRUE(made[0] && made[1]);
  EXPECT_NE(made[0].get(), made[1].get());
  EXPECT_EQ(made[0].detach()->release(), 0u);
  EXPECT_EQ(made[1].detach()->release(), 0u);
}

TEST(ModuleTest, ExitMatchesTheEntry)
{
  // Declared outside the block because the module writes to it while being destroyed. It starts
  // false, so an exit that never reports also fails the test.
  bool exitAnswer = false;
  {
    std::string error;
    auto module = Vst3Module::Load(BundlePath(), &error);
    ASSERT_TRUE(module) << error;
    // Must be set before the block ends, since the module's destruction there is what triggers the
    // exit.
    module->ReportExitTo(&exitAnswer);
  }
  EXPECT_TRUE(exitAnswer);
}

TEST(ModuleTest, LoaderFindsTheLibraryByTheBundleName)
{
  std::string error;
  const std::string library = Vst3Module::LibraryPathFor(BundlePath(), &error);
  ASSERT_FALSE(library.empty()) << error;
  EXPECT_NE(library.find("/Contents/x86_64-linux/VeskTestGain.so"), std::string::npos);
  // A directory inside the bundle is not a bundle itself, so the lookup must return an empty path.
  EXPECT_TRUE(Vst3Module::LibraryPathFor(std::string(BundlePath()) + "/Contents", &error).empty());
}
} // namespace TestPlugHost
