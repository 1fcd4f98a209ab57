// Host audio that no signal holds: NaN, infinities and finite samples whose
// square overflows. One such sample must not stay in the compressor: after
// it the output has no NaN and soon equals that of a twin that never saw it.
#include "tests/reliability/CompressorModel.h"

#include "tests/host/Vst3TestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace Vst3TestHost;

constexpr double kRate = 48000.0;
constexpr int kFrames = 512;

struct BadSample
{
  const char* name;
  double value;
  int32 sampleSize;
};

// Names the case in test listings and failure messages.
void PrintTo(const BadSample& c, std::ostream* os)
{
  *os << c.name;
}

class BadInput : public ::testing::TestWithParam<BadSample>
{
protected:
  void SetUp() override
  {
    std::string error;
    module = Vst3Module::Load(VESK_BUNDLE, &error);
    ASSERT_TRUE(module) << error;
    for (std::unique_ptr<PluginInstance>& plug : twins)
    {
      plug = PluginInstance::Create(*module, CompressorModel::ClassId(), &error);
      ASSERT_TRUE(plug) << error;
      ASSERT_EQ(plug->Initialize(), kResultOk);
      ASSERT_EQ(plug->Setup(kRate, kFrames, GetParam().sampleSize), kResultOk);
      ASSERT_EQ(plug->Component()->setActive(true), kResultOk);
    }
  }

  void TearDown() override
  {
    for (std::unique_ptr<PluginInstance>& plug : twins)
    {
      if (plug)
      {
        EXPECT_EQ(plug->ReleaseAll(), 0u);
      }
      plug.reset();
    }
    module.reset();
  }

  // One block of a loud tone through both twins; the second gets `bad` at
  // `at` (when at >= 0), and both the changes in `changes`.
  void Block(int block, int at, double bad, const std::vector<std::pair<ParamID, double>>& changes = {})
  {
    for (int t = 0; t < 2; ++t)
    {
      ProcessBuffers& buffers = *this->buffers[t];
      buffers.FillInputs([block](int, int i) { return 0.9 * std::sin(0.01 * (block * kFrames + i)); });
      if (t == 1 && at >= 0)
        buffers.SetInput(0, at, bad);
      IPtr<ParameterChanges> queues(new ParameterChanges());
      for (const auto& change : changes)
        queues->AddPoint(change.first, 0, change.second);
      buffers.Data().inputParameterChanges = queues.get();
      ASSERT_EQ(twins[t]->Processor()->process(buffers.Data()), kResultOk);
      buffers.Data().inputParameterChanges = nullptr;
      for (int i = 0; i < kFrames; ++i)
        ASSERT_FALSE(std::isnan(buffers.Output(0, i))) << "twin " << t << ", block " << block << ", sample " << i;
    }
  }

  std::unique_ptr<Vst3Module> module;
  std::unique_ptr<PluginInstance> twins[2];
  std::unique_ptr<ProcessBuffers> buffers[2] = {std::make_unique<ProcessBuffers>(GetParam().sampleSize, 1, 1, kFrames),
                                                std::make_unique<ProcessBuffers>(GetParam().sampleSize, 1, 1, kFrames)};
};

TEST_P(BadInput, LeavesNoTraceInTheCompressor)
{
  // Compression with makeup gain, so the gain really moves.
  const std::vector<std::pair<ParamID, double>> settings = {{2, 0.5}, {3, 0.3}, {5, 0.5}};
  Block(0, -1, 0.0, settings);
  Block(1, 100, GetParam().value);
  // A second or so later (the release is 10 ms) both twins agree.
  for (int block = 2; block < 100; ++block)
    Block(block, -1, 0.0);
  for (int i = 0; i < kFrames; ++i)
  {
    const double clean = buffers[0]->Output(0, i);
    EXPECT_NEAR(buffers[1]->Output(0, i), clean, 1e-9 * std::fabs(clean) + 1e-12) << "sample " << i;
  }
}

