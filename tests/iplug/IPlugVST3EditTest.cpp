// The VST 3 wrapper seen from the plug-in side: edits reported to the
// host's component handler, context menus, and the editor controls that
// follow host automation.
#include "platform/iplug/IPlugVST3.h"

#include "tests/host/MemoryStream.h"
#include "tests/host/ParameterChanges.h"
#include "tests/host/RecordingComponentHandler.h"
#include "tests/iplug/RecordingPlug.h"

#include "platform/vst3/Guard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{
using namespace Steinberg;
using namespace Steinberg::Vst;
using Vst3TestHost::ParameterChanges;
using Vst3TestHost::RecordingComponentHandler;
using Kind = RecordingComponentHandler::Kind;

// Two parameters with different mappings: A is linear over 0 to 10, B runs from -1 to 1 with shape
// 2, so a mix-up of normalized and plain values shows. Instances are reference counted and end
// through release(), not delete.
class TwoParamPlug : public IPlugVST3
{
public:
  TwoParamPlug()
    : IPlugVST3(2, "1-1", 1, "Two", "", "Maker", 0x10000, 1, 2, 0, false, false, false, 0)
  {
    GetParam(0)->DefineDoubleParameter("A", "", "", 0, 0, 10, 0.1);
    GetParam(1)->DefineDoubleParameter("B", "", "", 0, -1, 1, 0.01);
    GetParam(1)->SetParameterShape(2.0);
    // Comes after the definitions because the preset takes the values the parameters have at this
    // moment.
    MakeDefaultPresetFromCurrent("-", 1);
  }
};

// A stream that notes whether any write came while `lock` was held.
class LockWatchingStream : public Vst3TestHost::MemoryStream
{
public:
  // Only borrows the lock, which must outlive the stream.
  explicit LockWatchingStream(const WDL_Mutex* lock)
    : mLock(lock)
  {
  }
  tresult PLUGIN_API write(void* buffer, int32 numBytes, int32* numBytesWritten) override
  {
    ++writes;
    // Once true it stays true, so a single write under the lock is enough to show, whatever later
    // writes do.
    writtenLocked = writtenLocked || mLock->IsHeldByCaller();
    return MemoryStream::write(buffer, numBytes, numBytesWritten);
  }
  int writes = 0;
  bool writtenLocked = false;

private:
  const WDL_Mutex* mLock;
};

// Global because the guard hook is a plain function that carries no context; SetUp empties it, as
// it outlives each test.
std::vector<std::string> gGuardFailures;

void RecordGuard(const char* condition, const char* /*file*/, int /*line*/)
{
  gGuardFailures.push_back(condition);
}

// A fresh plug-in (one reference) with guard failures recorded; released at
// the end.
struct IPlugVST3EditTest : ::testing::Test
{
  void SetUp() override
  {
    gGuardFailures.clear();
    // The hook goes in before the plug-in is created, so failures in its constructor and in
    // initialize are recorded too.
    previousHook = setGuardHook(RecordGuard);
    setGuardQuiet(true);
    plug = new TwoParamPlug();
    ASSERT_EQ(plug->initialize(nullptr), kResultOk);
  }
  void TearDown() override
  {
    plug->terminate();
    // A count of 0 shows that the test gave back every reference it took; one left over fails
    // here.
    EXPECT_EQ(static_cast<IComponent*>(plug)->release(), 0u);
    setGuardHook(previousHook);
    setGuardQuiet(false);
  }
  GuardHook previousHook = nullptr;
  // Lends the pointer without adding a reference, so callers must not release it.
  IEditController* controller() { return static_cast<IEditController*>(plug); }

  TwoParamPlug* plug = nullptr;
};
} // namespace

TEST_F(IPlugVST3EditTest, GuiEditReachesTheHostAsBeginPerformEnd)
{
  IPtr<RecordingComponentHandler> handler(new RecordingComponentHandler());
  ASSERT_EQ(controller()->setComponentHandler(handler.get()), kResultOk);
  // The begin and end calls must enclose the edit, since an edit outside a gesture trips a guard.
  // SetParameterFromGUI itself makes the perform call in between.
  plug->BeginInformHostOfParamChange(1);
  plug->SetParameterFromGUI(1, 0.25);
  plug->EndInformHostOfParamChange(1);

  const auto events = handler->Events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].kind, Kind::kBegin);
  EXPECT_EQ(events[1].kind, Kind::kPerform);
  EXPECT_EQ(events[1].value, 0.25);
  EXPECT_EQ(events[2].kind, Kind::kEnd);
  for (const auto& e : events)
    EXPECT_EQ(e.id, 1u);
  // The host gets the normalized 0.25, while the plug-in stores the plain value: shape 2 makes
  // 0.25 * 0.25 = 0.0625, and -1 + 2 * 0.0625 = -0.875.
  EXPECT_DOUBLE_EQ(plug->GetParam(1)->Value(), -1.0 + 2.0 * 0.0625);
  EXPECT_TRUE(gGuardFailures.empty());
}

