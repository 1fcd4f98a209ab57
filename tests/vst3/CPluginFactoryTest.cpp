/*
 * Tests the class factory directly, without loading a module. Most tests register a class record
 * with one of the small create callbacks, then read the record back or ask for an instance and
 * check the result code, the out pointer and the reference count. The fixture compares the number
 * of live counting objects before and after each test, so a leaked instance fails the test even
 * when its own checks pass. The last two tests work on the global gPluginFactory and leave it
 * null.
 */
#include "CountingObjects.h"

#include "platform/vst3/CPluginFactory.h"
#include "platform/vst3/Guard.h"
#include "platform/vst3/IPtr.h"
#include "platform/vst3/IidName.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace Steinberg;
using namespace vst3test;

namespace
{
const TUID kHandlerClass = VST3_UID(0xF2AEE70D, 0x00DE4F4E, 0x5A6F766E, 0x366D3966);
const TUID kOtherClass = VST3_UID(0x11111111, 0x22222222, 0x33333333, 0x44444444);

// Fills every byte, terminators and padding included, so a copy that
// is not byte for byte shows.
template<typename Record>
Record patterned(unsigned char seed)
{
  // Byte i is seed + 7 * i modulo 256, so seed 3 gives 3, 10, 17 and so on. Two records with
  // different seeds differ at every byte: with 3 and 99 the gap is always 96. An output byte that
  // was never written therefore cannot match the source by chance.
  Record record;
  auto* bytes = reinterpret_cast<unsigned char*>(&record);
  for (size_t i = 0; i < sizeof record; ++i)
    bytes[i] = static_cast<unsigned char>(seed + i * 7);
  return record;
}

PFactoryInfo factoryInfo()
{
  // Zeroed first, so the bytes after each copied string are known.
  PFactoryInfo info{};
  std::strcpy(info.vendor, "Pellamor");
  std::strcpy(info.url, "https://example.invalid");
  std::strcpy(info.email, "mail@example.invalid");
  info.flags = PFactoryInfo::kUnicode;
  return info;
}

PClassInfo2 classInfo(const TUID cid)
{
  // The vendor field is left empty on purpose of the zeroing here, and the Unicode test relies on
  // that.
  PClassInfo2 info{};
  std::memcpy(info.cid, cid, sizeof(TUID));
  info.cardinality = PClassInfo::kManyInstances;
  std::strcpy(info.category, kVstAudioEffectClass);
  // The bytes are UTF-8 for u-umlaut and sharp s. The literal is split because a hex escape takes
  // as many hex digits as follow, and the letter e would become part of the last one.
  std::strcpy(info.name, "Gr\xC3\xBC\xC3\x9F"
                         "e");
  info.classFlags = Vst::kSimpleModeSupported;
  std::strcpy(info.subCategories, "Fx|Dynamics");
  std::strcpy(info.version, "1.0.1");
  std::strcpy(info.sdkVersion, "VST 3.6.0");
  return info;
}

// Create-instance callbacks; the context counts the calls.
FUnknown* createHandler(void* context)
{
  // Some tests register this callback with a null context and so go uncounted.
  if (context)
    ++*static_cast<int*>(context);
  return static_cast<Vst::IComponentHandler*>(new CountingHandler);
}
// Also stands in as the callback of a second class that is registered but not instantiated.
FUnknown* createNothing(void*)
{
  return nullptr;
}
FUnknown* createThrowing(void*)
{
  throw std::runtime_error("no memory for the instance");
}
FUnknown* createThrowingNonStd(void*)
{
  // An int is not a std::exception, so only a catch-all handler stops it.
  throw 42;
}

class CPluginFactoryTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    setGuardQuiet(true);
    // The counter is global, so the test compares against its starting value and does not assume
    // zero.
    mLiveBefore = gLiveObjects;
  }
  // Runs after the test body has returned, when the smart pointers local to it have already
  // released their objects.
  void TearDown() override
  {
    setGuardQuiet(false);
    EXPECT_EQ(gLiveObjects, mLiveBefore) << "a created object was not released";
  }

  IPtr<CPluginFactory> makeFactory()
  {
    // The smart pointer takes over the reference the new factory starts with, so the count is 1
    // when this returns. The callback context is the address of a fixture member, which outlives
    // any factory local to a test.
    IPtr<CPluginFactory> factory(new CPluginFactory(factoryInfo()));
    const PClassInfo2 info = classInfo(kHandlerClass);
    EXPECT_TRUE(factory->registerClass(&info, createHandler, &mCreateCalls));
    return factory;
  }

  int mCreateCalls = 0;
  int mLiveBefore = 0;
};

