// A long run: an hour of 48 kHz audio through one compressor loaded from its
// bundle, in blocks of random length from 1 to 4096, with automation of
// every parameter and occasional bypass. The output must stay finite and
// equal, bit for bit, the library chain run offline with the same changes
// at the same sample positions, and no block after the first may allocate.
#include "tests/reliability/CompressorModel.h"
#include "tests/support/CountingAllocator.h"
#include "tests/support/OfflineChain.h"

#include "tests/host/Vst3TestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace Vst3TestHost;

constexpr double kRate = 48000.0;
constexpr int kMaxFrames = 4096;
constexpr long long kSeconds = 60 * 60;

// A test signal that is cheap to make: two table-read tones and noise under
// a slowly swelling envelope, so the compressor keeps changing its gain.
class Signal
{
public:
  Signal()
    : mTable(4096)
  {
    for (size_t i = 0; i < mTable.size(); ++i)
      mTable[i] = std::sin(6.283185307179586 * static_cast<double>(i) / static_cast<double>(mTable.size()));
  }

  void Fill(double* out, int frames)
  {
    for (int i = 0; i < frames; ++i, ++mTime)
    {
      mState ^= mState << 13;
      mState ^= mState >> 7;
      mState ^= mState << 17;
      const double noise = static_cast<double>(mState >> 11) * 0x1.0p-53 - 0.5;
      const double envelope = mTable[(mTime >> 9) & 4095] * 0.5 + 0.5;
      const double level = envelope * envelope * envelope;
      out[i] = level * (0.7 * mTable[(mTime * 37) & 4095] + 0.2 * mTable[(mTime * 411) & 4095]) + 0.05 * level * noise;
    }
  }

private:
  std::vector<double> mTable;
  uint64_t mState = 0x9E3779B97F4A7C15ull;
  uint64_t mTime = 0;
};

class LongRun : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::string error;
    module = Vst3Module::Load(VESK_BUNDLE, &error);
    ASSERT_TRUE(module) << error;
    plug = PluginInstance::Create(*module, CompressorModel::ClassId(), &error);
    ASSERT_TRUE(plug) << error;
    ASSERT_EQ(plug->Initialize(), kResultOk);
    ASSERT_EQ(plug->Setup(kRate, kMaxFrames, kSample64), kResultOk);
    ASSERT_EQ(plug->Component()->setActive(true), kResultOk);
    ASSERT_EQ(plug->Processor()->setProcessing(true), kResultOk);
  }

  void TearDown() override
  {
    if (plug)
    {
      EXPECT_EQ(plug->ReleaseAll(), 0u);
    }
    plug.reset();
    module.reset();
  }

  std::unique_ptr<Vst3Module> module;
  std::unique_ptr<PluginInstance> plug;
};

