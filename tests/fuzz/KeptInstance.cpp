#include "tests/fuzz/KeptInstance.h"

#include "tests/fuzz/FuzzHost.h"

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

// One process call of `frames` silent samples.
void ProcessSilence(PluginInstance& plug, int frames)
{
  ProcessBuffers buffers(kSample64, 1, 1, frames);
  buffers.FillInputs([](int, int) { return 0.0; });
  buffers.Data().numSamples = frames;
  Expect(plug.Processor()->process(buffers.Data()), "rewind: process failed");
}

// The smoother keeps its last output between blocks. At a rate of 2 Hz its
// poles are below 1e-20, so one silent sample sets it to unity gain exactly
// whatever it held; then the usual set-up.
void RewindProcessing(PluginInstance& plug)
{
  Expect(plug.Setup(2.0, kBlock, kSample64), "rewind: set-up at 2 Hz failed");
  ProcessSilence(plug, 1);
  Expect(plug.Setup(kRate, kBlock, kSample64), "rewind: set-up failed");
}

// Brings the controller's values and the processor's back to the known ones
// through a restore of the known state, when the saved state differs from it
// or the processor may hold values the controller does not show. A restore
// takes the gain table the plug-in keeps staged for the known Slope and
// Softness, where a parameter flush would rebuild it on the audio thread.
void RewindParameters(Kept& kept)
{
  IEditController* controller = kept.plug->Controller();
  if ((kept.touched & kProcessorOutOfStep) == 0 && FuzzHost::SaveState(controller) == kept.known)
    return;
  IPtr<MemoryStream> stream(new MemoryStream(kept.known));
  Expect(controller->setState(stream.get()), "rewind: restoring the known state failed");
  Check(FuzzHost::SaveState(controller) == kept.known, "rewind: the known state did not come back");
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
  kept.known = FuzzHost::SaveState(kept.plug->Controller());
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
