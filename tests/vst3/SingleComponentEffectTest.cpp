/*
 * Checks SingleComponentEffect, which is component, audio processor and edit controller in one
 * object, through a small subclass that adds one more interface. The fixture creates the effect
 * with a single reference and silences guard output, since some tests provoke failures on purpose.
 * TearDown gives that reference back and expects the object to be gone, so a test must release
 * whatever it gets from a query or adds itself.
 */
#include "CountingObjects.h"

#include "platform/vst3/Guard.h"
#include "platform/vst3/IMessage.h"
#include "platform/vst3/IPluginFactory.h"
#include "platform/vst3/IPtr.h"
#include "platform/vst3/IUnitInfo.h"
#include "platform/vst3/SingleComponentEffect.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace vst3test;

namespace
{
// An extra interface answered through the extension hook, the way a
// subclass adds IUnitInfo; `throwFromHook` makes the hook fail.
class Effect : public SingleComponentEffect, public IConnectionPoint
{
public:
  Effect() { ++gLiveObjects; }
  ~Effect() override { --gLiveObjects; }

  // Both bases bring in FUnknown, so its three methods are overridden here and forwarded to
  // SingleComponentEffect. Calls made through IConnectionPoint then reach the same lookup and the
  // same count as calls through the other interfaces.
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
  {
    return SingleComponentEffect::queryInterface(iid, obj);
  }
  uint32 PLUGIN_API addRef() override { return SingleComponentEffect::addRef(); }
  uint32 PLUGIN_API release() override { return SingleComponentEffect::release(); }

  tresult PLUGIN_API connect(IConnectionPoint*) override { return kResultOk; }
  tresult PLUGIN_API disconnect(IConnectionPoint*) override { return kResultOk; }
  tresult PLUGIN_API notify(IMessage*) override { return kResultOk; }

  bool throwFromHook = false;
  bool hookAnswersNullOk = false;

protected:
  // Reached for IDs that the base doesn't answer itself. A successful answer must both fill the
  // pointer and add a reference. The two flags make it break that contract on purpose, to see what
  // the base does.
  tresult queryInterfaceExtra(const TUID iid, void** obj) override
  {
    if (throwFromHook)
      throw std::runtime_error("hook failed");
    if (hookAnswersNullOk)
      return kResultOk; // claims success without a pointer
    if (iidEqual(iid, IConnectionPoint::iid))
    {
      *obj = static_cast<IConnectionPoint*>(this);
      // The hook adds the caller's reference itself; the sub-object tests expect a count of
      // exactly 2 after a query.
      addRef();
      return kResultOk;
    }
    return kNoInterface;
  }
};

class SingleComponentEffectTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    setGuardQuiet(true);
    // Read before the effect is created, so this is the number TearDown expects once the effect is
    // deleted.
    mLiveBefore = gLiveObjects;
    mEffect = new Effect;
  }
  void TearDown() override
  {
    setGuardQuiet(false);
    // Deletes the effect when the count is right, so mEffect must not be used after this.
    EXPECT_EQ(mEffect->release(), 0u) << "a reference was not given back";
    EXPECT_EQ(gLiveObjects, mLiveBefore);
  }

  Effect* mEffect = nullptr;
  int mLiveBefore = 0;
};

struct SubObjectCase
{
  const char* label;
  const char* iid;
  // A function rather than an address, because the table is built before the effect of the running
  // test exists.
  void* (*expected)(Effect*);
};

// Names the case in test listings and failure messages.
void PrintTo(const SubObjectCase& c, std::ostream* os)
{
  *os << c.label;
}

