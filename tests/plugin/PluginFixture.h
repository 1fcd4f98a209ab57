#pragma once

#include "tests/host/Vst3TestHost.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace PluginTest
{
using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace Vst3TestHost;

inline const char* BundlePath()
{
  return VESK_BUNDLE;
}

// The compressor's class ID, in memory order.
inline const std::vector<char>& ClassId()
{
  static const std::vector<char> cid = {'\xF2', '\xAE', '\xE7', '\x0D', '\x00', '\xDE', '\x4F', '\x4E',
                                        'Z',    'o',    'v',    'n',    '6',    'm',    '9',    'f'};
  return cid;
}

constexpr ParamID kPresetId = 0x70727374;
constexpr ParamID kBypassId = 0x62706173;

inline std::string Narrow(const char16_t* text)
{
  std::string out;
  for (; text && *text; ++text)
    out.push_back(*text < 128 ? static_cast<char>(*text) : '?');
  return out;
}

// Little-endian state bytes: six doubles, then the 32-bit bypass flag.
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

inline double StateValue(const std::vector<uint8_t>& bytes, int index)
{
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i)
    bits |= static_cast<uint64_t>(bytes.at(static_cast<size_t>(index * 8 + i))) << (8 * i);
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// The loaded bundle and one initialised compressor, anew for every test.
class PluginFixture : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::string error;
    module = Vst3Module::Load(BundlePath(), &error);
    ASSERT_TRUE(module) << error;
    plug = PluginInstance::Create(*module, ClassId().data(), &error);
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

  // setupProcessing, setActive(true), setProcessing(true).
  void Start(double rate, int maxSamples, int32 sampleSize)
  {
    ASSERT_EQ(plug->Setup(rate, maxSamples, sampleSize), kResultOk);
    ASSERT_EQ(component()->setActive(true), kResultOk);
    ASSERT_EQ(processor()->setProcessing(true), kResultOk);
  }

  void Stop()
  {
    ASSERT_EQ(processor()->setProcessing(false), kResultOk);
    ASSERT_EQ(component()->setActive(false), kResultOk);
  }

  // A parameter flush carrying one point for `id`.
  tresult Automate(ParamID id, double normalized)
  {
    IPtr<ParameterChanges> changes(new ParameterChanges());
    changes->AddPoint(id, 0, normalized);
    ProcessData data{};
    data.symbolicSampleSize = kSample64;
    data.inputParameterChanges = changes.get();
    return processor()->process(data);
  }

  std::vector<uint8_t> SaveState()
  {
    IPtr<MemoryStream> stream(new MemoryStream());
    EXPECT_EQ(controller()->getState(stream.get()), kResultOk);
    return stream->Bytes();
  }

  tresult LoadState(const std::vector<uint8_t>& bytes, IPtr<MemoryStream>* keep = nullptr)
  {
    IPtr<MemoryStream> stream(new MemoryStream(bytes));
    const tresult result = controller()->setState(stream.get());
    if (keep)
      *keep = stream;
    return result;
  }

  std::unique_ptr<Vst3Module> module;
  std::unique_ptr<PluginInstance> plug;
};
} // namespace PluginTest