TEST_F(CPluginFactoryTest, FactoryRecordIsCopiedByteForByte)
{
  const PFactoryInfo source = patterned<PFactoryInfo>(3);
  IPtr<CPluginFactory> factory(new CPluginFactory(source));
  PFactoryInfo out = patterned<PFactoryInfo>(99);
  ASSERT_EQ(factory->getFactoryInfo(&out), kResultOk);
  EXPECT_EQ(std::memcmp(&out, &source, sizeof out), 0);
  EXPECT_EQ(factory->getFactoryInfo(nullptr), kInvalidArgument);
}

TEST_F(CPluginFactoryTest, ClassRecordIsServedByteForByte)
{
  IPtr<CPluginFactory> factory(new CPluginFactory(factoryInfo()));
  const PClassInfo2 source = patterned<PClassInfo2>(11);
  ASSERT_TRUE(factory->registerClass(&source, createHandler, nullptr));
  ASSERT_EQ(factory->countClasses(), 1);

  PClassInfo2 out2 = patterned<PClassInfo2>(200);
  ASSERT_EQ(factory->getClassInfo2(0, &out2), kResultOk);
  EXPECT_EQ(std::memcmp(&out2, &source, sizeof out2), 0);

  PClassInfo out1 = patterned<PClassInfo>(200);
  ASSERT_EQ(factory->getClassInfo(0, &out1), kResultOk);
  EXPECT_EQ(std::memcmp(&out1, &source, sizeof out1), 0) << "the basic record is the extended record's prefix";
}

TEST_F(CPluginFactoryTest, ClassesAreCountedAndIndexedInRegistrationOrder)
{
  IPtr<CPluginFactory> factory = makeFactory();
  const PClassInfo2 other = classInfo(kOtherClass);
  ASSERT_TRUE(factory->registerClass(&other, createNothing, nullptr));
  EXPECT_EQ(factory->countClasses(), 2);

  PClassInfo info;
  ASSERT_EQ(factory->getClassInfo(1, &info), kResultOk);
  EXPECT_TRUE(iidEqual(info.cid, kOtherClass));
  EXPECT_TRUE(factory->isRegistered(kHandlerClass));
  EXPECT_TRUE(factory->isRegistered(kOtherClass));

  PClassInfo2 info2;
  PClassInfoW infoW;
  // With two classes the valid indices are 0 and 1, so 2 is the first one past the end and -1
  // covers the negative side.
  for (int32 index : {-1, 2, 1000})
  {
    EXPECT_EQ(factory->getClassInfo(index, &info), kInvalidArgument) << index;
    EXPECT_EQ(factory->getClassInfo2(index, &info2), kInvalidArgument) << index;
    EXPECT_EQ(factory->getClassInfoUnicode(index, &infoW), kInvalidArgument) << index;
  }
  EXPECT_EQ(factory->getClassInfo(0, nullptr), kInvalidArgument);
  EXPECT_EQ(factory->getClassInfo2(0, nullptr), kInvalidArgument);
  EXPECT_EQ(factory->getClassInfoUnicode(0, nullptr), kInvalidArgument);
}

TEST_F(CPluginFactoryTest, RegistrationWithoutRecordOrCallbackIsRefused)
{
  IPtr<CPluginFactory> factory(new CPluginFactory(factoryInfo()));
  const PClassInfo2 info = classInfo(kHandlerClass);
  // The cast picks the overload, since registerClass also accepts a basic record and a bare
  // nullptr would not say which is meant.
  EXPECT_FALSE(factory->registerClass(static_cast<const PClassInfo2*>(nullptr), createHandler, nullptr));
  EXPECT_FALSE(factory->registerClass(&info, nullptr, nullptr));
  EXPECT_EQ(factory->countClasses(), 0);
}