// FUnknown is a base of several of the interfaces, so a direct cast from Effect would be
// ambiguous. Going through IComponent also fixes which of the sub-objects a query has to answer,
// however it was asked.
const SubObjectCase kSubObjects[] = {
    {"FUnknown", FUnknown::iid, [](Effect* e) -> void* { return static_cast<FUnknown*>(static_cast<IComponent*>(e)); }},
    {"IPluginBase", IPluginBase::iid,
     [](Effect* e) -> void* { return static_cast<IPluginBase*>(static_cast<IComponent*>(e)); }},
    {"IComponent", IComponent::iid, [](Effect* e) -> void* { return static_cast<IComponent*>(e); }},
    {"IAudioProcessor", IAudioProcessor::iid, [](Effect* e) -> void* { return static_cast<IAudioProcessor*>(e); }},
    {"IProcessContextRequirements", IProcessContextRequirements::iid,
     [](Effect* e) -> void* { return static_cast<IProcessContextRequirements*>(e); }},
    {"IEditController", IEditController::iid, [](Effect* e) -> void* { return static_cast<IEditController*>(e); }},
    {"ExtraThroughTheHook", IConnectionPoint::iid,
     [](Effect* e) -> void* { return static_cast<IConnectionPoint*>(e); }},
};

// Adds the case parameter to the effect fixture, so each interface is tested on a fresh effect.
class SingleComponentEffectSubObjectTest : public SingleComponentEffectTest,
                                           public ::testing::WithParamInterface<SubObjectCase>
{
};

TEST_P(SingleComponentEffectSubObjectTest, QueryAnswersTheMatchingSubObjectWithAReference)
{
  const SubObjectCase& c = GetParam();
  void* obj = nullptr;
  // Asked through every sub-object, as hosts hold different ones.
  FUnknown* through[] = {static_cast<IComponent*>(mEffect), static_cast<IAudioProcessor*>(mEffect),
                         static_cast<IEditController*>(mEffect), static_cast<IConnectionPoint*>(mEffect)};
  for (FUnknown* unknown : through)
  {
    ASSERT_EQ(unknown->queryInterface(c.iid, &obj), kResultOk);
    EXPECT_EQ(obj, c.expected(mEffect));
    // One reference from the fixture and one from this query.
    EXPECT_EQ(mEffect->refCount(), 2u);
    // Gives the query's reference back, so the next round starts from 1 again.
    static_cast<FUnknown*>(obj)->release();
  }
}

INSTANTIATE_TEST_SUITE_P(Interfaces, SingleComponentEffectSubObjectTest, ::testing::ValuesIn(kSubObjects),
                         [](const ::testing::TestParamInfo<SubObjectCase>& info) { return info.param.label; });

// Guards the sub-object tests: if these addresses were equal, a query that answered the wrong
// interface could still pass them.
TEST_F(SingleComponentEffectTest, SubObjectsAreDistinct)
{
  EXPECT_NE(static_cast<void*>(static_cast<IComponent*>(mEffect)),
            static_cast<void*>(static_cast<IAudioProcessor*>(mEffect)));
  EXPECT_NE(static_cast<void*>(static_cast<IAudioProcessor*>(mEffect)),
            static_cast<void*>(static_cast<IEditController*>(mEffect)));
}

