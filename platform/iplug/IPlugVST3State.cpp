// The edit-controller state of IPlugVST3: every parameter value as a
// little-endian binary64, then the bypass flag as a little-endian int32.
// No header, no version; bytes after the flag are never read.
#include "platform/iplug/IPlugVST3.h"

#include <cstdint>

using namespace Steinberg;
using namespace Steinberg::Vst;

tresult IPlugVST3::getControllerState(IBStream* state)
{
  try
  {
    if (!state)
      return kInvalidArgument;
    WDL_MutexLock lock(&InstanceLock);
    ByteChunk chunk;
    if (!SaveParameterState(&chunk))
      return kResultFalse;
    // Write results are not checked: a short write is the stream's to tell.
    if (chunk.Size() > 0)
      state->write(chunk.Data(), chunk.Size(), nullptr);
    const uint32_t bypass = IsBypassed() ? 1u : 0u;
    uint8_t flag[4] = {static_cast<uint8_t>(bypass), static_cast<uint8_t>(bypass >> 8),
                       static_cast<uint8_t>(bypass >> 16), static_cast<uint8_t>(bypass >> 24)};
    state->write(flag, 4, nullptr);
    return kResultOk;
  }
  catch (...)
  {
    return kInternalError;
  }
}

tresult IPlugVST3::setControllerState(IBStream* state)
{
  try
  {
    if (!state)
      return kInvalidArgument;
    WDL_MutexLock lock(&InstanceLock);

    // Start from the current values: whatever the stream doesn't deliver
    // keeps its value.
    ByteChunk chunk;
    SaveParameterState(&chunk);
    if (chunk.Size() == 0)
      return kResultFalse;
    state->read(chunk.Data(), chunk.Size(), nullptr);
    LoadParameterState(&chunk, 0);

    uint8_t flag[4] = {0, 0, 0, 0};
    if (state->read(flag, 4, nullptr) != kResultOk)
      return kResultFalse;
    const uint32_t bypass = uint32_t(flag[0]) | uint32_t(flag[1]) << 8 | uint32_t(flag[2]) << 16 |
                            uint32_t(flag[3]) << 24;
    SetBypassed(bypass != 0);
    RefreshParameterControls();
    return kResultOk;
  }
  catch (...)
  {
    return kInternalError;
  }
}

tresult IPlugVST3::setComponentState(IBStream* /*state*/)
{
  return kResultOk;
}