TEST_F(CPluginFactoryTest, BasicRegistrationZeroesTheExtendedFields)
{
  IPtr<CPluginFactory> factory(new CPluginFactory(factoryInfo()));
  PClassInfo basic = patterned<PClassInfo>(5);
  ASSERT_TRUE(factory->registerClass(&basic, createHandler, nullptr));
  PClassInfo2 out = patterned<PClassInfo2>(77);
  ASSERT_EQ(factory->getClassInfo2(0, &out), kResultOk);
  EXPECT_EQ(std::memcmp(&out, &basic, sizeof basic), 0);
  // The basic record fills the front of the extended one, so the tail is everything behind it. The
  // output was patterned beforehand, which means zeros here were written by the factory.
  const auto* tail = reinterpret_cast<const unsigned char*>(&out) + sizeof basic;
  for (size_t i = 0; i < sizeof out - sizeof basic; ++i)
    ASSERT_EQ(tail[i], 0) << "byte " << sizeof basic + i;
}

TEST_F(CPluginFactoryTest, UnicodeRecordConvertsTheTextFields)
{
  IPtr<CPluginFactory> factory = makeFactory();
  // Starts out full of pattern bytes, so text that is not terminated or cleared shows up in the
  // checks below.
  PClassInfoW info = patterned<PClassInfoW>(1);
  ASSERT_EQ(factory->getClassInfoUnicode(0, &info), kResultOk);
  EXPECT_TRUE(iidEqual(info.cid, kHandlerClass));
  EXPECT_EQ(info.cardinality, PClassInfo::kManyInstances);
  EXPECT_STREQ(info.category, "Audio Module Class");
  EXPECT_EQ(std::u16string(info.name), u"Gr\u00FC\u00DFe");
  EXPECT_EQ(info.classFlags, uint32(Vst::kSimpleModeSupported));
  EXPECT_STREQ(info.subCategories, "Fx|Dynamics");
  // The class record has no vendor, and the factory's own vendor is not filled in for it.
  EXPECT_EQ(std::u16string(info.vendor), u"");
  EXPECT_EQ(std::u16string(info.version), u"1.0.1");
  EXPECT_EQ(std::u16string(info.sdkVersion), u"VST 3.6.0");
  // The rest of each field is zero, not left over.
  EXPECT_EQ(info.version[5], 0);
  // The text 1.0.1 takes indices 0 to 4, so index 5 is its terminator and 63 is the last unit of
  // the field.
  EXPECT_EQ(info.version[63], 0);
}

TEST_F(CPluginFactoryTest, UnicodeRecordOfAFullWidthNameStaysInsideTheField)
{
  IPtr<CPluginFactory> factory(new CPluginFactory(factoryInfo()));
  PClassInfo2 info = classInfo(kHandlerClass);
  // The source has no room for a terminator but the converted field needs one, so 63 letters
  // survive and the 64th is dropped.
  std::memset(info.name, 'N', sizeof info.name); // 64 bytes, no terminator
  ASSERT_TRUE(factory->registerClass(&info, createHandler, nullptr));
  PClassInfoW out;
  ASSERT_EQ(factory->getClassInfoUnicode(0, &out), kResultOk);
  // The explicit length keeps this read inside the field even if the terminator is missing.
  EXPECT_EQ(std::u16string(out.name, 63), std::u16string(63, u'N'));
  EXPECT_EQ(out.name[63], 0);
}

