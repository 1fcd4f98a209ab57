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
    const int paramBytes = chunk.Size();
    if (chunk.PutInt32(IsBypassed() ? 1 : 0) == 0)
      return kResultFalse;
    // The values, then the flag. Write results are not checked: a short
    // write is the stream's to tell.
    state->write(chunk.Data(), paramBytes, nullptr);
    state->write(chunk.Data() + paramBytes, chunk.Size() - paramBytes, nullptr);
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
    const int paramBytes = chunk.Size();
    state->read(chunk.Data(), paramBytes, nullptr);
    LoadParameterState(&chunk, 0);

    // The flag's four bytes start as zeros, so a short read that the stream
    // calls a success counts what it delivered.
    if (chunk.Resize(paramBytes + 4) == 0)
      return kResultFalse;
    if (state->read(chunk.Data() + paramBytes, 4, nullptr) != kResultOk)
      return kResultFalse;
    int32_t bypass = 0;
    chunk.GetInt32(&bypass, paramBytes);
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
