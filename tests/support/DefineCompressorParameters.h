#pragma once

#include "platform/iplug/IPlugBase.h"
#include "tests/support/CompressorParameterTable.h"

// Defines parameters 0..5 of `plug` from the table, with shape 2, as the
// compressor's constructor does.
inline void DefineCompressorParameters(IPlugBase& plug)
{
  for (int i = 0; i < CompressorParameterTable::kCount; ++i)
  {
    const CompressorParameterTable::Parameter& row = CompressorParameterTable::kParameters[i];
    IParam* param = plug.GetParam(i);
    param->DefineDoubleParameter(row.name, row.label, "", row.defaultValue, row.minValue, row.maxValue, row.step, 1.0);
    param->SetParameterShape(CompressorParameterTable::kShape);
  }
}
