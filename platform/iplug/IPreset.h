#pragma once

#include "platform/iplug/ByteChunk.h"

#include <string>

// One preset slot: whether it holds values, its name and the parameter
// values in the layout of IPlugBase::SaveParameterState.
struct IPreset
{
  bool initialized = false;
  std::string name;
  ByteChunk chunk;
};
