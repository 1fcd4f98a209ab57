#pragma once

#include "tests/host/Vst3TestHost.h"
#include "tests/testplug/TestPlugIdentity.h"

#include "platform/vst3/IPlugView.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace TestPlugHost
{
using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace Vst3TestHost;

// The bundle built next to these tests.
inline const char* BundlePath()
{
  return VESK_TEST_BUNDLE;
}

// The class ID of the test plug-in, bytes in memory order.
inline std::vector<char> ClassId()
{
  std::vector<char> cid(16);
  for (int word = 0; word < 4; ++word)
    for (int byte = 0; byte < 4; ++byte)
      cid[static_cast<size_t>(word * 4 + byte)] =
        static_cast<char>((TestPlugIdentity::kClassIdWords[word] >> (24 - 8 * byte)) & 0xFF);
  return cid;
}

// The plug-in's VST 3 parameter IDs besides 0..n-1.
constexpr ParamID kPresetId = 0x70727374;
constexpr ParamID kBypassId = 0x62706173;

// UTF-16 to ASCII for messages and comparisons.
inline std::string Narrow(const char16_t* text)
{
  std::string out;
  for (; text && *text; ++text)
    out.push_back(*text < 128 ? static_cast<char>(*text) : '?');
  return out;
}

// A loaded module and one initialised instance of the test plug-in,
// created anew for every test.
class PlugFixture : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::string error;
    module = Vst3Module::Load(BundlePath(), &error);
    ASSERT_TRUE(module) << error;
    const std::vector<char> cid = ClassId();
    plug = PluginInstance::Create(*module, cid.data(), &error);
    ASSERT_TRUE(plug) << error;
    ASSERT_TRUE(plug->Controller());
    ASSERT_EQ(plug->Initialize(), kResultOk);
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

  IComponent* component() { return plug->Component(); }
  IAudioProcessor* processor() { return plug->Processor(); }
  IEditController* controller() { return plug->Controller(); }

  // setupProcessing, then setActive(true) and setProcessing(true).
  void Start(double rate = 48000.0, int maxSamples = 256, int32 sampleSize = kSample32)
  {
    ASSERT_EQ(plug->Setup(rate, maxSamples, sampleSize), kResultOk);
    ASSERT_EQ(component()->setActive(true), kResultOk);
    ASSERT_EQ(processor()->setProcessing(true), kResultOk);
  }

  tresult Process(ProcessBuffers& buffers, IParameterChanges* changes = nullptr)
  {
    buffers.Data().inputParameterChanges = changes;
    return processor()->process(buffers.Data());
  }

  // A flush: zero samples, no buses, the given changes.
  tresult Flush(IParameterChanges* changes)
  {
    ProcessData data{};
    data.symbolicSampleSize = kSample32;
    data.inputParameterChanges = changes;
    return processor()->process(data);
  }

  // Sends one point for `id` through a flush.
  tresult Automate(ParamID id, double value)
  {
    IPtr<ParameterChanges> changes(new ParameterChanges());
    changes->AddPoint(id, 0, value);
    return Flush(changes.get());
  }

  // The controller state as bytes.
  std::vector<uint8_t> SaveState()
  {
    IPtr<MemoryStream> stream(new MemoryStream());
    EXPECT_EQ(controller()->getState(stream.get()), kResultOk);
    return stream->Bytes();
  }

  // The real values of the plug-in's parameters, read from its state.
  std::vector<double> SavedValues();

  // Restores `bytes` into the controller; answers setState's result.
  tresult LoadState(const std::vector<uint8_t>& bytes)
  {
    IPtr<MemoryStream> stream(new MemoryStream(bytes));
    return controller()->setState(stream.get());
  }

  // Output of one 32-bit block of `n` samples with every input at `x`.
  std::vector<double> Run(double x, int n = 16, IParameterChanges* changes = nullptr)
  {
    ProcessBuffers buffers(kSample32, 1, 1, n);
    buffers.FillInputs([x](int, int) { return x; });
    EXPECT_EQ(Process(buffers, changes), kResultOk);
    std::vector<double> out;
    for (int i = 0; i < n; ++i)
      out.push_back(buffers.Output(0, i));
    EXPECT_TRUE(buffers.GuardsIntact());
    return out;
  }

  std::unique_ptr<Vst3Module> module;
  std::unique_ptr<PluginInstance> plug;
};

inline std::vector<double> StateValues(const std::vector<uint8_t>& bytes, int count);

inline std::vector<double> PlugFixture::SavedValues()
{
  return StateValues(SaveState(), TestPlugIdentity::kNumParams);
}

// Little-endian bytes of the state layout: doubles, then a 32-bit flag.
inline std::vector<uint8_t> StateBytes(const std::vector<double>& values, int32_t bypass)
{
  std::vector<uint8_t> bytes;
  for (double v : values)
  {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 8; ++i)
      bytes.push_back(static_cast<uint8_t>(bits >> (8 * i)));
  }
  const uint32_t flag = static_cast<uint32_t>(bypass);
  for (int i = 0; i < 4; ++i)
    bytes.push_back(static_cast<uint8_t>(flag >> (8 * i)));
  return bytes;
}

// Reads the doubles and flag back from state bytes.
inline std::vector<double> StateValues(const std::vector<uint8_t>& bytes, int count)
{
  std::vector<double> values;
  for (int p = 0; p < count; ++p)
  {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
      bits |= static_cast<uint64_t>(bytes.at(static_cast<size_t>(p * 8 + i))) << (8 * i);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    values.push_back(v);
  }
  return values;
}

inline int32_t StateBypass(const std::vector<uint8_t>& bytes, int count)
{
  uint32_t flag = 0;
  for (int i = 0; i < 4; ++i)
    flag |= static_cast<uint32_t>(bytes.at(static_cast<size_t>(count * 8 + i))) << (8 * i);
  return static_cast<int32_t>(flag);
}
} // namespace TestPlugHost
