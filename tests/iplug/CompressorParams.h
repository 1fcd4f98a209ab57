#pragma once

#include "platform/iplug/IPlugBase.h"

// The compressor's six parameters, as a realistic table for framework tests.
struct ParamRow
{
  const char* name;
  const char* label;
  double defaultValue, minValue, maxValue, step;
};

inline constexpr ParamRow kCompressorParams[] = {
  {"Attack", "ms", 10, 1, 100, 0.1},  {"Release", "ms", 10, 1, 100, 0.1}, {"Threshold", "dB", 0, -40, 0, 0.1},
  {"Slope", "-", 2, 1, 100, 1},       {"Softness", "-", -2, -4, 0, 0.1},  {"Makeup Gain", "-", 0, 0, 40, 0.1},
};
inline constexpr int kNumCompressorParams = 6;

// Defines the six parameters with shape 2, as the compressor does.
inline void DefineCompressorParams(IPlugBase& plug)
{
  for (int i = 0; i < kNumCompressorParams; ++i)
  {
    const ParamRow& r = kCompressorParams[i];
    IParam* p = plug.GetParam(i);
    p->DefineDoubleParameter(r.name, r.label, "", r.defaultValue, r.minValue, r.maxValue, r.step, 1.0);
    p->SetParameterShape(2.0);
  }
}