TEST_F(IPlugVST3EditTest, UnpairedGesturesAreReportedAndStillPassedOn)
{
  IPtr<RecordingComponentHandler> handler(new RecordingComponentHandler());
  ASSERT_EQ(controller()->setComponentHandler(handler.get()), kResultOk);
  plug->SetParameterFromGUI(0, 0.5); // no begin
  plug->BeginInformHostOfParamChange(0);
  plug->BeginInformHostOfParamChange(0); // twice
  plug->EndInformHostOfParamChange(0);
  plug->EndInformHostOfParamChange(0); // no gesture left
  ASSERT_EQ(gGuardFailures.size(), 3u);
  // Matches part of the guard's condition text, so rewording a guard in the wrapper also means
  // changing these strings.
  EXPECT_NE(gGuardFailures[0].find("performEdit outside"), std::string::npos);
  EXPECT_NE(gGuardFailures[1].find("beginEdit inside"), std::string::npos);
  EXPECT_NE(gGuardFailures[2].find("endEdit outside"), std::string::npos);
  // Five calls give five events: a guard failure is only reported and does not hold the call back.
  EXPECT_EQ(handler->Events().size(), 5u);
}

TEST_F(IPlugVST3EditTest, EditsOfUnknownParametersAreNotPassedOn)
{
  IPtr<RecordingComponentHandler> handler(new RecordingComponentHandler());
  ASSERT_EQ(controller()->setComponentHandler(handler.get()), kResultOk);
  // The parameters are 0 and 1, so 2 is the first index past the end.
  plug->BeginInformHostOfParamChange(2);
  plug->InformHostOfParamChange(-1, 0.5);
  plug->EndInformHostOfParamChange(2);
  EXPECT_TRUE(handler->Events().empty());
}

TEST_F(IPlugVST3EditTest, WithoutAHandlerEditsStayLocal)
{
  plug->BeginInformHostOfParamChange(0);
  plug->SetParameterFromGUI(0, 0.5);
  plug->EndInformHostOfParamChange(0);
  EXPECT_EQ(plug->GetParam(0)->Value(), 5.0);
}

TEST_F(IPlugVST3EditTest, TerminateLetsGoOfTheHandler)
{
  IPtr<RecordingComponentHandler> handler(new RecordingComponentHandler());
  ASSERT_EQ(controller()->setComponentHandler(handler.get()), kResultOk);
  EXPECT_GT(handler->refCount(), 1u);
  ASSERT_EQ(plug->terminate(), kResultOk);
  // The one reference left is the test's own.
  EXPECT_EQ(handler->refCount(), 1u);
  plug->BeginInformHostOfParamChange(0);
  EXPECT_TRUE(handler->Events().empty());
  // TearDown terminates again, so the plug-in has to be initialized once more to keep the calls
  // paired.
  ASSERT_EQ(plug->initialize(nullptr), kResultOk);
}

TEST_F(IPlugVST3EditTest, ContextMenuNeedsTheHostsMenusAndAnOpenView)
{
  IPtr<RecordingComponentHandler> plain(new RecordingComponentHandler(false));
  ASSERT_EQ(controller()->setComponentHandler(plain.get()), kResultOk);
  EXPECT_FALSE(plug->PopupHostContextMenuForParam(0, 10, 20));
  EXPECT_TRUE(plain->Events().empty());

  // The host offers menus, but no view is open to ask from.
  IPtr<RecordingComponentHandler> menus(new RecordingComponentHandler(true));
  ASSERT_EQ(controller()->setComponentHandler(menus.get()), kResultOk);
  EXPECT_FALSE(plug->PopupHostContextMenuForParam(0, 10, 20));
  // Index 5 names no parameter and is refused as well.
  EXPECT_FALSE(plug->PopupHostContextMenuForParam(5, 10, 20));
}

