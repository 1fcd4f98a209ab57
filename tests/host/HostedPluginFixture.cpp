/*
 * Takes a plug-in instance through its life for each test: load, create, initialise, optionally
 * start and stop, then release and unload. SetUp fills module and plug, which the other methods
 * rely on without checking. Parameter changes reach the processor through Flush, while state
 * passes through the controller as a MemoryStream.
 */
#include "tests/host/HostedPluginFixture.h"

#include <utility>

namespace Vst3TestHost
{
using namespace Steinberg;
using namespace Steinberg::Vst;

std::string Narrow(const char16_t* text)
{
  std::string out;
  for (; text && *text; ++text)
    out.push_back(*text < 128 ? static_cast<char>(*text) : '?');
  return out;
}

HostedPluginFixture::HostedPluginFixture(std::string bundlePath, std::vector<char> classId, int32 flushSampleSize)
  : bundlePath_(std::move(bundlePath))
  , classId_(std::move(classId))
  , flushSampleSize_(flushSampleSize)
{
}

void HostedPluginFixture::SetUp()
{
  std::string error;
  module = Vst3Module::Load(bundlePath_, &error);
  ASSERT_TRUE(module) << error;
  plug = PluginInstance::Create(*module, classId_.data(), &error);
  ASSERT_TRUE(plug) << error;
  ASSERT_TRUE(plug->Controller());
  ASSERT_EQ(plug->Initialize(), kResultOk);
}

void HostedPluginFixture::TearDown()
{
  // GoogleTest runs TearDown even after a fatal failure in SetUp, so plug may still be null here.
  if (plug)
  {
    EXPECT_EQ(plug->ReleaseAll(), 0u);
  }
  plug.reset();
  // Last, because the instance's code lives in the loaded module.
  module.reset();
}

void HostedPluginFixture::Start(double rate, int maxSamples, int32 sampleSize)
{
  // VST 3 wants the processing setup made while the component is inactive, and processing switched
  // on only once it is active; Stop undoes the two switches in reverse.
  ASSERT_EQ(plug->Setup(rate, maxSamples, sampleSize), kResultOk);
  ASSERT_EQ(component()->setActive(true), kResultOk);
  ASSERT_EQ(processor()->setProcessing(true), kResultOk);
}

void HostedPluginFixture::Stop()
{
  ASSERT_EQ(processor()->setProcessing(false), kResultOk);
  ASSERT_EQ(component()->setActive(false), kResultOk);
}

tresult HostedPluginFixture::Flush(IParameterChanges* changes)
{
  // The value-initialised block leaves the sample count, buses and output pointers at zero, so the
  // call carries parameter changes only.
  ProcessData data{};
  data.symbolicSampleSize = flushSampleSize_;
  data.inputParameterChanges = changes;
  return processor()->process(data);
}

tresult HostedPluginFixture::Automate(ParamID id, double normalized)
{
  IPtr<ParameterChanges> changes(new ParameterChanges());
  changes->AddPoint(id, 0, normalized);
  return Flush(changes.get());
}

std::vector<uint8_t> HostedPluginFixture::SaveState()
{
  IPtr<MemoryStream> stream(new MemoryStream());
  // A failure here is recorded but not fatal, so the bytes written up to then are still returned.
  EXPECT_EQ(controller()->getState(stream.get()), kResultOk);
  return stream->Bytes();
}

tresult HostedPluginFixture::LoadState(const std::vector<uint8_t>& bytes, IPtr<MemoryStream>* keep)
{
  IPtr<MemoryStream> stream(new MemoryStream(bytes));
  const tresult result = controller()->setState(stream.get());
  // Handed over even when setState fails, so a test can inspect the reads that led to the failure.
  if (keep)
    *keep = stream;
  return result;
}
} // namespace Vst3TestHost
