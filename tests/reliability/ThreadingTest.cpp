// Four threads on one compressor, as a host and its editor drive it: the
// audio thread processes blocks (with the changes the host's controller
// made, sent through the process call), the editor makes edits, the host's
// controller sets normalised values, and the host saves and restores the
// state. Built with VESK_TSAN (tools/tsan.sh) the thread sanitizer watches
// every access; in every build the run must end without a deadlock and with
// the filters set as the last applied values imply.
#include "tests/reliability/ActiveCompressorTest.h"
#include "tests/reliability/CompressorModel.h"
#include "tests/support/OfflineChain.h"

#include "tests/host/Vst3TestHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace Vst3TestHost;

constexpr double kRate = 48000.0;
constexpr int kMaxFrames = 512;
// A run that takes longer than this is taken for a deadlock.
constexpr auto kDeadline = std::chrono::minutes(4);

// Values the host's controller set, waiting to reach the processor through
// the next process call, as a host forwards them.
class PendingChanges
{
public:
  void Push(ParamID id, double value)
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mChanges.emplace_back(id, value);
  }

  std::vector<std::pair<ParamID, double>> Take()
  {
    std::vector<std::pair<ParamID, double>> taken;
    std::lock_guard<std::mutex> lock(mMutex);
    taken.swap(mChanges);
    return taken;
  }

private:
  std::mutex mMutex;
  std::vector<std::pair<ParamID, double>> mChanges;
};

class ThreadedCompressor : public ActiveCompressorTest
{
protected:
  void SetUp() override { StartCompressor(kRate, kMaxFrames); }

  // The object's edit-controller face (getState and setState exist on the component too).
  IEditController* Controller() { return static_cast<IEditController*>(plug); }

  std::vector<uint8_t> SaveState()
  {
    IPtr<MemoryStream> stream(new MemoryStream());
    EXPECT_EQ(Controller()->getState(stream.get()), kResultOk);
    return stream->Bytes();
  }

  tresult RestoreState(const std::vector<uint8_t>& bytes)
  {
    IPtr<MemoryStream> stream(new MemoryStream(bytes));
    return Controller()->setState(stream.get());
  }

  // One 64-bit block of `frames` samples carrying `changes` (frames may be 0).
  tresult Process(ProcessBuffers& buffers, int frames, const std::vector<std::pair<ParamID, double>>& changes)
  {
    IPtr<ParameterChanges> queues(new ParameterChanges());
    for (const auto& change : changes)
      queues->AddPoint(change.first, 0, change.second);
    buffers.SetNumSamples(frames);
    buffers.Data().inputParameterChanges = queues.get();
    const tresult result = plug->process(buffers.Data());
    buffers.Data().inputParameterChanges = nullptr;
    return result;
  }

