// A host session in the usual call order, and the set-up a host may get
// wrong.
#include "tests/testplug/HostFixture.h"

#include <cmath>
#include <limits>

namespace TestPlugHost
{
namespace
{
using LifecycleTest = PlugFixture;

// Looks only at bus 0 of the given direction. `info` starts zeroed, so a call that fails without
// writing gives an empty name instead of stray memory.
std::string BusName(IComponent* component, BusDirection dir)
{
  BusInfo info{};
  EXPECT_EQ(component->getBusInfo(kAudio, dir, 0, info), kResultOk);
  return Narrow(info.name);
}
} // namespace

TEST_F(LifecycleTest, FullSessionInTheHostsOrder)
{
  // Buses.
  ASSERT_EQ(component()->getBusCount(kAudio, kInput), 1);
  // A wrong count ends the test here, because the rest of the session relies on bus 0 existing in
  // both directions.
  ASSERT_EQ(component()->getBusCount(kAudio, kOutput), 1);
  EXPECT_EQ(component()->getBusCount(kEvent, kInput), 0);
  EXPECT_EQ(component()->activateBus(kAudio, kInput, 0, true), kResultOk);
  EXPECT_EQ(component()->activateBus(kAudio, kOutput, 0, true), kResultOk);

  // Arrangements, sample sizes, latency and tail.
  SpeakerArrangement mono = SpeakerArr::kMono;
  SpeakerArrangement monoOut = SpeakerArr::kMono;
  // Both arrangements are passed as arrays of one entry, which is why the addresses of single
  // variables are enough.
  EXPECT_EQ(processor()->setBusArrangements(&mono, 1, &monoOut, 1), kResultTrue);
  SpeakerArrangement arr = 0;
  EXPECT_EQ(processor()->getBusArrangement(kInput, 0, arr), kResultTrue);
  EXPECT_EQ(arr, SpeakerArr::kMono);
  EXPECT_EQ(processor()->canProcessSampleSize(kSample32), kResultTrue);
  EXPECT_EQ(processor()->canProcessSampleSize(kSample64), kResultTrue);
  EXPECT_EQ(processor()->getLatencySamples(), 0u);
  EXPECT_EQ(processor()->getTailSamples(), 0u);

  // Set-up, activation, processing.
  Start(44100.0, 64, kSample32);
  // The parameters are still at their defaults, 0 dB and no offset, so the input must come out bit
  // for bit. Index 63 is the last sample of a block that fills the announced maximum of 64.
  EXPECT_EQ(Run(0.25, 64)[63], 0.25);
  EXPECT_EQ(Run(-0.5, 32)[0], -0.5);

  // State save and restore around the session.
  const std::vector<uint8_t> saved = SaveState();
  // Normalised 0 is -40 dB, away from the default. Without this change the comparison below would
  // hold even if the restore did nothing.
  ASSERT_EQ(controller()->setParamNormalized(TestPlugIdentity::kGain, 0.0), kResultOk);
  EXPECT_EQ(LoadState(saved), kResultOk);
  EXPECT_EQ(SaveState(), saved);

  // The session is unwound from the inside out: processing stops before the component is
  // deactivated, and it is inactive before it is terminated.
  EXPECT_EQ(processor()->setProcessing(false), kResultOk);
  EXPECT_EQ(component()->setActive(false), kResultOk);
  EXPECT_EQ(plug->Terminate(), kResultOk);
}

TEST_F(LifecycleTest, BusesAreMonoMainAndActive)
{
  const struct
  {
    BusDirection dir;
    const char* name;
  } buses[] = {{kInput, "Main Input"}, {kOutput, "Output"}};
  for (const auto& bus : buses)
  {
    BusInfo info;
    // The filler makes a field the plug-in forgets to set show up as a wrong value instead of a
    // plausible zero.
    std::memset(&info, 0xEE, sizeof info);
    ASSERT_EQ(component()->getBusInfo(kAudio, bus.dir, 0, info), kResultOk);
    EXPECT_EQ(info.mediaType, kAudio);
    EXPECT_EQ(info.direction, bus.dir);
    EXPECT_EQ(info.channelCount, 1);
    EXPECT_EQ(Narrow(info.name), bus.name);
    EXPECT_EQ(info.busType, kMain);
    EXPECT_EQ(info.flags, static_cast<uint32>(BusInfo::kDefaultActive));
    // Index 1 is one past the only bus, the nearest index that has to be refused.
    EXPECT_NE(component()->getBusInfo(kAudio, bus.dir, 1, info), kResultOk);
  }
}

TEST_F(LifecycleTest, TerminateAndInitializeAgainKeepsOneSetOfBuses)
{
  // If termination left the old buses in place, the second initialisation would add to them and
  // the counts below would be 2.
  EXPECT_EQ(plug->Terminate(), kResultOk);
  EXPECT_EQ(plug->Initialize(), kResultOk);
  EXPECT_EQ(component()->getBusCount(kAudio, kInput), 1);
  EXPECT_EQ(component()->getBusCount(kAudio, kOutput), 1);
  EXPECT_EQ(BusName(component(), kInput), "Main Input");
  Start();
  EXPECT_EQ(Run(0.5)[0], 0.5);
}

// One request for bus arrangements. The lengths of the two lists are the bus counts handed to the
// plug-in, so an empty list means no bus in that direction.
struct ArrangementCase
{
  const char* name;
  std::vector<SpeakerArrangement> inputs, outputs;
};

// Names the case in test listings and failure messages.
void PrintTo(const ArrangementCase& c, std::ostream* os)
{
  *os << c.name;
}

class ArrangementTest : public PlugFixture, public ::testing::WithParamInterface<ArrangementCase>
{
};

TEST_P(ArrangementTest, AnythingButMonoToMonoIsRefused)
{
  // Copied because the call takes pointers to non-const arrangements, while the test parameter is
  // const.
  std::vector<SpeakerArrangement> in = GetParam().inputs, out = GetParam().outputs;
  // An empty list goes in as a null pointer with a count of 0, so the plug-in has to look at the
  // count before it reads an entry.
  EXPECT_EQ(processor()->setBusArrangements(in.empty() ? nullptr : in.data(), static_cast<int32>(in.size()),
                                            out.empty() ? nullptr : out.data(), static_cast<int32>(out.size())),
            kResultFalse);
  // The buses stay mono and processing goes on.
  SpeakerArrangement arr = 0;
  EXPECT_EQ(processor()->getBusArrangement(kOutput, 0, arr), kResultTrue);
  EXPECT_EQ(arr, SpeakerArr::kMono);
  Start();
  EXPECT_EQ(Run(0.5)[0], 0.5);
}

// The value 4 has one bit set, so it also describes a single speaker. Refusing it shows that the
// arrangement itself is compared, not just the number of channels. The names become part of the
// test names, so they must be unique and contain no spaces.
INSTANTIATE_TEST_SUITE_P(
    Arrangements, ArrangementTest,
    ::testing::Values(ArrangementCase{"StereoToStereo", {SpeakerArr::kStereo}, {SpeakerArr::kStereo}},
                      ArrangementCase{"MonoToStereo", {SpeakerArr::kMono}, {SpeakerArr::kStereo}},
                      ArrangementCase{"CentreNotMono", {SpeakerArr::kMono}, {4}},
                      ArrangementCase{"TwoInputBuses", {SpeakerArr::kMono, SpeakerArr::kMono}, {SpeakerArr::kMono}},
                      ArrangementCase{"NoOutput", {SpeakerArr::kMono}, {}}, ArrangementCase{"Nothing", {}, {}}),
    [](const ::testing::TestParamInfo<ArrangementCase>& info) { return info.param.name; });

TEST_F(LifecycleTest, UnknownBusArrangementIsAnError)
{
  SpeakerArrangement arr = 0;
  // Bus 1 is one past the last input bus; on the next line the direction 7 is neither input nor
  // output.
  EXPECT_NE(processor()->getBusArrangement(kInput, 1, arr), kResultTrue);
  EXPECT_NE(processor()->getBusArrangement(7, 0, arr), kResultTrue);
  // 32-bit and 64-bit samples are the values 0 and 1, so 2 is the first size that is unknown.
  EXPECT_EQ(processor()->canProcessSampleSize(2), kResultFalse);
}

class UnusableRateTest : public PlugFixture, public ::testing::WithParamInterface<double>
{
};

TEST_P(UnusableRateTest, IsRefusedAndChangesNothing)
{
  Start(48000.0, 64);
  // The flag is raised first so that there is something to lose: an accepted set-up clears it, as
  // SetupClearsTheBypassFlag shows.
  ASSERT_EQ(Automate(kBypassId, 1.0), kResultOk);
  // A host may change the set-up only while the component is inactive, so the refusal below is due
  // to the rate alone.
  ASSERT_EQ(component()->setActive(false), kResultOk);

  EXPECT_EQ(plug->Setup(GetParam(), 64, kSample32), kInvalidArgument);

  // The bypass flag was not cleared, and the instance still runs at its
  // previous rate once reactivated.
  ASSERT_EQ(component()->setActive(true), kResultOk);
  EXPECT_EQ(controller()->getParamNormalized(kBypassId), 1.0);
  // Bypass has to end before the audio check, since a bypassed instance copies its input and would
  // hide the offset.
  ASSERT_EQ(Automate(kBypassId, 0.0), kResultOk);
  // Normalised 0.75 is an offset of 0.75 * 2 - 1 = 0.5, which is what silence must turn into
  // below.
  ASSERT_EQ(Automate(TestPlugIdentity::kOffset, 0.75), kResultOk);
  EXPECT_EQ(Run(0.0, 8)[7], 0.5);
}

// 1.999 lies just under 2.0, which the next test expects to be accepted, and 2147483648 is one
// more than a 32-bit signed integer holds. NaN needs a check of its own kind, because every
// ordering comparison with it is false.
INSTANTIATE_TEST_SUITE_P(Rates, UnusableRateTest,
                         ::testing::Values(0.0, -44100.0, 1.0, 1.999, 2147483648.0, 1e300,
                                           std::numeric_limits<double>::quiet_NaN(),
                                           std::numeric_limits<double>::infinity(),
                                           -std::numeric_limits<double>::infinity()));

TEST_F(LifecycleTest, SetupClearsTheBypassFlag)
{
  Start(48000.0, 64);
  ASSERT_EQ(Automate(kBypassId, 1.0), kResultOk);
  EXPECT_EQ(controller()->getParamNormalized(kBypassId), 1.0);
  ASSERT_EQ(component()->setActive(false), kResultOk);
  // The lowest rate used here that is accepted, so this also pins the lower limit from the inside.
  ASSERT_EQ(plug->Setup(2.0, 64, kSample32), kResultOk);
  EXPECT_EQ(controller()->getParamNormalized(kBypassId), 0.0);
}

TEST_F(LifecycleTest, UnknownSampleSizeInSetupIsRefused)
{
  EXPECT_EQ(plug->Setup(48000.0, 64, 7), kInvalidArgument);
}

TEST_F(LifecycleTest, ComponentStateIsNotImplemented)
{
  IPtr<MemoryStream> stream(new MemoryStream());
  EXPECT_EQ(component()->getState(stream.get()), kNotImplemented);
  // Nothing may be written despite the error, because a host can put the component state and the
  // controller state into the same stream.
  EXPECT_TRUE(stream->Bytes().empty());
  IPtr<MemoryStream> in(new MemoryStream(StateBytes({1, 2, 3}, 1)));
  EXPECT_EQ(component()->setState(in.get()), kNotImplemented);
  EXPECT_TRUE(in->Reads().empty());
  // The controller's state is the one that holds the values.
  EXPECT_EQ(SaveState().size(), 3u * 8 + 4);
}

TEST_F(LifecycleTest, SingleComponentHasNoControllerClass)
{
  TUID cid;
  // The failure tells the host that there is no separate controller class to create, so it asks
  // the component itself for the edit controller.
  EXPECT_NE(component()->getControllerClassId(cid), kResultOk);
}

TEST_F(LifecycleTest, UnitsHoldTheRootAndThePresetList)
{
  IUnitInfo* units = plug->Units();
  ASSERT_TRUE(units);
  ASSERT_EQ(units->getUnitCount(), 1);
  UnitInfo unit;
  ASSERT_EQ(units->getUnitInfo(0, unit), kResultOk);
  EXPECT_EQ(unit.id, kRootUnitId);
  EXPECT_EQ(unit.parentUnitId, kNoParentUnitId);
  EXPECT_FALSE(Narrow(unit.name).empty());
  ASSERT_EQ(units->getProgramListCount(), 1);
  ProgramListInfo list;
  ASSERT_EQ(units->getProgramListInfo(0, list), kResultOk);
  // The unit refers to its program list by ID. If the two differ, a host cannot find the presets
  // that belong to the root unit.
  EXPECT_EQ(list.id, unit.programListId);
  EXPECT_EQ(list.programCount, TestPlugIdentity::kNumPresets);
  String128 name;
  ASSERT_EQ(units->getProgramName(list.id, 0, name), kResultOk);
  EXPECT_EQ(Narrow(name), "Unity");
  // The list ends after one program, so index 1 is already outside it.
  EXPECT_NE(units->getProgramName(list.id, 1, name), kResultOk);
  EXPECT_NE(units->getUnitInfo(1, unit), kResultOk);
  // Starts at a value that is no expected answer, so the check below passes only if the call
  // really writes the unit.
  UnitID busUnit = -5;
  EXPECT_EQ(units->getUnitByBus(kAudio, kOutput, 0, 0, busUnit), kResultOk);
  EXPECT_EQ(busUnit, kRootUnitId);
}

TEST_F(LifecycleTest, EditorIsOnlyOfferedAsEditor)
{
  // A null name has to be answered with no view, so it must be caught before the name is compared.
  EXPECT_EQ(controller()->createView(nullptr), nullptr);
  EXPECT_EQ(controller()->createView("other"), nullptr);
  // The test plug-in has no editor graphics.
  EXPECT_EQ(controller()->createView("editor"), nullptr);
}
} // namespace TestPlugHost