TEST_F(IPlugVST3EditTest, AutomationMovesTheEditorControl)
{
  bool alive = false;
  auto* graphics = new RecordingGraphics(&alive, &plug->InstanceLock);
  plug->AttachEditorGraphics(graphics);
  // Drops the pushes made by attaching, so only those caused by the process call are counted.
  graphics->pushed.clear();

  IPtr<ParameterChanges> changes(new ParameterChanges());
  changes->AddPoint(1, 0, 0.3);
  changes->AddPoint(1, 4, 0.6);
  changes->AddPoint(0, 0, 2.0); // capped: the control shows the top
  // Zero frames and no buses: the call delivers parameter changes alone.
  ProcessData data{};
  data.symbolicSampleSize = kSample32;
  data.inputParameterChanges = changes.get();
  ASSERT_EQ(plug->process(data), kResultOk);

  // Three points give two pushes, one per parameter: for B only the last point, 0.6, reaches the
  // control. The order follows the queues the host sent, B before A, not the parameter index.
  ASSERT_EQ(graphics->pushed.size(), 2u);
  EXPECT_EQ(graphics->pushed[0].first, 1);
  EXPECT_DOUBLE_EQ(graphics->pushed[0].second, 0.6);
  EXPECT_EQ(graphics->pushed[1].first, 0);
  EXPECT_EQ(graphics->pushed[1].second, 1.0);
  EXPECT_FALSE(graphics->pushedUnlocked);
}

TEST_F(IPlugVST3EditTest, ControllerSettingMovesTheEditorControl)
{
  bool alive = false;
  auto* graphics = new RecordingGraphics(&alive);
  plug->AttachEditorGraphics(graphics);
  graphics->pushed.clear();

  ASSERT_EQ(controller()->setParamNormalized(1, 0.75), kResultOk);
  ASSERT_EQ(controller()->setParamNormalized(0, 3.0), kResultOk);          // clamped: the control shows the top
  // NaN is accepted with kResultOk and still pushes, so the control is put back to the 0.75 held
  // since the first call.
  ASSERT_EQ(controller()->setParamNormalized(1, std::nan("")), kResultOk); // keeps the value
  // Exact comparison works because 0.75 squared, 0.5625, and its square root are both free of
  // rounding.
  const std::vector<std::pair<int, double>> expected = {{1, 0.75}, {0, 1.0}, {1, 0.75}};
  EXPECT_EQ(graphics->pushed, expected);

  // Bypass, preset and unknown IDs have no control.
  graphics->pushed.clear();
  controller()->setParamNormalized(IPlugVST3::kBypassParamId, 1.0);
  controller()->setParamNormalized(IPlugVST3::kPresetParamId, 0.0);
  controller()->setParamNormalized(2, 0.5);
  EXPECT_TRUE(graphics->pushed.empty());
}

TEST_F(IPlugVST3EditTest, StateRestoreRefreshesTheEditorControls)
{
  bool alive = false;
  auto* graphics = new RecordingGraphics(&alive);
  plug->AttachEditorGraphics(graphics);
  graphics->pushed.clear();
  // The state is one double per parameter followed by an int32, 20 bytes in all.
  ByteChunk chunk;
  chunk.PutDouble(5.0);
  chunk.PutDouble(0.0);
  chunk.PutInt32(0);
  IPtr<Vst3TestHost::MemoryStream> stream(
      new Vst3TestHost::MemoryStream(std::vector<uint8_t>(chunk.Data(), chunk.Data() + chunk.Size())));
  ASSERT_EQ(controller()->setState(stream.get()), kResultOk);
  ASSERT_EQ(graphics->pushed.size(), 2u);
  // 5.0 lies halfway through A's range of 0 to 10.
  EXPECT_DOUBLE_EQ(graphics->pushed[0].second, 0.5);
}