TEST_F(CPluginFactoryTest, CreateInstanceAnswersTheRequestedInterfaceWithOneReference)
{
  IPtr<CPluginFactory> factory = makeFactory();
  void* obj = nullptr;
  ASSERT_EQ(factory->createInstance(kHandlerClass, Vst::IComponentHandler::iid, &obj), kResultOk);
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(mCreateCalls, 1) << "the callback gets its registered context";
  auto* handler = static_cast<Vst::IComponentHandler*>(obj);
  // The new object starts with one reference and the interface query adds one. A count of 1 shows
  // that the factory dropped the first and left the caller the other.
  EXPECT_EQ(static_cast<CountingHandler*>(handler)->refCount(), 1u);
  EXPECT_EQ(handler->release(), 0u);
}

TEST_F(CPluginFactoryTest, TwoRequestsMakeTwoObjects)
{
  IPtr<CPluginFactory> factory = makeFactory();
  IPtr<FUnknown> first;
  IPtr<FUnknown> second;
  ASSERT_EQ(factory->createInstance(kHandlerClass, FUnknown::iid, first.outPointer()), kResultOk);
  ASSERT_EQ(factory->createInstance(kHandlerClass, FUnknown::iid, second.outPointer()), kResultOk);
  // Both pointers are held at once, so the second object cannot reuse the first one's address.
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(mCreateCalls, 2);
}

TEST_F(CPluginFactoryTest, UnknownClassCreatesNothing)
{
  IPtr<CPluginFactory> factory = makeFactory();
  // A non-null start value, so finding null afterwards proves that the factory wrote it.
  void* obj = &mCreateCalls;
  EXPECT_EQ(factory->createInstance(kOtherClass, Vst::IComponentHandler::iid, &obj), kNoInterface);
  EXPECT_EQ(obj, nullptr);
  EXPECT_EQ(mCreateCalls, 0);
}

TEST_F(CPluginFactoryTest, UnknownInterfaceReleasesTheNewObject)
{
  IPtr<CPluginFactory> factory = makeFactory();
  void* obj = &mCreateCalls;
  EXPECT_EQ(factory->createInstance(kHandlerClass, Vst::IEditController::iid, &obj), kNoInterface);
  EXPECT_EQ(obj, nullptr);
  // The interface is checked on a live object, so the callback has run once even though the
  // request fails.
  EXPECT_EQ(mCreateCalls, 1);
  // TearDown checks that the object made for nothing is gone.
}

struct FailingCallbackCase
{
  // Also used as the last part of the generated test name, so it must be unique and may hold only
  // letters, digits and underscores.
  const char* label;
  CPluginFactory::CreateFunc create;
};

// Names the case in test listings and failure messages.
void PrintTo(const FailingCallbackCase& c, std::ostream* os)
{
  *os << c.label;
}

class CPluginFactoryFailingCallbackTest : public CPluginFactoryTest,
                                          public ::testing::WithParamInterface<FailingCallbackCase>
{
};

