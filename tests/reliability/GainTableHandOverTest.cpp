// The gain table that "Slope" and "Softness" need is built outside the
// instance lock by the thread that changes them and only swapped in under
// it; the audio thread waiting for the lock gets it before that thread
// takes it again. Checked here: how many tables a restore builds, that the
// audio is the library chain's bit for bit whichever way a table arrives,
// that a table prepared for values changed meanwhile is never installed,
// and that every call from another thread lets a waiting process call in.
#include "tests/reliability/ActiveCompressorTest.h"
#include "tests/reliability/CompressorModel.h"
#include "tests/support/OfflineChain.h"

#include "tests/host/Vst3TestHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace Vst3TestHost;

constexpr double kRate = 48000.0;
constexpr int kFrames = 256;
constexpr int kSlope = 3;
constexpr int kSoftness = 4;

double Signal(long long i)
{
  return 0.9 * std::sin(0.013 * static_cast<double>(i)) * ((i / 300) % 2 ? 1.0 : 0.03);
}

// The controller's setState with a stream of `values`, not bypassed.
tresult RestoreState(ExposedCompressor* plug, const double values[CompressorModel::kParameterCount])
{
  IPtr<MemoryStream> stream(new MemoryStream(CompressorModel::EncodeState(values, 0)));
  return static_cast<IEditController*>(plug)->setState(stream.get());
}

class GainTableHandOver : public ActiveCompressorTest
{
protected:
  void SetUp() override { StartCompressor(kRate, kFrames); }

  // One block through the plug-in (with `changes` in its process call) and
  // through the reference, which must give the same bits.
  void ProcessAndCompare(const std::string& step, const std::vector<std::pair<ParamID, double>>& changes = {})
  {
    ProcessBuffers buffers(kSample64, 1, 1, kFrames);
    std::vector<double> in(kFrames), expected(kFrames);
    for (int i = 0; i < kFrames; ++i)
      in[static_cast<size_t>(i)] = Signal(position + i);
    buffers.FillInputs([&](int, int i) { return in[static_cast<size_t>(i)]; });
    IPtr<ParameterChanges> queues(new ParameterChanges());
    for (const auto& change : changes)
    {
      queues->AddPoint(change.first, 0, change.second);
      if (change.first == CompressorModel::kPresetId)
        for (int i = 0; i < CompressorModel::kParameterCount; ++i)
          reference.SetValue(i, CompressorModel::kParameters[i].defaultValue);
      else
        reference.SetNormalized(static_cast<int>(change.first), change.second);
    }
    buffers.Data().inputParameterChanges = queues.get();
    ASSERT_EQ(plug->process(buffers.Data()), kResultOk) << step;
    reference.Process(in.data(), expected.data(), kFrames);
    position += kFrames;

    int differing = 0;
    for (int i = 0; i < kFrames; ++i)
      if (std::memcmp(&expected[static_cast<size_t>(i)], &buffers.Data().outputs[0].channelBuffers64[0][i],
                      sizeof(double)) != 0)
        ++differing;
    EXPECT_EQ(differing, 0) << "samples unlike the library chain's after: " << step;
    EXPECT_EQ(plug->Slope(), reference.Gain().get_slope()) << step;
    EXPECT_EQ(plug->Softness(), reference.Gain().get_softness()) << step;
  }

  void RestoreBoth(const double values[CompressorModel::kParameterCount])
  {
    ASSERT_EQ(RestoreState(plug, values), kResultOk);
    for (int i = 0; i < CompressorModel::kParameterCount; ++i)
      reference.SetValue(i, values[i]);
  }

  void EditBoth(int index, double normalized)
  {
    plug->BeginInformHostOfParamChange(index);
    plug->SetParameterFromGUI(index, normalized);
    plug->EndInformHostOfParamChange(index);
    reference.SetNormalized(index, normalized);
  }

  OfflineChain reference{kRate};
  long long position = 0;
};

TEST_F(GainTableHandOver, ARestoreBuildsOneTableAtMostAndNoneWhenSlopeAndSoftnessStay)
{
  struct Case
  {
    const char* name;
    double slope, softness;
    long long builds;
  };
  // From a state with slope 2 and softness -2 (the defaults).
  const Case cases[] = {
      {"slope and softness as they are", 2.0, -2.0, 0},
      {"both changed", 7.0, -1.0, 1},
      {"slope changed", 7.0, -2.0, 1},
      {"softness changed", 2.0, -3.5, 1},
  };
  const double base[CompressorModel::kParameterCount] = {10.0, 10.0, 0.0, 2.0, -2.0, 0.0};
  for (const Case& c : cases)
  {
    // Back to the base state: the table the last restore replaced, which
    // is kept, so no build either.
    long long before = plug->GainTableBuilds();
    RestoreBoth(base);
    EXPECT_EQ(plug->GainTableBuilds() - before, 0) << "back to the base state before " << c.name;
    ProcessAndCompare(std::string("the base state before ") + c.name);
    // Everything else changes, so the restore is not empty.
    const double values[CompressorModel::kParameterCount] = {3.0, 40.0, -25.0, c.slope, c.softness, 6.0};
    before = plug->GainTableBuilds();
    RestoreBoth(values);
    EXPECT_EQ(plug->GainTableBuilds() - before, c.builds) << c.name;
    ProcessAndCompare(c.name);
  }

  // A preset restored on the main thread: back to slope 2 and softness -2,
  // the table before the last restore.
  long long before = plug->GainTableBuilds();
  plug->RestorePresetAt(0);
  for (int i = 0; i < CompressorModel::kParameterCount; ++i)
    reference.SetValue(i, CompressorModel::kParameters[i].defaultValue);
  EXPECT_EQ(plug->GainTableBuilds() - before, 0);
  ProcessAndCompare("the preset");

  // Neither the current table nor the one before it: a build.
  const double other[CompressorModel::kParameterCount] = {3.0, 40.0, -25.0, 9.0, -1.5, 6.0};
  before = plug->GainTableBuilds();
  RestoreBoth(other);
  EXPECT_EQ(plug->GainTableBuilds() - before, 1);
  ProcessAndCompare("a third slope and softness");
}

