#pragma once

#include "platform/vst3/FUnknown.h"

namespace Steinberg
{
/// A host byte stream. Reads and writes may be partial: callers loop or
/// check the count. A load stream may be a read-only window into a larger
/// file: positions count from the start of the window. [main thread]
class IBStream : public FUnknown
{
public:
  enum IStreamSeekMode : int32
  {
    kIBSeekSet = 0,
    kIBSeekCur = 1,
    kIBSeekEnd = 2
  };

  /// Reads up to `numBytes`; the count read goes to `*numBytesRead` if it is
  /// not null.
  virtual tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead) = 0; // slot 3
  /// Writes up to `numBytes`; the count written goes to `*numBytesWritten`
  /// if it is not null.
  virtual tresult PLUGIN_API write(void* buffer, int32 numBytes, int32* numBytesWritten) = 0; // slot 4
  /// Moves to `pos` relative to `mode`; the new position goes to `*result`
  /// if it is not null.
  virtual tresult PLUGIN_API seek(int64 pos, int32 mode, int64* result) = 0; // slot 5
  /// The current position.
  virtual tresult PLUGIN_API tell(int64* pos) = 0; // slot 6

  static constexpr TUID iid = VST3_UID(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);
};

/// A stream whose size can be read and set. Through a load window it may
/// report the whole file's size.
class ISizeableStream : public FUnknown
{
public:
  virtual tresult PLUGIN_API getStreamSize(int64& size) = 0; // slot 3
  virtual tresult PLUGIN_API setStreamSize(int64 size) = 0;  // slot 4

  static constexpr TUID iid = VST3_UID(0x04F9549E, 0xE02F4E6E, 0x87E86A87, 0x47F4E17F);
};
} // namespace Steinberg