TEST_F(LongRun, AnHourOfAutomatedAudioEqualsTheLibraryChainAndNeverAllocates)
{
  const long long total = kSeconds * static_cast<long long>(kRate);
  ProcessBuffers buffers(kSample64, 1, 1, kMaxFrames);
  ProcessData& data = buffers.Data();
  double* in = data.inputs[0].channelBuffers64[0];
  const double* out = data.outputs[0].channelBuffers64[0];
  std::vector<double> expected(kMaxFrames);

  OfflineChain reference(kRate);
  Signal signal;
  std::mt19937 random(2024);
  std::uniform_int_distribution<int> length(1, kMaxFrames);
  std::uniform_int_distribution<int> parameter(0, CompressorModel::kParameterCount - 1);
  std::uniform_int_distribution<int> percent(0, 99);
  std::uniform_real_distribution<double> unit(0.0, 1.0);

  bool bypassed = false;
  long long position = 0;
  long long blocks = 0;
  long long changes = 0;
  long long bypassedBlocks = 0;
  long long changesPerParameter[CompressorModel::kParameterCount] = {};
  long long allocatingBlocks = 0;
  long long firstAllocatingBlock = -1;
  long long firstMismatch = -1;
  long long nonFinite = 0;

  while (position < total)
  {
    const int frames = static_cast<int>(std::min<long long>(length(random), total - position));
    signal.Fill(in, frames);

    // Automation: most blocks change nothing, some change one or two
    // parameters with up to three points (the last counts), a few toggle
    // the bypass (0.5 itself means off).
    IPtr<ParameterChanges> queues(new ParameterChanges());
    const int roll = percent(random);
    const int count = roll < 60 ? 0 : roll < 90 ? 1 : 2;
    for (int c = 0; c < count; ++c)
    {
      const int p = parameter(random);
      const int points = 1 + percent(random) % 3;
      double value = 0.0;
      for (int k = 0; k < points; ++k)
      {
        const int edge = percent(random);
        value = edge < 3 ? 0.0 : edge < 6 ? 1.0 : unit(random);
        queues->AddPoint(static_cast<ParamID>(p), (frames - 1) * k / points, value);
      }
      reference.SetNormalized(p, value);
      ++changes;
      ++changesPerParameter[p];
    }
    if (percent(random) < 2)
    {
      const double value = bypassed ? (percent(random) < 50 ? 0.5 : 0.0) : 0.75;
      queues->AddPoint(CompressorModel::kBypassId, 0, value);
      bypassed = value > 0.5;
    }
    data.numSamples = frames;
    data.inputParameterChanges = queues.get();

    const long long before = CountingAllocator::Count();
    CountingAllocator::SetCounting(true);
    const tresult result = plug->Processor()->process(data);
    CountingAllocator::SetCounting(false);
    ASSERT_EQ(result, kResultOk) << "block " << blocks;
    if (blocks > 0 && CountingAllocator::Count() != before)
    {
      ++allocatingBlocks;
      if (firstAllocatingBlock < 0)
        firstAllocatingBlock = blocks;
    }

    reference.Process(in, expected.data(), frames, bypassed);
    for (int i = 0; i < frames; ++i)
      nonFinite += std::isfinite(out[i]) ? 0 : 1;
    if (firstMismatch < 0 && std::memcmp(out, expected.data(), static_cast<size_t>(frames) * sizeof(double)) != 0)
    {
      for (int i = 0; i < frames; ++i)
        if (std::memcmp(&out[i], &expected[static_cast<size_t>(i)], sizeof(double)) != 0)
        {
          firstMismatch = position + i;
          ADD_FAILURE() << "sample " << firstMismatch << " (block " << blocks << "): plug-in " << out[i]
                        << ", library chain " << expected[static_cast<size_t>(i)];
          break;
        }
    }

    bypassedBlocks += bypassed ? 1 : 0;
    position += frames;
    ++blocks;
  }

  EXPECT_EQ(position, total);
  EXPECT_EQ(firstMismatch, -1);
  EXPECT_EQ(nonFinite, 0);
  EXPECT_EQ(allocatingBlocks, 0) << "first allocating block: " << firstAllocatingBlock
                                 << (CountingAllocator::CountsMalloc() ? "" : " (operator new only under a sanitizer)");
  // The run covered what it claims: every parameter moved, some blocks were bypassed.
  for (int p = 0; p < CompressorModel::kParameterCount; ++p)
    EXPECT_GT(changesPerParameter[p], 0) << CompressorModel::kParameters[p].name;
  EXPECT_GT(bypassedBlocks, 0);
  EXPECT_LT(bypassedBlocks, blocks / 2);
  RecordProperty("blocks", std::to_string(blocks));
  RecordProperty("changes", std::to_string(changes));
}

// A host that announces blocks shorter than the plug-in's smallest buffers
// still gets those buffers' length in one piece, so the filters must have
// room for it too: no block up to that length allocates.
TEST_F(LongRun, BlocksUpToTheSmallestBufferAllocateNothingAfterATinyAnnouncedMaximum)
{
  ASSERT_EQ(plug->Component()->setActive(false), kResultOk);
  ASSERT_EQ(plug->Setup(kRate, 1, kSample64), kResultOk);
  ASSERT_EQ(plug->Component()->setActive(true), kResultOk);

  constexpr int kSmallestBuffer = 64;
  ProcessBuffers buffers(kSample64, 1, 1, kSmallestBuffer);
  buffers.FillInputs([](int, int) { return 0.25; });
  ProcessData& data = buffers.Data();

  data.numSamples = 1;
  ASSERT_EQ(plug->Processor()->process(data), kResultOk);
  for (int frames : {1, 2, 63, kSmallestBuffer})
  {
    data.numSamples = frames;
    const long long before = CountingAllocator::Count();
    CountingAllocator::SetCounting(true);
    const tresult result = plug->Processor()->process(data);
    CountingAllocator::SetCounting(false);
    ASSERT_EQ(result, kResultOk) << frames;
    EXPECT_EQ(CountingAllocator::Count(), before) << "a block of " << frames << " frames allocated";
  }
}

// The counter sees what the bundle allocates: a set-up with a larger block
// size grows the filters' buffers inside the bundle.
TEST_F(LongRun, TheCounterSeesTheBundlesAllocations)
{
  const long long before = CountingAllocator::Count();
  CountingAllocator::SetCounting(true);
  const tresult result = plug->Setup(kRate, 4 * kMaxFrames, kSample64);
  CountingAllocator::SetCounting(false);
  ASSERT_EQ(result, kResultOk);
  EXPECT_GT(CountingAllocator::Count(), before);
}
} // namespace
