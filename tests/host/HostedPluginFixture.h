#pragma once

// A GoogleTest fixture for one plug-in class of a bundle: every test gets
// the bundle loaded anew and one initialised instance, driven only through
// the VST 3 interface. The instance must be released to a count of zero.

#include "tests/host/StateBytes.h"
#include "tests/host/Vst3TestHost.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vst3TestHost
{
/// UTF-16 to ASCII (anything else as '?') for messages and comparisons.
std::string Narrow(const char16_t* text);

class HostedPluginFixture : public ::testing::Test
{
protected:
  /// The class `classId` (16 bytes, memory order) of the bundle at
  /// `bundlePath`; parameter flushes announce `flushSampleSize`.
  HostedPluginFixture(std::string bundlePath, std::vector<char> classId, Steinberg::int32 flushSampleSize);

  /// Loads the module, creates the instance and initialises it.
  void SetUp() override;
  /// Releases the instance (expecting a count of zero), then unloads.
  void TearDown() override;

  Steinberg::Vst::IComponent* component() { return plug->Component(); }
  Steinberg::Vst::IAudioProcessor* processor() { return plug->Processor(); }
  Steinberg::Vst::IEditController* controller() { return plug->Controller(); }

  /// setupProcessing, then setActive(true) and setProcessing(true).
  void Start(double rate = 48000.0, int maxSamples = 256, Steinberg::int32 sampleSize = Steinberg::Vst::kSample32);
  /// setProcessing(false), then setActive(false).
  void Stop();

  /// A flush: zero samples, no buses, the given changes.
  Steinberg::tresult Flush(Steinberg::Vst::IParameterChanges* changes);
  /// Sends one point for `id` through a flush.
  Steinberg::tresult Automate(Steinberg::Vst::ParamID id, double normalized);

  /// The controller state as bytes.
  std::vector<uint8_t> SaveState();
  /// Restores `bytes` into the controller and answers setState's result;
  /// `keep`, if given, receives the stream for inspection.
  Steinberg::tresult LoadState(const std::vector<uint8_t>& bytes, Steinberg::IPtr<MemoryStream>* keep = nullptr);

  std::unique_ptr<Vst3Module> module;
  std::unique_ptr<PluginInstance> plug;

private:
  std::string bundlePath_;
  std::vector<char> classId_;
  Steinberg::int32 flushSampleSize_;
};
} // namespace Vst3TestHost