TEST_F(SingleComponentEffectTest, UnknownInterfaceAnswersNoInterfaceAndNull)
{
  // Neither the base nor the hook answers these, so the search runs through both and fails.
  for (const char* iid : {IUnitInfo::iid, IEditController2::iid, IPluginFactory::iid})
  {
    // Starts non-null, so null afterwards proves that the query cleared it.
    void* obj = mEffect;
    EXPECT_EQ(mEffect->queryInterface(iid, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
  }
  EXPECT_EQ(mEffect->queryInterface(IComponent::iid, nullptr), kInvalidArgument);
  void* obj = mEffect;
  // A null ID counts as an unknown interface, while a null out pointer, as above, is an invalid
  // argument.
  EXPECT_EQ(mEffect->queryInterface(nullptr, &obj), kNoInterface);
  EXPECT_EQ(obj, nullptr);
  EXPECT_EQ(mEffect->refCount(), 1u);
}

TEST_F(SingleComponentEffectTest, ThrowingHookGivesNoInterfaceAndNoException)
{
  mEffect->throwFromHook = true;
  void* obj = mEffect;
  // Asks for the ID that the hook normally answers, so the failure can only come from the throw.
  // The exception must end inside queryInterface, because a host can't be expected to catch it.
  EXPECT_NO_THROW(EXPECT_EQ(mEffect->queryInterface(IConnectionPoint::iid, &obj), kNoInterface));
  EXPECT_EQ(obj, nullptr);
  // The interfaces of the base are still answered.
  ASSERT_EQ(mEffect->queryInterface(IComponent::iid, &obj), kResultOk);
  static_cast<IComponent*>(obj)->release();
}

TEST_F(SingleComponentEffectTest, HookClaimingSuccessWithoutPointerIsNoInterface)
{
  mEffect->hookAnswersNullOk = true;
  void* obj = mEffect;
  // The hook never writes the pointer, so the base has to notice that it is still null and turn
  // the claimed success into a failure. Otherwise a caller would trust kResultOk and use null.
  EXPECT_EQ(mEffect->queryInterface(IConnectionPoint::iid, &obj), kNoInterface);
  EXPECT_EQ(obj, nullptr);
}

TEST_F(SingleComponentEffectTest, BusInfoComesFromTheBusLists)
{
  // Adding a bus answers its index. Inputs and outputs are numbered separately, so the two inputs
  // get 0 and 1 and the first output gets 0 again.
  EXPECT_EQ(mEffect->addAudioInput("Main Input", SpeakerArr::kMono), 0);
  EXPECT_EQ(mEffect->addAudioInput(u"Side\u00E9", SpeakerArr::kStereo, kAux, 0), 1);
  EXPECT_EQ(mEffect->addAudioOutput(u"Output", SpeakerArr::kMono), 0);

  EXPECT_EQ(mEffect->getBusCount(kAudio, kInput), 2);
  EXPECT_EQ(mEffect->getBusCount(kAudio, kOutput), 1);
  EXPECT_EQ(mEffect->getBusCount(kEvent, kInput), 0);
  EXPECT_EQ(mEffect->getBusCount(kEvent, kOutput), 0);

  BusInfo info;
  // Filled with a non-zero pattern, so a field that getBusInfo leaves unwritten keeps that pattern
  // and fails its check.
  std::memset(&info, 0xA5, sizeof info);
  ASSERT_EQ(mEffect->getBusInfo(kAudio, kInput, 0, info), kResultTrue);
  EXPECT_EQ(info.mediaType, kAudio);
  EXPECT_EQ(info.direction, kInput);
  // Derived from the speaker arrangement: 1 channel for mono here, 2 for the stereo side bus
  // below.
  EXPECT_EQ(info.channelCount, 1);
  EXPECT_EQ(std::u16string(info.name), u"Main Input");
  // "Main Input" takes 10 of the 128 characters, so the last one shows whether the tail was
  // cleared as well.
  EXPECT_EQ(info.name[127], 0) << "the rest of the name is zeroed";
  // The type and flags of a bus that was added without naming them; the side bus passed kAux and 0
  // instead.
  EXPECT_EQ(info.busType, kMain);
  EXPECT_EQ(info.flags, uint32(BusInfo::kDefaultActive));

  ASSERT_EQ(mEffect->getBusInfo(kAudio, kInput, 1, info), kResultTrue);
  EXPECT_EQ(info.channelCount, 2);
  EXPECT_EQ(std::u16string(info.name), u"Side\u00E9");
  EXPECT_EQ(info.busType, kAux);
  EXPECT_EQ(info.flags, 0u);

  ASSERT_EQ(mEffect->getBusInfo(kAudio, kOutput, 0, info), kResultTrue);
  EXPECT_EQ(info.direction, kOutput);
  EXPECT_EQ(std::u16string(info.name), u"Output");

  SpeakerArrangement arr = 0;
  ASSERT_EQ(mEffect->getBusArrangement(kInput, 1, arr), kResultTrue);
  EXPECT_EQ(arr, SpeakerArr::kStereo);
}

TEST_F(SingleComponentEffectTest, RepeatedBusInfoIsByteIdentical)
{
  mEffect->addAudioInput("Main Input", SpeakerArr::kMono);
  BusInfo first;
  BusInfo second;
  // The two records start with opposite bytes, so any byte that getBusInfo doesn't write, padding
  // included, would stay 0x00 in one and 0xFF in the other.
  std::memset(&first, 0x00, sizeof first);
  std::memset(&second, 0xFF, sizeof second);
  ASSERT_EQ(mEffect->getBusInfo(kAudio, kInput, 0, first), kResultTrue);
  ASSERT_EQ(mEffect->getBusInfo(kAudio, kInput, 0, second), kResultTrue);
  EXPECT_EQ(std::memcmp(&first, &second, sizeof first), 0);
}

TEST_F(SingleComponentEffectTest, LongBusNamesAreCutAndTerminated)
{
  // Longer than the 128 characters of the name field, so 127 are kept and the last place goes to
  // the terminator. The narrow and the wide form are both tried.
  const std::string longName(300, 'x');
  const std::u16string longWide(300, u'y');
  mEffect->addAudioInput(longName.c_str(), SpeakerArr::kMono);
  mEffect->addAudioOutput(longWide.c_str(), SpeakerArr::kMono);
  BusInfo info;
  ASSERT_EQ(mEffect->getBusInfo(kAudio, kInput, 0, info), kResultTrue);
  // The string constructor reads up to the terminator, so a missing one would make the text longer
  // than 127.
  EXPECT_EQ(std::u16string(info.name), std::u16string(127, u'x'));
  ASSERT_EQ(mEffect->getBusInfo(kAudio, kOutput, 0, info), kResultTrue);
  EXPECT_EQ(std::u16string(info.name), std::u16string(127, u'y'));
}

TEST_F(SingleComponentEffectTest, UnknownBusesAreInvalidArguments)
{
  // Only audio input 0 exists. The calls below miss it by index, direction or media type.
  mEffect->addAudioInput("Main Input", SpeakerArr::kMono);
  BusInfo info;
  SpeakerArrangement arr;
  // The first index past the end; the next call tries one below the start.
  EXPECT_EQ(mEffect->getBusInfo(kAudio, kInput, 1, info), kInvalidArgument);
  EXPECT_EQ(mEffect->getBusInfo(kAudio, kInput, -1, info), kInvalidArgument);
  EXPECT_EQ(mEffect->getBusInfo(kAudio, kOutput, 0, info), kInvalidArgument);
  EXPECT_EQ(mEffect->getBusInfo(kEvent, kInput, 0, info), kInvalidArgument);
  // A direction that is neither kInput nor kOutput.
  EXPECT_EQ(mEffect->getBusInfo(kAudio, 7, 0, info), kInvalidArgument);
  EXPECT_EQ(mEffect->activateBus(kAudio, kOutput, 0, 1), kInvalidArgument);
  EXPECT_EQ(mEffect->activateBus(kEvent, kInput, 0, 1), kInvalidArgument);
  EXPECT_EQ(mEffect->getBusArrangement(kInput, 3, arr), kInvalidArgument);
}

TEST_F(SingleComponentEffectTest, ActivateBusSetsTheActiveFlagOnly)
{
  mEffect->addAudioInput("Main Input", SpeakerArr::kMono);
  mEffect->addAudioInput("Side", SpeakerArr::kMono, kAux, 0);
  // The state starts from the default-active flag: set for the main bus, clear for the side bus
  // that was added with flags 0.
  EXPECT_TRUE(mEffect->getAudioBus(kInput, 0)->active);
  EXPECT_FALSE(mEffect->getAudioBus(kInput, 1)->active);
  // Flips both buses, so each has to leave its starting state.
  ASSERT_EQ(mEffect->activateBus(kAudio, kInput, 0, 0), kResultOk);
  ASSERT_EQ(mEffect->activateBus(kAudio, kInput, 1, 2), kResultOk); // any non-zero TBool is true
  EXPECT_FALSE(mEffect->getAudioBus(kInput, 0)->active);
  EXPECT_TRUE(mEffect->getAudioBus(kInput, 1)->active);
  BusInfo info;
  ASSERT_EQ(mEffect->getBusInfo(kAudio, kInput, 0, info), kResultTrue);
  EXPECT_EQ(info.flags, uint32(BusInfo::kDefaultActive)) << "the flags describe the default, not the state";
  mEffect->removeAudioBusses();
  EXPECT_EQ(mEffect->getBusCount(kAudio, kInput), 0);
}

TEST_F(SingleComponentEffectTest, DefaultArrangementsAcceptOnlyTheDeclaredOnes)
{
  mEffect->addAudioInput("Main Input", SpeakerArr::kMono);
  mEffect->addAudioOutput("Output", SpeakerArr::kMono);
  SpeakerArrangement mono = SpeakerArr::kMono;
  SpeakerArrangement stereo = SpeakerArr::kStereo;
  EXPECT_EQ(mEffect->setBusArrangements(&mono, 1, &mono, 1), kResultTrue);
  EXPECT_EQ(mEffect->setBusArrangements(&stereo, 1, &stereo, 1), kResultFalse);
  // The input matches but the output doesn't, and one mismatch refuses the whole request.
  EXPECT_EQ(mEffect->setBusArrangements(&mono, 1, &stereo, 1), kResultFalse);
  // No inputs are offered although one is declared, so the bus count alone is enough to refuse.
  EXPECT_EQ(mEffect->setBusArrangements(nullptr, 0, &mono, 1), kResultFalse);
  // The counts match, but the arrays are null and can't be read.
  EXPECT_EQ(mEffect->setBusArrangements(nullptr, 1, nullptr, 1), kResultFalse);
}

TEST_F(SingleComponentEffectTest, DefaultsAreHarmless)
{
  TUID cid;
  // In VST3 this tells the host that there is no separate controller class; here the same object
  // is the controller.
  EXPECT_EQ(mEffect->getControllerClassId(cid), kResultFalse);
  // Only 32-bit samples are accepted unless a subclass says otherwise.
  EXPECT_EQ(mEffect->canProcessSampleSize(kSample32), kResultTrue);
  EXPECT_EQ(mEffect->canProcessSampleSize(kSample64), kResultFalse);
  EXPECT_EQ(mEffect->getLatencySamples(), 0u);
  EXPECT_EQ(mEffect->getTailSamples(), kNoTail);
  EXPECT_EQ(mEffect->getProcessContextRequirements(), 0u);
  EXPECT_EQ(mEffect->getParameterCount(), 0);
  EXPECT_EQ(mEffect->getParamNormalized(0), 0.0);
  EXPECT_EQ(mEffect->setParamNormalized(0, 0.5), kResultFalse);
  EXPECT_EQ(mEffect->createView(ViewType::kEditor), nullptr);
  // The component and the controller interface both declare setState and getState, so the casts
  // make the calls arrive the way a host makes them.
  EXPECT_EQ(static_cast<IComponent*>(mEffect)->setState(nullptr), kNotImplemented);
  EXPECT_EQ(static_cast<IEditController*>(mEffect)->getState(nullptr), kNotImplemented);
  ProcessData data{};
  // The base has no audio processing of its own, so a real effect has to override process.
  EXPECT_EQ(mEffect->process(data), kNotImplemented);
}

TEST_F(SingleComponentEffectTest, SetupProcessingIsStored)
{
  ProcessSetup setup{kRealtime, kSample32, 8192, 48000.0};
  ASSERT_EQ(mEffect->setupProcessing(setup), kResultOk);
  // The values stay readable after the call has returned.
  EXPECT_EQ(mEffect->processSetup().maxSamplesPerBlock, 8192);
  EXPECT_EQ(mEffect->processSetup().sampleRate, 48000.0);
}

TEST_F(SingleComponentEffectTest, HostContextIsHeldFromInitializeToTerminate)
{
  // The test keeps the first reference for itself. The effect adds a second in initialize and must
  // give it back in terminate.
  auto* context = new CountingHandler;
  ASSERT_EQ(mEffect->initialize(context), kResultOk);
  EXPECT_EQ(context->refCount(), 2u);
  EXPECT_EQ(mEffect->getHostContext(), static_cast<FUnknown*>(context));
  // The refused call must not take a reference, since terminate gives back only one and the count
  // would stay at 2.
  EXPECT_EQ(mEffect->initialize(context), kResultFalse) << "initialised twice";
  EXPECT_EQ(context->refCount(), 2u);
  ASSERT_EQ(mEffect->terminate(), kResultOk);
  EXPECT_EQ(context->refCount(), 1u);
  EXPECT_EQ(mEffect->getHostContext(), nullptr);
  // Reusable after terminate, as validators check.
  ASSERT_EQ(mEffect->initialize(context), kResultOk);
  ASSERT_EQ(mEffect->terminate(), kResultOk);
  // After two full rounds only the test's own reference is left, so this one deletes the context.
  EXPECT_EQ(context->release(), 0u);
}

TEST_F(SingleComponentEffectTest, InitializeWithoutContextStillCountsAsInitialised)
{
  ASSERT_EQ(mEffect->initialize(nullptr), kResultOk);
  // Refused although no context is held, so a null context can't be what marks the effect as
  // uninitialised.
  EXPECT_EQ(mEffect->initialize(nullptr), kResultFalse);
  ASSERT_EQ(mEffect->terminate(), kResultOk);
  EXPECT_EQ(mEffect->initialize(nullptr), kResultOk);
  ASSERT_EQ(mEffect->terminate(), kResultOk);
}

TEST_F(SingleComponentEffectTest, ComponentHandlerIsHeldWithItsSecondInterface)
{
  auto* plain = new CountingHandler;
  auto* extended = new CountingHandler2;

  ASSERT_EQ(mEffect->setComponentHandler(extended), kResultTrue);
  EXPECT_EQ(mEffect->getComponentHandler(), static_cast<IComponentHandler*>(extended));
  EXPECT_EQ(mEffect->getComponentHandler2(), static_cast<IComponentHandler2*>(extended));
  EXPECT_EQ(mEffect->getComponentHandler3(), nullptr);
  // The test's own reference, one for IComponentHandler and one for IComponentHandler2 make 3. The
  // third interface isn't answered, so nothing is kept for it.
  EXPECT_EQ(extended->refCount(), 3u) << "one reference per kept interface";

  // Replacing the handler gives back both references, 3 to 1. The second interface has to be
  // dropped too, or the effect would go on calling the old handler through it.
  ASSERT_EQ(mEffect->setComponentHandler(plain), kResultTrue);
  EXPECT_EQ(extended->refCount(), 1u);
  EXPECT_EQ(plain->refCount(), 2u);
  EXPECT_EQ(mEffect->getComponentHandler2(), nullptr);

  ASSERT_EQ(mEffect->setComponentHandler(nullptr), kResultTrue);
  EXPECT_EQ(plain->refCount(), 1u);
  EXPECT_EQ(mEffect->getComponentHandler(), nullptr);

  // Still held at destruction: the effect gives it back.
  ASSERT_EQ(mEffect->setComponentHandler(extended), kResultTrue);
  // Balanced by the release further down, so the one in TearDown is still the last.
  mEffect->addRef();
  auto* second = new Effect;
  ASSERT_EQ(second->setComponentHandler(plain), kResultTrue);
  // Destroyed while it still holds plain, without a call to terminate. The destructor must give
  // the reference back, or plain's release below would answer 1.
  EXPECT_EQ(second->release(), 0u);
  EXPECT_EQ(plain->release(), 0u);
  mEffect->release();
  // Drops the handler even though initialize was never called here: extended goes from 3 to 1, and
  // the test's release then deletes it.
  ASSERT_EQ(mEffect->terminate(), kResultOk);
  EXPECT_EQ(extended->release(), 0u);
}
} // namespace
