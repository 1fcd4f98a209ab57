// The process call allocates nothing once set up: every global allocation
// made on this thread while a process call runs is counted.
#include "platform/iplug/IPlugVST3.h"

#include "tests/host/ParameterChanges.h"
#include "tests/host/ProcessBuffers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
thread_local bool tCounting = false;
std::atomic<int> gAllocations{0};

void* Allocate(std::size_t size)
{
  if (tCounting)
    ++gAllocations;
  if (void* p = std::malloc(size ? size : 1))
    return p;
  throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t size)
{
  return Allocate(size);
}
void* operator new[](std::size_t size)
{
  return Allocate(size);
}
void operator delete(void* p) noexcept
{
  std::free(p);
}
void operator delete[](void* p) noexcept
{
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
  std::free(p);
}

namespace
{
using namespace Steinberg;
using namespace Steinberg::Vst;

class GainPlug : public IPlugVST3
{
public:
  GainPlug()
    : IPlugVST3(1, "1-1", 1, "Gain", "", "Maker", 0x10000, 1, 2, 0, false, false, false, 0)
  {
    GetParam(0)->DefineDoubleParameter("Gain", "", "", 1, 0, 2, 0.01);
    MakeDefaultPresetFromCurrent("-", 1);
  }
  void ProcessBlock(double** in, double** out, int n) override
  {
    const double g = GetParam(0)->Value();
    for (int i = 0; i < n; ++i)
      out[0][i] = g * in[0][i];
  }
};

int CountAllocations(IAudioProcessor* processor, ProcessData& data)
{
  gAllocations = 0;
  tCounting = true;
  const tresult result = processor->process(data);
  tCounting = false;
  EXPECT_EQ(result, kResultOk);
  return gAllocations.load();
}

class ProcessAllocationTest : public ::testing::TestWithParam<int32>
{
};
} // namespace

TEST_P(ProcessAllocationTest, NoAllocationPerBlock)
{
  auto* plug = new GainPlug();
  ASSERT_EQ(plug->initialize(nullptr), kResultOk);
  ProcessSetup setup{kRealtime, GetParam(), 256, 48000.0};
  ASSERT_EQ(plug->setupProcessing(setup), kResultOk);
  ASSERT_EQ(plug->setActive(true), kResultOk);

  IPtr<Vst3TestHost::ParameterChanges> changes(new Vst3TestHost::ParameterChanges());
  changes->AddPoint(0, 0, 0.25);
  changes->AddPoint(IPlugVST3::kBypassParamId, 0, 0.0);
  changes->AddPoint(IPlugVST3::kPresetParamId, 0, 0.0);
  for (int block : {256, 1, 1000})
  {
    Vst3TestHost::ProcessBuffers buffers(GetParam(), 1, 1, block);
    buffers.Data().inputParameterChanges = changes.get();
    EXPECT_EQ(CountAllocations(plug, buffers.Data()), 0) << block;
  }
  // Bypassed blocks too.
  changes->Clear();
  changes->AddPoint(IPlugVST3::kBypassParamId, 0, 1.0);
  Vst3TestHost::ProcessBuffers buffers(GetParam(), 1, 1, 300);
  buffers.Data().inputParameterChanges = changes.get();
  EXPECT_EQ(CountAllocations(plug, buffers.Data()), 0);

  plug->terminate();
  EXPECT_EQ(static_cast<IComponent*>(plug)->release(), 0u);
}

// A host that sets up again with the block size it announced before (as on
// every activation), or a smaller one, finds the buffers it has: only a set-up
// needing more room than they have allocates.
TEST_P(ProcessAllocationTest, SetupWithinTheRoomOfTheBuffersAllocatesNothing)
{
  auto* plug = new GainPlug();
  ASSERT_EQ(plug->initialize(nullptr), kResultOk);
  ProcessSetup setup{kRealtime, GetParam(), 256, 48000.0};
  ASSERT_EQ(plug->setupProcessing(setup), kResultOk);
  const auto allocationsIn = [&](ProcessSetup again) {
    gAllocations = 0;
    tCounting = true;
    EXPECT_EQ(plug->setupProcessing(again), kResultOk);
    tCounting = false;
    return gAllocations.load();
  };
  EXPECT_EQ(allocationsIn(ProcessSetup{kRealtime, GetParam(), 256, 44100.0}), 0);
  // More than the buffers a new instance has.
  EXPECT_GT(allocationsIn(ProcessSetup{kRealtime, GetParam(), 4000, 44100.0}), 0);
  EXPECT_EQ(allocationsIn(ProcessSetup{kOffline, GetParam(), 4000, 96000.0}), 0);
  EXPECT_EQ(allocationsIn(ProcessSetup{kRealtime, GetParam(), 1, 44100.0}), 0);
  EXPECT_EQ(allocationsIn(ProcessSetup{kRealtime, GetParam(), 512, 44100.0}), 0);
  EXPECT_EQ(allocationsIn(ProcessSetup{kRealtime, GetParam(), 4000, 44100.0}), 0);
  EXPECT_GT(allocationsIn(ProcessSetup{kRealtime, GetParam(), 4001, 44100.0}), 0);
  EXPECT_EQ(allocationsIn(ProcessSetup{kRealtime, GetParam(), IPlugVST3::kMinBufferFrames, 44100.0}), 0);

  // The kept buffers serve as new ones would: a loud block, then one with
  // no input channel, which reads silence; each longer than the set-up's
  // capacity, so it goes in pieces of that capacity, not of the room kept.
  ASSERT_EQ(plug->setActive(true), kResultOk);
  constexpr int kFrames = 3 * IPlugVST3::kMinBufferFrames + 5;
  for (const bool withInput : {true, false})
  {
    Vst3TestHost::ProcessBuffers buffers(GetParam(), 1, 1, kFrames);
    buffers.FillInputs([](int, int i) { return 0.5 + i; });
    buffers.FillOutputs(7.0);
    if (!withInput)
      buffers.Data().inputs[0].numChannels = 0;
    ASSERT_EQ(plug->process(buffers.Data()), kResultOk);
    for (int i = 0; i < kFrames; ++i)
      ASSERT_EQ(buffers.Output(0, i), withInput ? 0.5 + i : 0.0) << i;
    EXPECT_TRUE(buffers.GuardsIntact());
  }

  plug->terminate();
  EXPECT_EQ(static_cast<IComponent*>(plug)->release(), 0u);
}

INSTANTIATE_TEST_SUITE_P(SampleSizes, ProcessAllocationTest, ::testing::Values(kSample32, kSample64));
