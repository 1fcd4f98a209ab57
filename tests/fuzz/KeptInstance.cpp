#include "tests/fuzz/KeptInstance.h"

#include "tests/fuzz/FuzzHost.h"
#include "tests/reliability/CompressorModel.h"

#include <cmath>
#include <cstring>
#include <memory>

using namespace Steinberg::Vst;
using namespace Vst3TestHost;
using FuzzHost::Check;

namespace KeptInstance
{
namespace
{
constexpr double kRate = 44100.0;
constexpr int kBlock = 1024;

struct Kept
{
  // The bundle is loaded first, so it is unloaded after the instance goes.
  Kept() { FuzzHost::Module(); }

  std::unique_ptr<PluginInstance> plug;
  std::vector<uint8_t> known;
  // Normalised values that give back each known value exactly, where one
  // was found (else that parameter comes back only through a restore).
  double normalized[CompressorModel::kParameterCount] = {};
  bool exact[CompressorModel::kParameterCount] = {};
  unsigned touched = 0;
};

Kept& State()
{
  static Kept kept;
  return kept;
}

void Expect(tresult result, const char* message)
{
  Check(result == kResultOk || result == kResultTrue, message);
}

// Sends `changes` through a process call of `frames` silent samples.
void Process(PluginInstance& plug, ParameterChanges* changes, int frames)
{
  ProcessBuffers buffers(kSample64, 1, 1, frames > 0 ? frames : 1);
  buffers.FillInputs([](int, int) { return 0.0; });
  buffers.Data().numSamples = frames;
  buffers.Data().inputParameterChanges = changes;
  Expect(plug.Processor()->process(buffers.Data()), "rewind: process failed");
}

// The smoother keeps its last output between blocks. At a rate of 2 Hz its
// poles are below 1e-20, so one silent sample sets it to unity gain exactly
// whatever it held; then the usual set-up.
void RewindProcessing(PluginInstance& plug)
{
  Expect(plug.Setup(2.0, kBlock, kSample64), "rewind: set-up at 2 Hz failed");
  Process(plug, nullptr, 1);
  Expect(plug.Setup(kRate, kBlock, kSample64), "rewind: set-up failed");
}

// Whether the parameter at `index` is one the gain table is built from.
bool ShapesGainTable(int index)
{
  const char* name = CompressorModel::kParameters[index].name;
  return std::strcmp(name, "Slope") == 0 || std::strcmp(name, "Softness") == 0;
}

// Brings the controller's values and the processor's back to the known ones,
// changing only the values that differ: through the controller alone when
// the processor took none, else through a parameter flush. A restore of the
// known state when the processor may hold values the controller does not
// show, when a value has no exact normalised form, or when the processor's
// Slope or Softness differs: a restore takes a gain table the plug-in kept
// for the known values where a flush rebuilds one (two when both differ).
void RewindParameters(Kept& kept)
{
  PluginInstance& plug = *kept.plug;
  IEditController* controller = plug.Controller();
  const std::vector<uint8_t> now = FuzzHost::SaveState(controller);
  bool restore = (kept.touched & kProcessorOutOfStep) != 0;
  if (now == kept.known && !restore)
    return;
  const bool processor = (kept.touched & kProcessorParameters) != 0;
  bool differs[CompressorModel::kParameterCount];
  for (int i = 0; i < CompressorModel::kParameterCount; ++i)
  {
    differs[i] = std::memcmp(&now[8 * i], &kept.known[8 * i], 8) != 0;
    restore = restore || (differs[i] && !kept.exact[i]) || (differs[i] && processor && ShapesGainTable(i));
  }
  IPtr<ParameterChanges> changes(new ParameterChanges());
  for (int i = 0; i < CompressorModel::kParameterCount && !restore; ++i)
  {
    if (!differs[i])
      continue;
    if (processor)
      changes->AddPoint(static_cast<ParamID>(i), 0, kept.normalized[i]);
    else
      controller->setParamNormalized(static_cast<ParamID>(i), kept.normalized[i]);
  }
  if (processor && !restore)
    Process(plug, changes.get(), 0);
  controller->setParamNormalized(CompressorModel::kBypassId, 0.0);
  if (restore || FuzzHost::SaveState(controller) != kept.known)
  {
    IPtr<MemoryStream> stream(new MemoryStream(kept.known));
    Expect(controller->setState(stream.get()), "rewind: restoring the known state failed");
    Check(FuzzHost::SaveState(controller) == kept.known, "rewind: the known state did not come back");
  }
}

void Rewind(Kept& kept)
{
  PluginInstance& plug = *kept.plug;
  if (!plug.Initialized())
    Expect(plug.Initialize(), "rewind: initialize failed");
  plug.Processor()->setProcessing(false);
  plug.Component()->setActive(false);
  if (kept.touched & kLifecycle)
  {
    Expect(plug.Component()->activateBus(kAudio, kInput, 0, true), "rewind: activating the input failed");
    Expect(plug.Component()->activateBus(kAudio, kOutput, 0, true), "rewind: activating the output failed");
  }
  RewindParameters(kept);
  if (kept.touched & kProcessing)
    RewindProcessing(plug);
  kept.touched = 0;
}

void Create(Kept& kept)
{
  kept.plug = FuzzHost::NewInstance();
  IEditController* controller = kept.plug->Controller();
  kept.known = FuzzHost::SaveState(controller);
  for (int i = 0; i < CompressorModel::kParameterCount; ++i)
  {
    const ParamID id = static_cast<ParamID>(i);
    double value;
    std::memcpy(&value, &kept.known[8 * i], sizeof value);
    // The normalised value read back, or one of its neighbours.
    double up = controller->getParamNormalized(id);
    double down = up;
    for (int step = 0; step < 64 && !kept.exact[i]; ++step)
    {
      for (const double n : {up, down})
        if (!kept.exact[i] && controller->normalizedParamToPlain(id, n) == value)
        {
          kept.normalized[i] = n;
          kept.exact[i] = true;
        }
      up = std::nextafter(up, 2.0);
      down = std::nextafter(down, -1.0);
    }
  }
  kept.touched = kProcessing;
  Rewind(kept);
}
} // namespace

void Touched(unsigned what)
{
  State().touched |= what;
}

PluginInstance& Begin()
{
  Kept& kept = State();
  if (!kept.plug)
    Create(kept);
  else
    Rewind(kept);
  FuzzHost::ResetObserved();
  return *kept.plug;
}

void Discard()
{
  Kept& kept = State();
  if (kept.plug)
    FuzzHost::Release(kept.plug);
  kept.touched = 0;
}

const std::vector<uint8_t>& KnownState()
{
  return State().known;
}
} // namespace KeptInstance
