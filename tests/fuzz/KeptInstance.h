#pragma once

#include "tests/host/Vst3TestHost.h"

#include <cstdint>
#include <vector>

// The compressor a fuzz target keeps from one input to the next, and the
// rewind that brings it back to one known state before each input, since
// creating an instance costs more than most inputs do.
//
// The known state: initialised, inactive, both buses active; every
// parameter at its preset value in the controller and the processor,
// bypass off; set up for 44100 Hz, 1024 frames, 64-bit; the gain smoother
// resting at unity gain. A new instance is brought there too, so an input
// meets the same instance whether it is the first or the thousandth.
namespace KeptInstance
{
using namespace Steinberg;

// What an input did beyond the edit-controller state, so that the rewind
// undoes only that. Targets report each kind before doing it.
enum Touch : unsigned
{
  // setupProcessing, or audio processed (rate, buffers, the smoother).
  kProcessing = 1u << 0,
  // The controller's values may differ from what the processor applied
  // (setParamNormalized after the processor took values).
  kProcessorOutOfStep = 1u << 1,
  // initialize/terminate, bus activation.
  kLifecycle = 1u << 2,
};
void Touched(unsigned what);

// The kept instance (created on first use), rewound to the known state;
// also starts a new digest of what the input observes (FuzzHost::Observe).
Vst3TestHost::PluginInstance& Begin();

// Releases the kept instance, checking that it went away; the next Begin()
// creates a new one.
void Discard();

// The edit-controller state of the known state.
const std::vector<uint8_t>& KnownState();
} // namespace KeptInstance
