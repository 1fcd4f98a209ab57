#pragma once

#include <cstdint>
#include <vector>

// A growable byte buffer for parameter state and presets. Numbers are
// stored little-endian whatever the machine, so a chunk's bytes are the
// bytes a host saves.
//
// Appends answer the buffer's new size. When the buffer cannot grow, it is
// left empty and the append answers 0, so "size is still positive after an
// append" is how a writer tells success. Reads take a start position and
// answer the position after the value, or -1 when fewer bytes than needed
// remain there (the output is then untouched).
// [main thread; may allocate]
class ByteChunk
{
public:
  // Appends `size` raw bytes; a negative size counts as 0.
  int Put(const void* data, int size);

  // Copies `size` bytes from `startPos` into `data`.
  int Get(void* data, int size, int startPos) const;

  // Appends 8 bytes: the IEEE 754 binary64 pattern of `value`, little-endian.
  int PutDouble(double value);

  // Reads 8 little-endian bytes at `startPos` as a binary64.
  int GetDouble(double* value, int startPos) const;

  // Appends 4 bytes: `value` in two's complement, little-endian.
  int PutInt32(int32_t value);

  // Reads 4 little-endian bytes at `startPos` as a signed 32-bit integer.
  int GetInt32(int32_t* value, int startPos) const;

  // Number of bytes held.
  int Size() const;

  // Sets the size to `newSize` (negative counts as 0); new bytes are zero.
  // Answers the new size, or 0 (buffer emptied) when it cannot grow.
  int Resize(int newSize);

  // Removes every byte.
  void Clear();

  // The bytes, or null when empty.
  uint8_t* Data();
  const uint8_t* Data() const;

private:
  // Appends the low `count` bytes of `bits`, least significant first.
  int PutLittleEndian(uint64_t bits, int count);

  // Reads `count` bytes at `startPos`, least significant first.
  int GetLittleEndian(uint64_t* bits, int count, int startPos) const;

  std::vector<uint8_t> mBytes;
};