// What a host does in an ordinary session, through every interface of the
// plug-in, with valid arguments only: no guard may fail.
TEST_F(IPlugVST3EditTest, AWellBehavedSessionCausesNoGuardFailure)
{
  IPtr<RecordingComponentHandler> handler(new RecordingComponentHandler(true));
  ASSERT_EQ(controller()->setComponentHandler(handler.get()), kResultOk);

  IComponent* component = static_cast<IComponent*>(plug);
  IAudioProcessor* processor = static_cast<IAudioProcessor*>(plug);
  IUnitInfo* units = static_cast<IUnitInfo*>(plug);
  for (const char* iid : {IComponent::iid, IAudioProcessor::iid, IEditController::iid, IUnitInfo::iid})
  {
    void* obj = nullptr;
    // A successful query adds a reference, so each one is released at once; otherwise the final
    // count in TearDown would not reach 0.
    ASSERT_EQ(component->queryInterface(iid, &obj), kResultOk);
    static_cast<FUnknown*>(obj)->release();
  }

  BusInfo bus{};
  SpeakerArrangement arrangement = 0;
  ASSERT_EQ(component->getBusInfo(kAudio, kInput, 0, bus), kResultOk);
  ASSERT_EQ(component->getBusInfo(kAudio, kOutput, 0, bus), kResultOk);
  ASSERT_EQ(processor->getBusArrangement(kInput, 0, arrangement), kResultTrue);
  // The arrangement just read from the input also serves the output, which fits because both buses
  // are mono.
  ASSERT_EQ(processor->setBusArrangements(&arrangement, 1, &arrangement, 1), kResultTrue);
  // The order matters to VST 3: set up while inactive, then activate, then start processing. The
  // end of the test undoes the last two in reverse.
  ProcessSetup setup{kRealtime, kSample32, 256, 48000.0};
  ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
  ASSERT_EQ(component->setActive(true), kResultOk);
  ASSERT_EQ(processor->setProcessing(true), kResultOk);

  // Every parameter the list shows, with its texts and conversions.
  for (int32 i = 0; i < controller()->getParameterCount(); ++i)
  {
    ParameterInfo info{};
    ASSERT_EQ(controller()->getParameterInfo(i, info), kResultOk);
    String128 text{};
    // The text made here goes into the reverse conversion below. The results are not checked,
    // because this test only asks whether a guard fails.
    controller()->getParamStringByValue(info.id, info.defaultNormalizedValue, text);
    ParamValue normalized = 0.0;
    controller()->getParamValueByString(info.id, text, normalized);
    controller()->normalizedParamToPlain(info.id, 0.5);
    controller()->setParamNormalized(info.id, controller()->getParamNormalized(info.id));
  }

  UnitInfo unit{};
  ProgramListInfo list{};
  String128 name{};
  UnitID unitId = 0;
  ASSERT_EQ(units->getUnitInfo(0, unit), kResultOk);
  ASSERT_EQ(units->getProgramListInfo(0, list), kResultOk);
  // Uses the list ID the plug-in has just reported rather than a fixed number.
  ASSERT_EQ(units->getProgramName(list.id, 0, name), kResultOk);
  ASSERT_EQ(units->getUnitByBus(kAudio, kInput, 0, 0, unitId), kResultOk);

  IPtr<ParameterChanges> changes(new ParameterChanges());
  changes->AddPoint(0, 0, 0.25);
  changes->AddPoint(IPlugVST3::kBypassParamId, 0, 0.0);
  std::vector<float> in(64, 0.5f), out(64, 0.0f);
  float* inputs[] = {in.data()};
  float* outputs[] = {out.data()};
  AudioBusBuffers inBus{};
  inBus.numChannels = 1;
  inBus.channelBuffers32 = inputs;
  AudioBusBuffers outBus{};
  outBus.numChannels = 1;
  outBus.channelBuffers32 = outputs;
  ProcessData data{};
  data.symbolicSampleSize = kSample32;
  // Stays within the 256 frames announced in the set-up, as an ordinary host does.
  data.numSamples = 64;
  data.numInputs = 1;
  data.inputs = &inBus;
  data.numOutputs = 1;
  data.outputs = &outBus;
  data.inputParameterChanges = changes.get();
  ASSERT_EQ(processor->process(data), kResultOk);

  IPtr<Vst3TestHost::MemoryStream> stream(new Vst3TestHost::MemoryStream());
  ASSERT_EQ(controller()->getState(stream.get()), kResultOk);
  // getState leaves the position at the end of what it wrote; without the rewind setState would
  // find nothing to read.
  stream->Rewind();
  ASSERT_EQ(controller()->setState(stream.get()), kResultOk);
  EXPECT_EQ(controller()->createView(ViewType::kEditor), nullptr) << "the plug-in has no editor";

  ASSERT_EQ(processor->setProcessing(false), kResultOk);
  ASSERT_EQ(component->setActive(false), kResultOk);
  ASSERT_EQ(controller()->setComponentHandler(nullptr), kResultOk);
  // front() is evaluated only when the check fails, so it is never called on an empty list.
  EXPECT_TRUE(gGuardFailures.empty()) << gGuardFailures.front();
}

// The host's stream may be slow (a file, a network drive): getState writes
// to it without the instance lock that the audio thread waits for.
TEST_F(IPlugVST3EditTest, GetStateWritesToTheStreamOutsideTheInstanceLock)
{
  plug->GetParam(0)->Set(2.5);
  IPtr<LockWatchingStream> stream(new LockWatchingStream(&plug->InstanceLock));
  ASSERT_EQ(controller()->getState(stream.get()), kResultOk);
  // Also gives the next check its meaning: with no write at all, `writtenLocked` would stay false
  // as well.
  EXPECT_EQ(stream->writes, 2);
  EXPECT_FALSE(stream->writtenLocked);
  double first = 0.0;
  // Two doubles and the int32 after them: 2 * 8 + 4 = 20 bytes, with parameter 0 in the first
  // eight.
  ASSERT_EQ(stream->Bytes().size(), 2 * 8 + 4u);
  std::memcpy(&first, stream->Bytes().data(), sizeof first);
  EXPECT_EQ(first, 2.5);
}