  // Runs the four threads once: the editor and the controller make `rounds`
  // changes each, the state thread half as many restores (so the last word
  // is often an edit), the audio thread processes blocks until all are done.
  void RunThreads(int rounds, unsigned seed)
  {
    PendingChanges pending;
    std::atomic<int> running{3};
    std::atomic<int> processFailures{0};
    std::atomic<int> nonFiniteBlocks{0};
    std::atomic<int> restoreFailures{0};
    std::atomic<long long> blocks{0};

    std::thread audio([&] {
      ProcessBuffers buffers(kSample64, 1, 1, kMaxFrames);
      buffers.FillInputs([](int, int i) { return 0.8 * std::sin(0.02 * i) * (i % 200 < 100 ? 1.0 : 0.05); });
      std::mt19937 random(seed);
      std::uniform_int_distribution<int> length(1, kMaxFrames);
      while (running.load() > 0 || blocks.load() < rounds)
      {
        const int frames = length(random);
        if (Process(buffers, frames, pending.Take()) != kResultOk)
          ++processFailures;
        for (int i = 0; i < frames; ++i)
          if (!std::isfinite(buffers.Output(0, i)))
          {
            ++nonFiniteBlocks;
            break;
          }
        ++blocks;
      }
    });

    std::thread editor([&] {
      std::mt19937 random(seed + 1);
      std::uniform_int_distribution<int> index(0, CompressorModel::kParameterCount - 1);
      std::uniform_real_distribution<double> value(0.0, 1.0);
      for (int r = 0; r < rounds; ++r)
      {
        const int i = index(random);
        plug->BeginInformHostOfParamChange(i);
        plug->SetParameterFromGUI(i, value(random));
        plug->EndInformHostOfParamChange(i);
      }
      --running;
    });

    std::thread controller([&] {
      std::mt19937 random(seed + 2);
      std::uniform_int_distribution<int> index(0, CompressorModel::kParameterCount - 1);
      std::uniform_real_distribution<double> value(0.0, 1.0);
      for (int r = 0; r < rounds; ++r)
      {
        const ParamID id = static_cast<ParamID>(index(random));
        const double n = value(random);
        Controller()->setParamNormalized(id, n);
        pending.Push(id, n);
        Controller()->getParamNormalized(static_cast<ParamID>(index(random)));
      }
      --running;
    });

    std::thread state([&] {
      std::mt19937 random(seed + 3);
      std::uniform_real_distribution<double> wide(-200.0, 200.0);
      for (int r = 0; r < rounds / 2; ++r)
      {
        std::vector<uint8_t> bytes;
        if (r % 3 == 0)
        {
          // A project file's values, in range or not; never bypassed, so the
          // audio keeps running through the filters.
          double values[CompressorModel::kParameterCount];
          for (double& v : values)
            v = wide(random);
          bytes = CompressorModel::EncodeState(values, 0);
        }
        else
        {
          IPtr<MemoryStream> stream(new MemoryStream());
          if (Controller()->getState(stream.get()) != kResultOk)
            ++restoreFailures;
          bytes = stream->Bytes();
        }
        if (RestoreState(bytes) != kResultOk)
          ++restoreFailures;
      }
      --running;
    });

    // No thread may wait on another for good.
    const auto start = std::chrono::steady_clock::now();
    while (running.load() > 0 || blocks.load() < rounds)
    {
      if (std::chrono::steady_clock::now() - start > kDeadline)
      {
        std::fprintf(stderr, "deadlock: %d threads still running after the deadline, %lld blocks\n", running.load(),
                     blocks.load());
        std::fflush(stderr);
        std::_Exit(3);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    audio.join();
    editor.join();
    controller.join();
    state.join();

    EXPECT_EQ(processFailures.load(), 0);
    EXPECT_EQ(nonFiniteBlocks.load(), 0);
    EXPECT_EQ(restoreFailures.load(), 0);

    // The changes still on their way reach the processor, as the next block
    // would bring them; the bypass stays off.
    ProcessBuffers buffers(kSample64, 1, 1, kMaxFrames);
    std::vector<std::pair<ParamID, double>> last = pending.Take();
    last.emplace_back(CompressorModel::kBypassId, 0.0);
    ASSERT_EQ(Process(buffers, 0, last), kResultOk);
  }

  // The filters hold what the stored values imply, computed here from the
  // library filters on their own: the settings themselves, and the audio.
  void ExpectSettingsFollowTheValues()
  {
    CompressorModel::State final;
    ASSERT_TRUE(CompressorModel::DecodeState(SaveState(), &final));
    EXPECT_EQ(final.bypass, 0);
    OfflineChain reference(kRate);
    for (int i = 0; i < CompressorModel::kParameterCount; ++i)
    {
      const CompressorModel::Parameter& p = CompressorModel::kParameters[i];
      ASSERT_GE(final.values[i], p.minValue) << p.name;
      ASSERT_LE(final.values[i], p.maxValue) << p.name;
      reference.SetValue(i, final.values[i]);
    }
    EXPECT_EQ(plug->PowerMemory(), reference.Power().get_memory());
    EXPECT_EQ(plug->SmootherRelease(), reference.Smoother().get_release()) << "Attack " << final.values[0];
    EXPECT_EQ(plug->SmootherAttack(), reference.Smoother().get_attack()) << "Release " << final.values[1];
    EXPECT_EQ(plug->Threshold(), reference.Gain().get_threshold()) << "Threshold " << final.values[2];
    EXPECT_EQ(plug->Slope(), reference.Gain().get_slope()) << "Slope " << final.values[3];
    EXPECT_EQ(plug->Softness(), reference.Gain().get_softness()) << "Softness " << final.values[4];

    // After a long silence both smoothers rest at the gain of silence; then
    // a probe must come out alike (this covers the volume, which has no
    // getter, and the gain table).
    ProcessBuffers buffers(kSample64, 1, 1, kMaxFrames);
    std::vector<double> in(kMaxFrames, 0.0);
    std::vector<double> expected(kMaxFrames);
    for (int b = 0; b < (1 << 18) / kMaxFrames; ++b)
    {
      ASSERT_EQ(Process(buffers, kMaxFrames, {}), kResultOk);
      reference.Process(in.data(), expected.data(), kMaxFrames);
    }
    double worst = 0.0;
    for (int b = 0; b < 100; ++b)
    {
      for (int i = 0; i < kMaxFrames; ++i)
      {
        const int t = b * kMaxFrames + i;
        in[static_cast<size_t>(i)] = std::sin(0.013 * t) * std::pow(10.0, -2.0 * ((t / 2400) % 3));
        buffers.SetInput(0, i, in[static_cast<size_t>(i)]);
      }
      ASSERT_EQ(Process(buffers, kMaxFrames, {}), kResultOk);
      reference.Process(in.data(), expected.data(), kMaxFrames);
      for (int i = 0; i < kMaxFrames; ++i)
      {
        const double e = expected[static_cast<size_t>(i)];
        worst = std::max(worst, std::fabs(buffers.Output(0, i) - e) / std::max(1e-3, std::fabs(e)));
      }
    }
    EXPECT_LE(worst, 1e-9) << "largest relative difference between the plug-in and the library chain";
  }
};

// A host that activates on one thread while it sets processing up on
// another: setupProcessing swaps the audio buffers that setActive looks at.
TEST_F(ThreadedCompressor, SetActiveAndSetupProcessingOnTwoThreads)
{
  ASSERT_EQ(plug->setProcessing(false), kResultOk);
  constexpr int kRounds = 2000;
  std::atomic<int> failures{0};
  std::thread activator([&] {
    for (int i = 0; i < kRounds; ++i)
      failures += plug->setActive((i & 1) == 0) != kResultOk;
  });
  std::thread setter([&] {
    const int32 sizes[] = {1, 4096, 64, 70000, kMaxFrames};
    for (int i = 0; i < kRounds; ++i)
    {
      ProcessSetup setup{};
      setup.processMode = kRealtime;
      setup.symbolicSampleSize = kSample64;
      setup.maxSamplesPerBlock = sizes[i % 5];
      setup.sampleRate = kRate;
      failures += plug->setupProcessing(setup) != kResultOk;
    }
  });
  activator.join();
  setter.join();
  EXPECT_EQ(failures.load(), 0);

  ASSERT_EQ(plug->setActive(true), kResultOk);
  ASSERT_EQ(plug->setProcessing(true), kResultOk);
  ProcessBuffers buffers(kSample64, 1, 1, kMaxFrames);
  buffers.FillInputs([](int, int i) { return 0.5 * std::sin(0.01 * i); });
  ASSERT_EQ(Process(buffers, kMaxFrames, {}), kResultOk);
  for (int i = 0; i < kMaxFrames; ++i)
    ASSERT_TRUE(std::isfinite(buffers.Output(0, i))) << i;
}

TEST_F(ThreadedCompressor, AudioEditorControllerAndStateThreadsEndConsistent)
{
  constexpr int kEpochs = 8;
  constexpr int kEpochRounds = 500;
  for (int epoch = 0; epoch < kEpochs; ++epoch)
  {
    SCOPED_TRACE("epoch " + std::to_string(epoch));
    RunThreads(kEpochRounds, 10u * static_cast<unsigned>(epoch) + 1u);
    ExpectSettingsFollowTheValues();
  }

  // The editor's edits reached the host as gestures: begin, perform, end.
  int begins = 0, performs = 0, ends = 0;
  for (const RecordingComponentHandler::Event& event : handler->Events())
  {
    begins += event.kind == RecordingComponentHandler::Kind::kBegin;
    performs += event.kind == RecordingComponentHandler::Kind::kPerform;
    ends += event.kind == RecordingComponentHandler::Kind::kEnd;
  }
  EXPECT_EQ(begins, kEpochs * kEpochRounds);
  EXPECT_EQ(performs, kEpochs * kEpochRounds);
  EXPECT_EQ(ends, kEpochs * kEpochRounds);
}
} // namespace