TEST_F(GainTableHandOver, EveryWayATableArrivesGivesTheLibraryChainsAudio)
{
  ProcessAndCompare("initialisation");
  const double loud[CompressorModel::kParameterCount] = {1.0, 80.0, -30.0, 20.0, -0.5, 12.0};
  RestoreBoth(loud);
  ProcessAndCompare("a restore changing both");
  RestoreBoth(loud);
  ProcessAndCompare("the same restore again");
  EditBoth(kSlope, 0.25);
  ProcessAndCompare("an editor edit of the slope");
  EditBoth(kSoftness, 0.9);
  ProcessAndCompare("an editor edit of the softness");
  ProcessAndCompare("automation of the slope", {{kSlope, 0.6}});
  EditBoth(kSlope, 0.6);
  ProcessAndCompare("an editor edit to the slope the automation set");
  ProcessAndCompare("automation of both", {{kSlope, 0.1}, {kSoftness, 0.2}});
  ProcessAndCompare("a preset from the process call", {{CompressorModel::kPresetId, 0.0}});
  EditBoth(kSoftness, 0.1);
  ProcessAndCompare("an editor edit after the preset");
}

TEST_F(GainTableHandOver, ATablePreparedForValuesChangedMeanwhileIsNotInstalled)
{
  ProcessAndCompare("initialisation");
  // As an editor edit of the slope to 5 does: the table for slope 5 with
  // today's softness, built before the instance lock is taken...
  WDL_MutexLock preparation(&plug->PreparationLock);
  const double slope = 5.0;
  const long long before = plug->GainTableBuilds();
  plug->PrepareParameterChanges(kSlope, 1, &slope);
  EXPECT_EQ(plug->GainTableBuilds() - before, 1);
  // ... while automation changes the softness before the hand-over ...
  ProcessAndCompare("automation of the softness", {{kSoftness, 0.9}});
  // ... so the slope must meet the new softness, not the prepared table's.
  plug->GetParam(kSlope)->Set(slope);
  plug->ApplyParameterChange(kSlope);
  reference.SetValue(kSlope, slope);
  ProcessAndCompare("the hand-over of a stale table");
}

// The audio thread processes back to back; before each call from the
// driver, the test holds the lock until the audio thread waits for it, then
// releases it and makes the call: the audio thread must have processed a
// block by the time the call returns. The audio thread counts its blocks
// inside the lock, so the count is settled whenever another thread holds it.
struct Driver
{
  const char* name;
  std::function<void(ExposedCompressor*, int round)> call;
};

// Names the case in test listings and failure messages.
void PrintTo(const Driver& c, std::ostream* os)
{
  *os << c.name;
}

class GainTableHandOverFairness : public GainTableHandOver, public ::testing::WithParamInterface<Driver>
{
};

TEST_P(GainTableHandOverFairness, EveryCallLetsAWaitingProcessCallIn)
{
  std::atomic<bool> stop{false};
  long long processed = 0; // under the instance lock
  std::thread audio([&] {
    ProcessBuffers buffers(kSample64, 1, 1, 64);
    buffers.FillInputs([](int, int i) { return Signal(i); });
    while (!stop.load())
    {
      WDL_MutexLock lock(&plug->InstanceLock);
      plug->process(buffers.Data());
      processed = processed + 1;
    }
  });

  int overtaken = 0;
  constexpr int kRounds = 60;
  for (int round = 0; round < kRounds; ++round)
  {
    long long before = 0;
    {
      WDL_MutexLock lock(&plug->InstanceLock);
      while (!plug->InstanceLock.HasWaiters())
        std::this_thread::yield();
      before = processed;
    }
    GetParam().call(plug, round);
    WDL_MutexLock lock(&plug->InstanceLock);
    if (processed == before)
      ++overtaken;
  }
  stop = true;
  audio.join();
  EXPECT_EQ(overtaken, 0) << "calls after which the waiting process call had not run, of " << kRounds;
}

const double kStateA[CompressorModel::kParameterCount] = {10.0, 10.0, -10.0, 2.0, -2.0, 0.0};
const double kStateB[CompressorModel::kParameterCount] = {10.0, 10.0, -10.0, 3.0, -2.0, 0.0};

INSTANTIATE_TEST_SUITE_P(
    Calls, GainTableHandOverFairness,
    ::testing::Values(Driver{"SetStateUnchanged", [](ExposedCompressor* plug, int) { RestoreState(plug, kStateA); }},
                      Driver{"SetStateAlternatingSlope",
                             [](ExposedCompressor* plug, int round) {
                               RestoreState(plug, round % 2 ? kStateA : kStateB);
                             }},
                      Driver{"EditorDragOfSlope",
                             [](ExposedCompressor* plug, int round) {
                               plug->BeginInformHostOfParamChange(kSlope);
                               plug->SetParameterFromGUI(kSlope, 0.1 + 0.005 * round);
                               plug->EndInformHostOfParamChange(kSlope);
                             }},
                      Driver{"PresetOnTheMainThread", [](ExposedCompressor* plug, int) { plug->RestorePresetAt(0); }}),
    [](const ::testing::TestParamInfo<Driver>& info) { return std::string(info.param.name); });
} // namespace
