/*
 * Sets up a mono effect from the kParams table and runs it as one multiply and one add per sample.
 * ApplyParameterChange turns a parameter value into mGain or mOffset, and ProcessBlock reads those
 * two. The constructor calls ResetFilterChain itself, so a construction that succeeds leaves mRate
 * at 2 or more.
 */
#include "tests/testplug/TestGainPlug.h"

#include "tests/testplug/TestPlugIdentity.h"

#include <cmath>
#include <stdexcept>

using namespace TestPlugIdentity;

TestGainPlug::TestGainPlug()
  : IPlugVST3(kNumParams, "1-1", kNumPresets, kName, "", kVendor, kVendorVersion, kUniqueId, kMakerId, 0, false, false,
              false, 0)
{
  for (int i = 0; i < kNumParams; ++i)
  {
    const Row& r = kParams[i];
    IParam* param = GetParam(i);
    param->DefineDoubleParameter(r.name, r.label, "", r.defaultValue, r.minValue, r.maxValue, r.step, 1.0);
    param->SetParameterShape(r.shape);
  }
  MakeDefaultPresetFromCurrent("Unity", kNumPresets);
  ResetFilterChain();
}

void TestGainPlug::ResetFilterChain()
{
  WDL_MutexLock lock(&InstanceLock);
  const double fs = GetSampleRate();
  // Written as a negation so that NaN is refused too. The test comes before the cast, so a refused
  // rate leaves mRate as it was.
  if (!(fs >= 2.0))
    throw std::out_of_range("sample rate below 2 Hz");
  mRate = static_cast<int>(fs);
}

void TestGainPlug::ApplyParameterChange(int paramIdx)
{
  WDL_MutexLock lock(&InstanceLock);
  const IParam* param = GetParam(paramIdx);
  if (!param)
    return;
  const double v = param->Value();
  switch (paramIdx)
  {
  case kGain:
    // Decibels to a linear factor: -40 gives 0.01 and 0 gives 1.
    mGain = std::pow(10.0, v / 20.0);
    break;
  case kOffset:
    mOffset = v;
    break;
  case kSteps:
    if (v >= kStepsRejected)
      throw std::out_of_range("steps rejected");
    break;
  }
}

void TestGainPlug::ProcessBlock(double** inputs, double** outputs, int nFrames)
{
  if (mRate <= 0)
    throw std::runtime_error("no sample rate");
  const double* in = inputs[0];
  double* out = outputs[0];
  for (int i = 0; i < nFrames; ++i)
    out[i] = in[i] * mGain + mOffset;
}
