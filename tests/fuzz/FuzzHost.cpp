/*
 * Gives the fuzz targets one loaded plug-in bundle, instances made from it, and checks that turn a
 * broken rule into a call of the current failure handler. Results, saved states and output samples
 * pass through Observe on their way to the checks, which builds a running digest of what an input
 * saw. The handler and the digest are process-wide globals without locking, so they are meant for
 * one thread at a time. The digest has to be reset before each input for two runs to be
 * comparable.
 */
#include "tests/fuzz/FuzzHost.h"

#include "tests/reliability/CompressorModel.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace FuzzHost
{
namespace
{
// Flushes nothing itself: stderr is unbuffered by default, so the message is out before abort ends
// the process.
void AbortOnFailure(const char* message)
{
  std::fprintf(stderr, "fuzz finding: %s\n", message);
  std::abort();
}

// Not null at any time, because SetFailureHandler replaces null with the default; Check can
// therefore call it without a test.
FailureHandler gFailure = AbortOnFailure;

// FNV-1a.
constexpr uint64_t kDigestStart = 14695981039346656037ull;
uint64_t gObserved = kDigestStart;

// The environment wins over the compiled-in path, so another bundle can be tried without a
// rebuild.
std::string BundlePath()
{
  if (const char* path = std::getenv("VESK_FUZZ_BUNDLE"))
    return path;
  return VESK_FUZZ_BUNDLE;
}
} // namespace

// Passing null restores the aborting handler.
void SetFailureHandler(FailureHandler handler)
{
  gFailure = handler ? handler : AbortOnFailure;
}

// Returns to its caller when the installed handler returns, so code after a failed Check still
// runs unless it leaves by itself.
void Check(bool ok, const char* message)
{
  if (!ok)
    gFailure(message);
}

// The static is set by a lambda that runs on the first call, so the bundle loads once and stays
// until static destruction at exit. A failed load aborts directly, whatever handler is installed,
// since there is nothing to return a reference to.
Vst3TestHost::Vst3Module& Module()
{
  static std::unique_ptr<Vst3TestHost::Vst3Module> module = [] {
    std::string error;
    std::unique_ptr<Vst3TestHost::Vst3Module> loaded = Vst3TestHost::Vst3Module::Load(BundlePath(), &error);
    if (!loaded)
    {
      std::fprintf(stderr, "cannot load %s: %s\n", BundlePath().c_str(), error.c_str());
      std::abort();
    }
    return loaded;
  }();
  return *module;
}

std::unique_ptr<Vst3TestHost::PluginInstance> NewInstance()
{
  std::string error;
  std::unique_ptr<Vst3TestHost::PluginInstance> instance =
      Vst3TestHost::PluginInstance::Create(Module(), CompressorModel::ClassId(), &error);
  // Without an instance or its controller no later step can work, so this aborts too; a failed
  // initialize is an ordinary finding.
  if (!instance || !instance->Controller())
  {
    std::fprintf(stderr, "cannot create the compressor: %s\n", error.c_str());
    std::abort();
  }
  Check(instance->Initialize() == kResultOk, "initialize failed");
  return instance;
}

void Release(std::unique_ptr<Vst3TestHost::PluginInstance>& instance)
{
  // Zero is the count left after the last release; anything else means some reference is still
  // held.
  Check(instance->ReleaseAll() == 0, "the last release left references");
  instance.reset();
}

std::vector<uint8_t> SaveState(Vst::IEditController* controller)
{
  IPtr<Vst3TestHost::MemoryStream> stream(new Vst3TestHost::MemoryStream());
  const tresult result = controller->getState(stream.get());
  Check(result == kResultOk, "getState did not answer kResultOk");
  Check(stream->Bytes().size() == static_cast<size_t>(CompressorModel::kStateSize), "saved state is not 52 bytes");
  Observe(stream->Bytes().data(), stream->Bytes().size());
  return stream->Bytes();
}

void CheckParameters(Vst::IEditController* controller)
{
  CompressorModel::State state;
  Check(CompressorModel::DecodeState(SaveState(controller), &state), "saved state cannot be decoded");
  for (int i = 0; i < CompressorModel::kParameterCount; ++i)
  {
    const CompressorModel::Parameter& p = CompressorModel::kParameters[i];
    const double v = state.values[i];
    Check(!std::isnan(v), "a saved parameter value is NaN");
    Check(v >= p.minValue && v <= p.maxValue, "a saved parameter value is out of its range");
    const double n = controller->getParamNormalized(static_cast<Vst::ParamID>(i));
    Check(!std::isnan(n) && n >= 0.0 && n <= 1.0, "a normalised value is NaN or outside 0..1");
  }
  Check(state.bypass == 0 || state.bypass == 1, "the saved bypass flag is neither 0 nor 1");
  const double bypass = controller->getParamNormalized(CompressorModel::kBypassId);
  Check(bypass == 0.0 || bypass == 1.0, "the bypass reads neither 0 nor 1");
  Check(bypass == static_cast<double>(state.bypass), "the bypass read back differs from the saved flag");
}

void CheckOutput(const Vst3TestHost::ProcessBuffers& buffers, int channels, int frames, OutputRule rule,
                 const char* notFinite)
{
  Check(buffers.GuardsIntact(), "the plug-in wrote outside a channel");
  for (int c = 0; c < channels; ++c)
    for (int i = 0; i < frames; ++i)
    {
      const double y = buffers.Output(c, i);
      Observe(&y, sizeof y);
      // Infinity passes under kNotNaN and the loop goes on. Under kFinite, NaN also ends up in the
      // second test and is reported with `notFinite`. Returning at the first bad sample keeps a
      // handler that returns from being called for each one after it.
      if (std::isfinite(y))
        continue;
      if (std::isnan(y) && rule == OutputRule::kNotNaN)
      {
        Check(false, "an output sample is NaN");
        return;
      }
      if (rule == OutputRule::kFinite)
      {
        Check(false, notFinite);
        return;
      }
    }
}

void CheckResult(tresult result, const char* call)
{
  Observe(&result, sizeof result);
  if (result == kInternalError)
  {
    // The text lives only until the handler returns, so a handler that needs it longer must copy
    // it.
    std::string message = std::string(call) + " answered kInternalError (an exception reached the shim)";
    Check(false, message.c_str());
  }
}
void Observe(const void* bytes, size_t size)
{
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  // Byte order and position matter to the digest, and so do raw bits: 0.0 and -0.0 compare equal
  // but give different digests. The product wraps modulo 2^64 by design of the hash.
  for (size_t i = 0; i < size; ++i)
    gObserved = (gObserved ^ p[i]) * 1099511628211ull;
}

void ResetObserved()
{
  gObserved = kDigestStart;
}

uint64_t Observed()
{
  return gObserved;
}
} // namespace FuzzHost

// libFuzzer calls this before the first input: the bundle is loaded before
// fuzzing starts, so its coverage counters are known from the start.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
  FuzzHost::Module();
  return 0;
}