TEST_P(BadInput, BypassedPassesNoNaN)
{
  Block(0, -1, 0.0, {{CompressorModel::kBypassId, 1.0}});
  Block(1, 7, GetParam().value);
  // A 64-bit host gets its infinity back; a 32-bit one the largest float.
  EXPECT_TRUE(std::isfinite(buffers[1]->Output(0, 7)) ||
              (std::isinf(GetParam().value) && GetParam().sampleSize == kSample64));
  EXPECT_EQ(buffers[1]->Output(0, 6), buffers[0]->Output(0, 6));
}

const BadSample kBadSamples[] = {
    {"NaN64", std::numeric_limits<double>::quiet_NaN(), kSample64},
    {"PlusInfinity64", std::numeric_limits<double>::infinity(), kSample64},
    {"MinusInfinity64", -std::numeric_limits<double>::infinity(), kSample64},
    {"SquareOverflows64", 1e200, kSample64},
    {"LargestDouble64", -std::numeric_limits<double>::max(), kSample64},
    {"NaN32", std::numeric_limits<double>::quiet_NaN(), kSample32},
    {"Infinity32", std::numeric_limits<double>::infinity(), kSample32},
};

INSTANTIATE_TEST_SUITE_P(Samples, BadInput, ::testing::ValuesIn(kBadSamples),
                         [](const ::testing::TestParamInfo<BadSample>& info) { return std::string(info.param.name); });

// A 32-bit host gets finite samples only: whole blocks of infinities or of
// the largest floats, with 40 dB of makeup, uncompressed, compressed or
// bypassed.
class ThirtyTwoBitHost : public BadInput
{
};

TEST_P(ThirtyTwoBitHost, ReceivesOnlyFiniteSamples)
{
  const std::vector<std::vector<std::pair<ParamID, double>>> settings = {
      {{3, 0.0}, {5, 1.0}},                          // slope 1: no compression
      {{2, 0.5}, {3, 0.3}, {5, 1.0}},                // compressed
      {{CompressorModel::kBypassId, 1.0}, {5, 1.0}}, // bypassed
  };
  for (size_t s = 0; s < settings.size(); ++s)
  {
    ProcessBuffers& buffers = *this->buffers[1];
    IPtr<ParameterChanges> queues(new ParameterChanges());
    for (const auto& change : settings[s])
      queues->AddPoint(change.first, 0, change.second);
    queues->AddPoint(CompressorModel::kBypassId, 0, settings[s][0].first == CompressorModel::kBypassId ? 1.0 : 0.0);
    for (int block = 0; block < 4; ++block)
    {
      const double bad = GetParam().value;
      buffers.FillInputs([bad, block](int, int i) { return (i + block) % 3 == 2 ? -bad : bad; });
      buffers.Data().inputParameterChanges = block == 0 ? queues.get() : nullptr;
      ASSERT_EQ(twins[1]->Processor()->process(buffers.Data()), kResultOk);
      buffers.Data().inputParameterChanges = nullptr;
      for (int i = 0; i < kFrames; ++i)
        ASSERT_TRUE(std::isfinite(buffers.Output(0, i)))
            << "setting " << s << ", block " << block << ", sample " << i << ": " << buffers.Output(0, i);
    }
  }
}

const BadSample kHugeSamples32[] = {
    {"Infinity", std::numeric_limits<double>::infinity(), kSample32},
    {"LargestFloat", std::numeric_limits<float>::max(), kSample32},
    {"Huge", 1e38, kSample32},
    {"NaN", std::numeric_limits<double>::quiet_NaN(), kSample32},
};

INSTANTIATE_TEST_SUITE_P(Samples, ThirtyTwoBitHost, ::testing::ValuesIn(kHugeSamples32),
                         [](const ::testing::TestParamInfo<BadSample>& info) { return std::string(info.param.name); });
} // namespace
