/*
 * Checks the reference counting and interface lookup that FUnknownImpl gives its subclasses, and
 * the IPtr and queryAs helpers that rely on them. Objects start with one reference, and the tests
 * follow refCount() or gLiveObjects through each step, so a leaked or doubled release shows up as
 * a wrong number.
 */
#include "CountingObjects.h"

#include "platform/vst3/IPtr.h"
#include "platform/vst3/IPluginFactory.h"

#include <gtest/gtest.h>

using namespace Steinberg;
using namespace vst3test;

namespace
{
TEST(FUnknownImplTest, CountStartsAtOneAndTheLastReleaseDeletes)
{
  // Later counts are compared with this value, so the test doesn't need the global count to start
  // at zero.
  const int before = gLiveObjects;
  auto* handler = new CountingHandler;
  EXPECT_EQ(handler->refCount(), 1u);
  EXPECT_EQ(handler->addRef(), 2u);
  EXPECT_EQ(handler->release(), 1u);
  EXPECT_EQ(gLiveObjects, before + 1);
  EXPECT_EQ(handler->release(), 0u);
  EXPECT_EQ(gLiveObjects, before);
}

TEST(FUnknownImplTest, QueryInterfaceAnswersTheSubObjectAndAddsAReference)
{
  auto* handler = new CountingHandler2;
  void* obj = nullptr;
  ASSERT_EQ(handler->queryInterface(Vst::IComponentHandler2::iid, &obj), kResultOk);
  EXPECT_EQ(obj, static_cast<Vst::IComponentHandler2*>(handler));
  // Two interface bases mean two sub-objects at different addresses, and calling through the wrong
  // one would reach the wrong methods.
  EXPECT_NE(obj, static_cast<void*>(static_cast<Vst::IComponentHandler*>(handler)));
  EXPECT_EQ(handler->refCount(), 2u);
  static_cast<Vst::IComponentHandler2*>(obj)->release();

  ASSERT_EQ(handler->queryInterface(FUnknown::iid, &obj), kResultOk);
  // FUnknown is reachable through both bases, so the cast has to name one. The answer is the one
  // inside the first base, IComponentHandler.
  EXPECT_EQ(obj, static_cast<FUnknown*>(static_cast<Vst::IComponentHandler*>(handler)));
  static_cast<FUnknown*>(obj)->release();

  // Non-null on entry, so the null check below proves that a failed query clears the slot.
  obj = handler;
  EXPECT_EQ(handler->queryInterface(Vst::IEditController::iid, &obj), kNoInterface);
  EXPECT_EQ(obj, nullptr);
  EXPECT_EQ(handler->queryInterface(Vst::IEditController::iid, nullptr), kInvalidArgument);
  EXPECT_EQ(handler->refCount(), 1u);
  handler->release();
}

// A factory-like chain: asking for an ancestor answers the same pointer.
class ChainObject : public FUnknownImpl<IPluginFactory2>
{
public:
  tresult PLUGIN_API getFactoryInfo(PFactoryInfo*) override { return kResultOk; }
  int32 PLUGIN_API countClasses() override { return 0; }
  tresult PLUGIN_API getClassInfo(int32, PClassInfo*) override { return kResultFalse; }
  tresult PLUGIN_API createInstance(FIDString, FIDString, void**) override { return kNoInterface; }
  tresult PLUGIN_API getClassInfo2(int32, PClassInfo2*) override { return kResultFalse; }
};

TEST(FUnknownImplTest, DerivedInterfaceAnswersItsAncestorsButNotItsDescendants)
{
  IPtr<ChainObject> object(new ChainObject);
  for (const char* iid : {FUnknown::iid, IPluginFactory::iid, IPluginFactory2::iid})
  {
    void* obj = nullptr;
    ASSERT_EQ(object->queryInterface(iid, &obj), kResultOk);
    // The three interfaces form a single inheritance chain, so one address serves them all.
    EXPECT_EQ(obj, static_cast<IPluginFactory2*>(object.get()));
    static_cast<FUnknown*>(obj)->release();
  }
  void* obj = nullptr;
  EXPECT_EQ(object->queryInterface(IPluginFactory3::iid, &obj), kNoInterface);
  EXPECT_EQ(object->refCount(), 1u);
}

TEST(IPtrTest, AdoptsWithoutAddingAndSharesByAdding)
{
  auto* handler = new CountingHandler;
  {
    IPtr<CountingHandler> adopted(handler);
    EXPECT_EQ(handler->refCount(), 1u);
    {
      IPtr<CountingHandler> shared = IPtr<CountingHandler>::share(handler);
      EXPECT_EQ(handler->refCount(), 2u);
      IPtr<CountingHandler> copy = shared;
      EXPECT_EQ(handler->refCount(), 3u);
      // A move hands the reference over: the count stays at 3 and the source is left empty.
      IPtr<CountingHandler> moved = std::move(copy);
      EXPECT_FALSE(copy);
      EXPECT_EQ(handler->refCount(), 3u);
    }
    // The inner scope gave back the references of shared and moved, 3 to 1.
    EXPECT_EQ(handler->refCount(), 1u);
    handler->addRef(); // keeps the object for the check below
  }
  EXPECT_EQ(handler->release(), 0u);
}

TEST(IPtrTest, OutPointerReleasesTheOldReferenceAndTakesTheNewOne)
{
  const int before = gLiveObjects;
  IPtr<Vst::IComponentHandler2> second(nullptr);
  {
    IPtr<CountingHandler2> object(new CountingHandler2);
    ASSERT_EQ(object->queryInterface(Vst::IComponentHandler2::iid, second.outPointer()), kResultOk);
    EXPECT_EQ(object->refCount(), 2u);
    // Filling the slot again gives the first reference back.
    ASSERT_EQ(object->queryInterface(Vst::IComponentHandler2::iid, second.outPointer()), kResultOk);
    EXPECT_EQ(object->refCount(), 2u);
  }
  // The IPtr that created the object is gone, but the reference in second keeps the instance alive
  // until the reset below.
  EXPECT_EQ(gLiveObjects, before + 1);
  second.reset();
  EXPECT_EQ(gLiveObjects, before);
}

TEST(IPtrTest, QueryAsAnswersACountedReferenceOrNothing)
{
  IPtr<CountingHandler2> object(new CountingHandler2);
  {
    IPtr<Vst::IComponentHandler2> second =
        queryAs<Vst::IComponentHandler2>(static_cast<Vst::IComponentHandler*>(object.get()));
    EXPECT_TRUE(second);
    EXPECT_EQ(object->refCount(), 2u);
  }
  EXPECT_FALSE(queryAs<Vst::IEditController>(static_cast<Vst::IComponentHandler*>(object.get())));
  // A null source is allowed and gives an empty pointer.
  EXPECT_FALSE(queryAs<Vst::IEditController>(nullptr));
  EXPECT_EQ(object->refCount(), 1u);
}
} // namespace
