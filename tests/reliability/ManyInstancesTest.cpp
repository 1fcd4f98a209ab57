// Many instances at once: 64 compressors created and processed on 8 threads,
// released in random order, twice, with the factory released and fetched
// again in between. Each instance's output must equal what a lone instance
// makes of the same input with the same settings; reference counts must
// come back to where they started; under the address sanitizer its leak
// check must stay clean.
#include "tests/reliability/BundleLibrary.h"
#include "tests/reliability/CompressorModel.h"

#include "tests/host/Vst3TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace Vst3TestHost;

constexpr int kInstances = 64;
constexpr int kThreads = 8;
constexpr int kMaxFrames = 1024;
constexpr int kLength = 20000;

// What instance k is given: its rate, sample size, settings, input and
// block lengths; all follow from k.
struct Job
{
  explicit Job(int k)
    : rate(k % 3 == 0   ? 44100.0
           : k % 3 == 1 ? 48000.0
                        : 96000.0)
    , sampleSize(k % 2 == 0 ? kSample64 : kSample32)
    , input(kLength)
  {
    std::mt19937 random(static_cast<unsigned>(1000 + k));
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (double& n : settings)
      n = unit(random);
    const double frequency = 0.002 + 0.0007 * k;
    for (int i = 0; i < kLength; ++i)
      input[static_cast<size_t>(i)] =
          std::sin(frequency * i) * ((i / (500 + 37 * k)) % 2 == 0 ? 0.9 : 0.02) + 0.01 * (unit(random) - 0.5);
    std::uniform_int_distribution<int> length(1, kMaxFrames);
    for (int done = 0; done < kLength;)
    {
      const int n = std::min(length(random), kLength - done);
      blocks.push_back(n);
      done += n;
    }
  }

  double rate;
  int32 sampleSize;
  double settings[CompressorModel::kParameterCount];
  std::vector<double> input;
  std::vector<int> blocks;
};

// One compressor as a host holds it, fed its job block by block.
class Instance
{
public:
  Instance(IPluginFactory* factory, const Job& job)
    : mJob(job)
    , mBuffers(job.sampleSize, 1, 1, kMaxFrames)
  {
    FUnknown* object = nullptr;
    if (factory->createInstance(CompressorModel::ClassId(), IComponent::iid, reinterpret_cast<void**>(&object)) !=
        kResultOk)
      return;
    mComponent = IPtr<IComponent>(static_cast<IComponent*>(object));
    mProcessor = queryAs<IAudioProcessor>(mComponent.get());
    mHost = IPtr<HostApplication>(new HostApplication());
    if (!mProcessor || mComponent->initialize(static_cast<IHostApplication*>(mHost.get())) != kResultOk)
      return;
    ProcessSetup setup{};
    setup.processMode = kRealtime;
    setup.symbolicSampleSize = job.sampleSize;
    setup.maxSamplesPerBlock = kMaxFrames;
    setup.sampleRate = job.rate;
    mReady = mProcessor->setupProcessing(setup) == kResultOk && mComponent->setActive(true) == kResultOk &&
             mProcessor->setProcessing(true) == kResultOk;
    mOutput.reserve(kLength);
  }

  bool Ready() const { return mReady; }
  bool Done() const { return mNext >= mJob.blocks.size(); }
  const std::vector<double>& Output() const { return mOutput; }

  // The next block; the first one also carries the job's settings.
  bool ProcessNext()
  {
    const int frames = mJob.blocks[mNext];
    for (int i = 0; i < frames; ++i)
      mBuffers.SetInput(0, i, mJob.input[static_cast<size_t>(mPosition + i)]);
    IPtr<ParameterChanges> changes(new ParameterChanges());
    if (mNext == 0)
      for (int p = 0; p < CompressorModel::kParameterCount; ++p)
        changes->AddPoint(static_cast<ParamID>(p), 0, mJob.settings[p]);
    mBuffers.SetNumSamples(frames);
    mBuffers.Data().inputParameterChanges = changes.get();
    const bool ok = mProcessor->process(mBuffers.Data()) == kResultOk;
    mBuffers.Data().inputParameterChanges = nullptr;
    for (int i = 0; i < frames; ++i)
      mOutput.push_back(mBuffers.Output(0, i));
    mPosition += frames;
    ++mNext;
    return ok && mBuffers.GuardsIntact();
  }

