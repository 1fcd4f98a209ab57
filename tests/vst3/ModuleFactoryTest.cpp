/*
 * Builds a ModuleFactory from a fixed identity and checks what a host gets from it: filled info
 * records, one shared factory object, and instances made by the identity's callback. Each
 * mModule.get() hands out a counted reference, which a test adopts in an IPtr or releases by hand.
 * The last release must clear gPluginFactory, and the fixture checks that after each test.
 */
#include "CountingObjects.h"

#include "platform/vst3/IPtr.h"
#include "platform/vst3/ModuleFactory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace Steinberg;
using namespace vst3test;

namespace
{
FUnknown* createHandler(void*)
{
  // The new object's first reference goes to the caller along with the pointer.
  return static_cast<Vst::IComponentHandler*>(new CountingHandler);
}

// 64 characters: exactly the width of the name and vendor fields.
const std::string kFullWidth(64, 'n');

FactoryIdentity identity()
{
  return {"Vendor",
          nullptr, // no web address: a zero field
          "mail@example.invalid",
          {0x01020304, 0x05060708, 0x090A0B0C, 0x0D0E0F10},
          "Audio Module Class",
          kFullWidth.c_str(),
          "Fx|Tools",
          nullptr, // no class vendor
          "2.3.4",
          "VST 3.6.0",
          createHandler};
}

template<size_t N>
bool allZero(const char (&field)[N])
{
  // Looks at the whole field, so leftover bytes behind a leading zero would be found.
  for (char c : field)
    if (c != 0)
      return false;
  return true;
}

class ModuleFactoryTest : public ::testing::Test
{
protected:
  // Locals of the test body are destroyed before this runs, so references held in an IPtr have
  // already been given back.
  void TearDown() override { EXPECT_EQ(gPluginFactory, nullptr) << "a factory was not released"; }

  FactoryIdentity mIdentity = identity();
  // Must be declared after mIdentity: members are constructed in order, and this one is built from
  // it.
  ModuleFactory mModule{mIdentity};
};

TEST_F(ModuleFactoryTest, RecordsAreFilledFromTheIdentity)
{
  IPtr<IPluginFactory> factory(mModule.get());
  ASSERT_TRUE(factory);
  PFactoryInfo info;
  ASSERT_EQ(factory->getFactoryInfo(&info), kResultOk);
  EXPECT_STREQ(info.vendor, "Vendor");
  EXPECT_TRUE(allZero(info.url));
  EXPECT_STREQ(info.email, "mail@example.invalid");
  EXPECT_EQ(info.flags, PFactoryInfo::kUnicode);

  IPluginFactory2* factory2 = nullptr;
  ASSERT_EQ(factory->queryInterface(IPluginFactory2::iid, reinterpret_cast<void**>(&factory2)), kResultOk);
  // The query already added a reference, so it is adopted here without adding another.
  IPtr<IPluginFactory2> owned2(factory2);
  ASSERT_EQ(factory->countClasses(), 1);
  PClassInfo2 cls;
  ASSERT_EQ(factory2->getClassInfo2(0, &cls), kResultOk);
  const TUID cid = VST3_UID(0x01020304, 0x05060708, 0x090A0B0C, 0x0D0E0F10);
  EXPECT_EQ(std::memcmp(cls.cid, cid, sizeof(TUID)), 0);
  EXPECT_EQ(cls.cardinality, PClassInfo::kManyInstances);
  EXPECT_STREQ(cls.category, "Audio Module Class");
  // Cut at the field's width, with no terminator.
  EXPECT_EQ(std::string(cls.name, sizeof cls.name), kFullWidth);
  EXPECT_EQ(cls.classFlags, static_cast<uint32>(Vst::kSimpleModeSupported));
  EXPECT_STREQ(cls.subCategories, "Fx|Tools");
  EXPECT_TRUE(allZero(cls.vendor));
  EXPECT_STREQ(cls.version, "2.3.4");
  EXPECT_STREQ(cls.sdkVersion, "VST 3.6.0");
}

TEST_F(ModuleFactoryTest, SharedWhileHeldThenRebuiltFromTheFirstRecords)
{
  IPluginFactory* first = mModule.get();
  ASSERT_TRUE(first);
  IPluginFactory* again = mModule.get();
  // Two calls give one object with two references, so the releases below answer 1 and then 0.
  EXPECT_EQ(again, first);
  EXPECT_EQ(first->countClasses(), 1) << "a second call registered the class again";
  EXPECT_EQ(again->release(), 1u);
  EXPECT_EQ(first->release(), 0u);
  ASSERT_EQ(gPluginFactory, nullptr);

  // The records were filled on the first call: a changed identity doesn't
  // reach the rebuilt factory.
  mIdentity.vendor = "Other";
  mIdentity.version = "9.9.9";
  IPtr<IPluginFactory> rebuilt(mModule.get());
  ASSERT_TRUE(rebuilt);
  EXPECT_EQ(gPluginFactory, rebuilt.get());
  PFactoryInfo info;
  ASSERT_EQ(rebuilt->getFactoryInfo(&info), kResultOk);
  EXPECT_STREQ(info.vendor, "Vendor");
  ASSERT_EQ(rebuilt->countClasses(), 1);
  PClassInfo basic;
  ASSERT_EQ(rebuilt->getClassInfo(0, &basic), kResultOk);
  EXPECT_EQ(std::string(basic.name, sizeof basic.name), kFullWidth);
}

TEST_F(ModuleFactoryTest, CreatesInstancesThroughTheIdentitysCallback)
{
  IPtr<IPluginFactory> factory(mModule.get());
  ASSERT_TRUE(factory);
  const int liveBefore = gLiveObjects;
  const TUID cid = VST3_UID(0x01020304, 0x05060708, 0x090A0B0C, 0x0D0E0F10);
  void* obj = nullptr;
  ASSERT_EQ(factory->createInstance(cid, Vst::IComponentHandler::iid, &obj), kResultOk);
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(gLiveObjects, liveBefore + 1);
  // The caller's reference is the only one. Had the factory kept the callback's reference, this
  // would answer 1 and the instance would leak.
  EXPECT_EQ(static_cast<Vst::IComponentHandler*>(obj)->release(), 0u);
  EXPECT_EQ(gLiveObjects, liveBefore);
}
} // namespace
