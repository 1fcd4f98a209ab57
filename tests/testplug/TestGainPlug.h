#pragma once

#include "platform/iplug/IPlugVST3.h"

// A mono gain stage on the framework, for host-level tests:
//   out = in * 10^(gain/20) + offset
// The gain factor and the offset are taken into members only in
// ApplyParameterChange, so a value the host merely stores does not reach the
// audio until it is applied. Like the compressor's filters, the hooks throw
// when they get what they can't use: ResetFilterChain below 2 Hz,
// ProcessBlock before a usable rate, ApplyParameterChange for "Steps" 100.
class TestGainPlug : public IPlugVST3
{
public:
  TestGainPlug();

  void ResetFilterChain() override;
  void ApplyParameterChange(int paramIdx) override;
  void ProcessBlock(double** inputs, double** outputs, int nFrames) override;

private:
  double mGain = 1.0;
  double mOffset = 0.0;
  int mRate = 0;
};
