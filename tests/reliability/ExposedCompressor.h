#pragma once

#include "plugin/VeskCompressor.h"

// The compressor built into the test program (not loaded from its bundle),
// so a test can reach what only the plug-in object offers: editor edits
// (SetParameterFromGUI) and the settings its filters hold. It adds nothing
// to the compressor's behaviour.
class ExposedCompressor : public VeskCompressor
{
public:
  double PowerMemory() const { return powerFilter.get_memory(); }
  double SmootherAttack() const { return attackReleaseFilter.get_attack(); }
  double SmootherRelease() const { return attackReleaseFilter.get_release(); }
  double Threshold() const { return gainCompressorFilter.get_threshold(); }
  double Slope() const { return gainCompressorFilter.get_slope(); }
  double Softness() const { return gainCompressorFilter.get_softness(); }
  long long GainTableBuilds() const { return gainTableBuilds.load(); }
};
