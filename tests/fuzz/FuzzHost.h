#pragma once

#include "tests/host/Vst3TestHost.h"

#include <memory>
#include <vector>

// What the fuzz targets share: the compressor bundle, loaded once per
// process and driven only through the VST 3 interface, and the checks that
// turn a broken promise into a finding.
//
// The bundle is VESK_FUZZ_BUNDLE (compiled in), or the path in the
// environment variable of the same name.
namespace FuzzHost
{
using namespace Steinberg;

// Reports a finding: by default the message goes to standard error and the
// process aborts (libFuzzer keeps the input); the replay tests install a
// handler that fails the current test instead.
using FailureHandler = void (*)(const char* message);
void SetFailureHandler(FailureHandler handler);

// Reports `message` as a finding unless `ok`.
void Check(bool ok, const char* message);

// The loaded bundle; aborts the process if it cannot be loaded.
Vst3TestHost::Vst3Module& Module();

// A new compressor, initialised, as a host holds it.
std::unique_ptr<Vst3TestHost::PluginInstance> NewInstance();

// Releases everything and checks that the object went away.
void Release(std::unique_ptr<Vst3TestHost::PluginInstance>& instance);

// The edit-controller state (checked to be kStateSize bytes), or empty.
std::vector<uint8_t> SaveState(Vst::IEditController* controller);

// Checks that nothing a host can read back holds NaN or leaves its range:
// the saved state (values inside their ranges, bypass 0 or 1) and every
// normalised value of the six parameters and the bypass.
void CheckParameters(Vst::IEditController* controller);

// What output samples must be.
enum class OutputRule
{
  kFinite,
  // Not NaN: the input was loud enough to overflow.
  kNotNaN,
};

// Checks that nothing was written around the channels and that the first
// `frames` samples of the first `channels` output channels keep `rule`;
// each checked sample is observed.
void CheckOutput(const Vst3TestHost::ProcessBuffers& buffers, int channels, int frames,
                 OutputRule rule = OutputRule::kFinite, const char* notFinite = "an output sample is not finite");

// A result an entry point may give: anything but an internal error, which
// means an exception reached the shim.
void CheckResult(tresult result, const char* call);

// What the current input observed, folded into one digest: every result
// passed to CheckResult, every saved state and every checked output sample
// go in. Equal inputs must give equal digests, whatever ran before them.
void Observe(const void* bytes, size_t size);
void ResetObserved();
uint64_t Observed();
} // namespace FuzzHost
