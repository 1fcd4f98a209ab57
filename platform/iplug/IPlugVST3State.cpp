// The edit-controller state of IPlugVST3: every parameter value as a
// little-endian binary64, then the bypass flag as a little-endian int32.
// No header, no version; bytes after the flag are never read.
#include "platform/iplug/IPlugVST3.h"

#include "platform/vst3/Guard.h"

#include <cstdint>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
// Writes all `size` bytes, in as many writes as the stream needs; false as
// soon as a write fails or takes nothing.
bool WriteAll(IBStream* stream, const uint8_t* bytes, int32 size)
{
  while (size > 0)
  {
    int32 written = 0;
    if (stream->write(const_cast<uint8_t*>(bytes), size, &written) != kResultOk || written <= 0)
      return false;
    written = written < size ? written : size;
    bytes += written;
    size -= written;
  }
  return true;
}
} // namespace

tresult IPlugVST3::getControllerState(IBStream* state)
{
  return guardedCall(kInternalError, [&]() -> tresult {
    VST3_GUARD(state, kInvalidArgument);
    // Neither the chunk's growth nor the host's stream runs under
    // InstanceLock: SaveParameterState holds it only to read the values.
    ByteChunk chunk;
    if (!SaveParameterState(&chunk))
      return kResultFalse;
    const int paramBytes = chunk.Size();
    if (chunk.PutInt32(IsBypassed() ? 1 : 0) == 0)
      return kResultFalse;
    // The values, then the flag. A state the stream did not take in full
    // is not saved.
    if (!WriteAll(state, chunk.Data(), paramBytes) ||
        !WriteAll(state, chunk.Data() + paramBytes, chunk.Size() - paramBytes))
      return kResultFalse;
    return kResultOk;
  });
}

tresult IPlugVST3::setControllerState(IBStream* state)
{
  return guardedCall(kInternalError, [&]() -> tresult {
    VST3_GUARD(state, kInvalidArgument);
    // The stream is read and the new values are prepared before
    // InstanceLock, which is held only to store and apply them.
    const ChangePreparation preparation(*this);

    // Start from the current values: whatever the stream doesn't deliver
    // keeps its value.
    ByteChunk chunk;
    SaveParameterState(&chunk);
    if (chunk.Size() == 0)
      return kResultFalse;
    state->read(chunk.Data(), chunk.Size(), nullptr);
    // The flag's four bytes start as zeros, so a short read that the stream
    // calls a success counts what it delivered.
    ByteChunk flag;
    const bool flagRead = flag.Resize(4) == 4 && state->read(flag.Data(), 4, nullptr) == kResultOk;
    if (preparation.Needed())
      PrepareParameterState(&chunk, 0);

    WDL_MutexLock lock(&InstanceLock);
    LoadParameterState(&chunk, 0);
    if (!flagRead)
      return kResultFalse;
    int32_t bypass = 0;
    flag.GetInt32(&bypass, 0);
    SetBypassed(bypass != 0);
    RefreshParameterControls();
    return kResultOk;
  });
}

tresult IPlugVST3::setComponentState(IBStream* /*state*/)
{
  return kResultOk;
}
