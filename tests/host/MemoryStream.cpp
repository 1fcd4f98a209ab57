/*
 * Serves a byte stream from memory that can be told to misbehave. Reads and writes share one
 * position in mBytes, and the limits and failure settings shorten or refuse them. Each read or
 * write, refused ones included, is logged with its starting position, requested size, transferred
 * size and result; seeks and size changes are not logged.
 */
#include "tests/host/MemoryStream.h"

#include <algorithm>
#include <cstring>

namespace Vst3TestHost
{
MemoryStream::MemoryStream(std::vector<uint8_t> bytes)
  : mBytes(std::move(bytes))
{
}

tresult PLUGIN_API MemoryStream::read(void* buffer, int32 numBytes, int32* numBytesRead)
{
  if (numBytesRead)
    *numBytesRead = 0;
  if (numBytes < 0 || (!buffer && numBytes > 0))
  {
    mReads.push_back({mPosition, numBytes, 0, kInvalidArgument});
    return kInvalidArgument;
  }
  // Refuses the whole read, moving nothing, if it would pass the mark. With the mark at 8 and the
  // position at 4, reading 4 bytes works and reading 5 fails.
  if (mFailReadsAt >= 0 && numBytes > 0 && mPosition + numBytes > mFailReadsAt)
  {
    mReads.push_back({mPosition, numBytes, 0, kResultFalse});
    return kResultFalse;
  }
  // The position may lie beyond the end after a seek or a shrink; clamping to zero makes that an
  // empty read.
  const int64 available = std::max<int64>(0, static_cast<int64>(mBytes.size()) - mPosition);
  const int32 delivered = static_cast<int32>(std::min<int64>(available, numBytes));
  if (delivered > 0)
    std::memcpy(buffer, mBytes.data() + mPosition, static_cast<size_t>(delivered));
  mPosition += delivered;
  if (numBytesRead)
    *numBytesRead = delivered;
  // A short read still delivers its bytes and count; only the result code is configurable. With 10
  // bytes and the position at 8, a request for 4 delivers 2.
  const tresult result = delivered < numBytes ? mShortReadResult : kResultOk;
  mReads.push_back({mPosition - delivered, numBytes, delivered, result});
  return result;
}

tresult PLUGIN_API MemoryStream::write(void* buffer, int32 numBytes, int32* numBytesWritten)
{
  if (numBytesWritten)
    *numBytesWritten = 0;
  tresult result = kResultOk;
  // The order decides which result wins: read-only comes before a forced failure, and that before
  // bad arguments.
  if (mReadOnly)
    result = kNotImplemented;
  else if (mFailWrites)
    result = kResultFalse;
  else if (numBytes < 0 || (!buffer && numBytes > 0))
    result = kInvalidArgument;
  int32 taken = numBytes;
  // A write cut by this cap still reports success, so the caller has to look at numBytesWritten: a
  // cap of 4 turns a request for 10 into 4.
  if (result == kResultOk && mMaxWriteSize >= 0)
    taken = std::min(taken, mMaxWriteSize);
  if (result == kResultOk && mSizeLimit >= 0)
  {
    // With a limit of 10 and the position at 8, a request for 5 stores 2 and succeeds; the next
    // one finds no room and fails.
    taken = static_cast<int32>(std::min<int64>(taken, std::max<int64>(0, mSizeLimit - mPosition)));
    if (taken == 0 && numBytes > 0)
      result = kResultFalse;
  }
  if (result != kResultOk)
  {
    mWrites.push_back({mPosition, numBytes, 0, result});
    return result;
  }
  // Writing beyond the end fills the gap with zeros: 2 bytes at position 6 of a 4-byte stream make
  // it 8 long, with bytes 4 and 5 zero.
  const size_t end = static_cast<size_t>(mPosition) + static_cast<size_t>(taken);
  if (end > mBytes.size())
    mBytes.resize(end);
  if (taken > 0)
    std::memcpy(mBytes.data() + mPosition, buffer, static_cast<size_t>(taken));
  mWrites.push_back({mPosition, numBytes, taken, kResultOk});
  mPosition = static_cast<int64>(end);
  if (numBytesWritten)
    *numBytesWritten = taken;
  return kResultOk;
}

tresult PLUGIN_API MemoryStream::seek(int64 pos, int32 mode, int64* result)
{
  int64 base = 0;
  if (mode == IBStream::kIBSeekCur)
    base = mPosition;
  else if (mode == IBStream::kIBSeekEnd)
    base = static_cast<int64>(mBytes.size());
  else if (mode != IBStream::kIBSeekSet)
    return kInvalidArgument;
  const int64 target = base + pos;
  if (target < 0)
    return kInvalidArgument;
  // Only negative targets are refused. A position beyond the end is kept, and the stream does not
  // grow until something is written.
  mPosition = target;
  if (result)
    *result = mPosition;
  return kResultOk;
}

tresult PLUGIN_API MemoryStream::tell(int64* pos)
{
  if (!pos)
    return kInvalidArgument;
  *pos = mPosition;
  return kResultOk;
}

tresult PLUGIN_API MemoryStream::getStreamSize(int64& size)
{
  size = static_cast<int64>(mBytes.size());
  return kResultOk;
}

tresult PLUGIN_API MemoryStream::setStreamSize(int64 size)
{
  if (size < 0 || mReadOnly)
    return kResultFalse;
  // Growth adds zero bytes. The position stays where it was, even if the stream now ends before
  // it.
  mBytes.resize(static_cast<size_t>(size));
  return kResultOk;
}
} // namespace Vst3TestHost