  // Stops, terminates and drops every reference; the count the last release answered.
  uint32 Release()
  {
    if (!mComponent)
      return 1;
    mProcessor->setProcessing(false);
    mComponent->setActive(false);
    mComponent->terminate();
    mProcessor.reset();
    return mComponent.detach()->release();
  }

private:
  const Job& mJob;
  ProcessBuffers mBuffers;
  IPtr<HostApplication> mHost;
  IPtr<IComponent> mComponent;
  IPtr<IAudioProcessor> mProcessor;
  bool mReady = false;
  size_t mNext = 0;
  int mPosition = 0;
  std::vector<double> mOutput;
};

class ManyInstances : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(library.Ok()) << library.Error();
    for (int k = 0; k < kInstances; ++k)
      jobs.emplace_back(new Job(k));
  }

  BundleLibrary library;
  std::vector<std::unique_ptr<Job>> jobs;
};

TEST_F(ManyInstances, SixtyFourOnEightThreadsMatchLoneInstancesTwice)
{
  // What each job gives when its instance runs alone.
  std::vector<std::vector<double>> lone(kInstances);
  {
    IPluginFactory* factory = library.GetFactory();
    ASSERT_NE(factory, nullptr);
    for (int k = 0; k < kInstances; ++k)
    {
      Instance instance(factory, *jobs[static_cast<size_t>(k)]);
      ASSERT_TRUE(instance.Ready()) << k;
      while (!instance.Done())
        ASSERT_TRUE(instance.ProcessNext()) << k;
      lone[static_cast<size_t>(k)] = instance.Output();
      ASSERT_EQ(instance.Release(), 0u) << k;
    }
    ASSERT_EQ(factory->release(), 0u);
  }

  std::mt19937 shuffle(17);
  for (int round = 0; round < 2; ++round)
  {
    SCOPED_TRACE("round " + std::to_string(round));
    // A fresh factory each round: the last one went with its last reference.
    IPluginFactory* factory = library.GetFactory();
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(ReferenceCount(factory), 1u);

    // Each thread creates its eight instances, then all process at once,
    // every thread taking its instances' blocks in turn.
    std::vector<std::unique_ptr<Instance>> instances(kInstances);
    std::atomic<int> created{0};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        for (int k = t; k < kInstances; k += kThreads)
        {
          instances[static_cast<size_t>(k)].reset(new Instance(factory, *jobs[static_cast<size_t>(k)]));
          if (!instances[static_cast<size_t>(k)]->Ready())
            ++failures;
        }
        ++created;
        while (created.load() < kThreads)
          std::this_thread::yield();
        for (bool busy = true; busy;)
        {
          busy = false;
          for (int k = t; k < kInstances; k += kThreads)
          {
            Instance& instance = *instances[static_cast<size_t>(k)];
            if (instance.Done())
              continue;
            busy = true;
            if (!instance.ProcessNext())
              ++failures;
          }
        }
      });
    for (std::thread& thread : threads)
      thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(ReferenceCount(factory), 1u) << "instances hold no factory reference";

    for (int k = 0; k < kInstances; ++k)
      EXPECT_EQ(instances[static_cast<size_t>(k)]->Output(), lone[static_cast<size_t>(k)]) << "instance " << k;

    std::vector<int> order(kInstances);
    for (int k = 0; k < kInstances; ++k)
      order[static_cast<size_t>(k)] = k;
    std::shuffle(order.begin(), order.end(), shuffle);
    for (int k : order)
      EXPECT_EQ(instances[static_cast<size_t>(k)]->Release(), 0u) << "instance " << k;
    instances.clear();

    EXPECT_EQ(ReferenceCount(factory), 1u);
    EXPECT_EQ(factory->release(), 0u);
  }
}
} // namespace
