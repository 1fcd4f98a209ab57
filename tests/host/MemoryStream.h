#pragma once

#include "platform/vst3/FUnknownImpl.h"
#include "platform/vst3/IPtr.h"

#include "platform/vst3/IBStream.h"

#include <cstdint>
#include <vector>

namespace Vst3TestHost
{
using namespace Steinberg;

// A host stream over a byte vector (IBStream and ISizeableStream), with
// switches for the ways real host streams misbehave:
// - a short stream is one with fewer bytes; a read past the end delivers
//   what is there and answers ShortReadResult (kResultOk by default, as
//   memory streams do; set kResultFalse for streams that report it);
// - FailReadsAt(p): a read that would touch any byte at or after position
//   p delivers nothing and answers kResultFalse;
// - SetReadOnly: writes answer kNotImplemented (as preset-load windows do);
// - FailWrites: writes deliver nothing and answer kResultFalse;
// - LimitSize(n): a full device: a write stores only the bytes before
//   position n, answering kResultOk while it stores any, else kResultFalse;
// - SetMaxWriteSize(n): each write stores at most n bytes (and answers
//   kResultOk), as pipes and sockets do.
// Every read and write is logged. Single-threaded.
class MemoryStream : public FUnknownImpl<IBStream, ISizeableStream>
{
public:
  struct Access
  {
    int64 position;
    int32 requested;
    int32 delivered;
    tresult result;
  };

  MemoryStream() = default;
  explicit MemoryStream(std::vector<uint8_t> bytes);

  tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead) override;
  tresult PLUGIN_API write(void* buffer, int32 numBytes, int32* numBytesWritten) override;
  tresult PLUGIN_API seek(int64 pos, int32 mode, int64* result) override;
  tresult PLUGIN_API tell(int64* pos) override;
  tresult PLUGIN_API getStreamSize(int64& size) override;
  tresult PLUGIN_API setStreamSize(int64 size) override;

  // What a read that delivers fewer bytes than asked answers.
  void SetShortReadResult(tresult result) { mShortReadResult = result; }
  // Reads touching bytes at or after `position` fail; negative: off.
  void FailReadsAt(int64 position) { mFailReadsAt = position; }
  void SetReadOnly(bool readOnly) { mReadOnly = readOnly; }
  void FailWrites(bool fail) { mFailWrites = fail; }
  void LimitSize(int64 size) { mSizeLimit = size; }
  void SetMaxWriteSize(int32 size) { mMaxWriteSize = size; }

  // Moves the position back to 0 (as a host does before restoring).
  void Rewind() { mPosition = 0; }

  const std::vector<uint8_t>& Bytes() const { return mBytes; }
  int64 Position() const { return mPosition; }
  const std::vector<Access>& Reads() const { return mReads; }
  const std::vector<Access>& Writes() const { return mWrites; }

private:
  std::vector<uint8_t> mBytes;
  int64 mPosition = 0;
  tresult mShortReadResult = kResultOk;
  int64 mFailReadsAt = -1;
  bool mReadOnly = false;
  bool mFailWrites = false;
  int64 mSizeLimit = -1;
  int32 mMaxWriteSize = -1;
  std::vector<Access> mReads;
  std::vector<Access> mWrites;
};
} // namespace Vst3TestHost