TEST_P(CPluginFactoryFailingCallbackTest, GivesNoInterfaceAndNull)
{
  IPtr<CPluginFactory> factory(new CPluginFactory(factoryInfo()));
  const PClassInfo2 info = classInfo(kHandlerClass);
  ASSERT_TRUE(factory->registerClass(&info, GetParam().create, nullptr));
  // Non-null at the start, so each failing callback must lead to an explicit null.
  void* obj = &mCreateCalls;
  EXPECT_EQ(factory->createInstance(kHandlerClass, FUnknown::iid, &obj), kNoInterface);
  EXPECT_EQ(obj, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Callbacks, CPluginFactoryFailingCallbackTest,
                         ::testing::Values(FailingCallbackCase{"ReturnsNull", createNothing},
                                           FailingCallbackCase{"ThrowsStdException", createThrowing},
                                           FailingCallbackCase{"ThrowsAnythingElse", createThrowingNonStd}),
                         [](const ::testing::TestParamInfo<FailingCallbackCase>& info) { return info.param.label; });

TEST_F(CPluginFactoryTest, CreateInstanceChecksItsPointers)
{
  IPtr<CPluginFactory> factory = makeFactory();
  void* obj = &mCreateCalls;
  // With no out pointer there is nothing to clear, so only the result code can be checked.
  EXPECT_EQ(factory->createInstance(kHandlerClass, FUnknown::iid, nullptr), kInvalidArgument);
  EXPECT_EQ(factory->createInstance(nullptr, FUnknown::iid, &obj), kInvalidArgument);
  EXPECT_EQ(obj, nullptr);
  EXPECT_EQ(factory->createInstance(kHandlerClass, nullptr, &obj), kInvalidArgument);
  // Each bad argument is refused before the callback is reached.
  EXPECT_EQ(mCreateCalls, 0);
}

TEST_F(CPluginFactoryTest, QueryInterfaceAnswersAllThreeFactoryInterfacesOnOnePointer)
{
  IPtr<CPluginFactory> factory = makeFactory();
  for (const char* iid : {FUnknown::iid, IPluginFactory::iid, IPluginFactory2::iid, IPluginFactory3::iid})
  {
    void* obj = nullptr;
    ASSERT_EQ(factory->queryInterface(iid, &obj), kResultOk) << iidName(iid);
    // All the interfaces share one address, which is also what makes the cast from void pointer to
    // FUnknown below valid.
    EXPECT_EQ(obj, static_cast<IPluginFactory3*>(factory.get()));
    // One reference belongs to the smart pointer and one to this query. The release below restores
    // the count for the next round.
    EXPECT_EQ(factory->refCount(), 2u);
    static_cast<FUnknown*>(obj)->release();
  }
  void* obj = nullptr;
  EXPECT_EQ(factory->queryInterface(Vst::IComponent::iid, &obj), kNoInterface);
  EXPECT_EQ(obj, nullptr);
}

TEST_F(CPluginFactoryTest, HostContextIsKeptWithAReferenceUntilReplacedOrDestroyed)
{
  // The test keeps this first reference throughout, so the context survives the factory and its
  // count can still be read.
  auto* context = new CountingHandler;
  {
    IPtr<CPluginFactory> factory = makeFactory();
    ASSERT_EQ(factory->setHostContext(context), kResultOk);
    EXPECT_EQ(context->refCount(), 2u);
    EXPECT_EQ(factory->hostContext(), static_cast<FUnknown*>(context));
    // Setting the same context again must neither add a second reference nor lose the one already
    // held.
    ASSERT_EQ(factory->setHostContext(context), kResultOk);
    EXPECT_EQ(context->refCount(), 2u);
    ASSERT_EQ(factory->setHostContext(nullptr), kResultOk);
    EXPECT_EQ(context->refCount(), 1u);
    // Set once more so that the destructor has a reference to give back at the end of the block.
    ASSERT_EQ(factory->setHostContext(context), kResultOk);
  }
  EXPECT_EQ(context->refCount(), 1u) << "the destroyed factory gave its reference back";
  context->release();
}

TEST_F(CPluginFactoryTest, LastReleaseClearsTheModuleFactoryPointer)
{
  // Held by raw pointer because the test counts by hand: creation gives 1, addRef makes 2, and the
  // two releases return 1 and 0. Storing the pointer in gPluginFactory adds no reference.
  auto* factory = new CPluginFactory(factoryInfo());
  gPluginFactory = factory;
  factory->addRef(); // a second holder, as after a second GetPluginFactory
  EXPECT_EQ(factory->release(), 1u);
  EXPECT_EQ(gPluginFactory, static_cast<IPluginFactory*>(factory));
  EXPECT_EQ(factory->release(), 0u);
  EXPECT_EQ(gPluginFactory, nullptr);
}

TEST_F(CPluginFactoryTest, DestroyingAnotherFactoryLeavesTheModulePointerAlone)
{
  auto* current = new CPluginFactory(factoryInfo());
  gPluginFactory = current;
  (new CPluginFactory(factoryInfo()))->release();
  // The factory destroyed above was never the one stored here, so its end must not clear the
  // pointer. Clearing it without a comparison would fail this check.
  EXPECT_EQ(gPluginFactory, static_cast<IPluginFactory*>(current));
  // Releasing the stored factory clears the global, so no dangling pointer is left for later
  // tests.
  current->release();
  EXPECT_EQ(gPluginFactory, nullptr);
}
} // namespace
