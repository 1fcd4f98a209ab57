/*
 * Keeps raw bytes and fixed-width numbers in one vector. The number writers turn a value into its
 * bit pattern and go through PutLittleEndian to Put; the readers go the opposite way through
 * GetLittleEndian to Get, so the bounds check sits in one place. A reader walks the buffer by
 * passing each returned position as the next start.
 */
#include "platform/iplug/ByteChunk.h"

#include <climits>
#include <cstring>
#include <new>
#include <stdexcept>

int ByteChunk::Put(const void* data, int size)
{
  if (size <= 0 || !data)
    return Size();
  const int oldSize = Size();
  if (size > INT_MAX - oldSize || Resize(oldSize + size) == 0)
    return 0;
  std::memcpy(mBytes.data() + oldSize, data, static_cast<size_t>(size));
  return Size();
}

int ByteChunk::Get(void* data, int size, int startPos) const
{
  // Subtracting keeps the test free of overflow, which startPos + size could hit. With 10 bytes
  // held and size 8, start 2 passes and start 3 answers -1.
  if (size < 0 || startPos < 0 || startPos > Size() - size)
    return -1;
  if (size > 0)
    std::memcpy(data, mBytes.data() + startPos, static_cast<size_t>(size));
  return startPos + size;
}

int ByteChunk::PutDouble(double value)
{
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return PutLittleEndian(bits, 8);
}

int ByteChunk::GetDouble(double* value, int startPos) const
{
  uint64_t bits;
  const int pos = GetLittleEndian(&bits, 8, startPos);
  if (pos >= 0)
    std::memcpy(value, &bits, sizeof bits);
  return pos;
}

int ByteChunk::PutInt32(int32_t value)
{
  return PutLittleEndian(static_cast<uint32_t>(value), 4);
}

int ByteChunk::GetInt32(int32_t* value, int startPos) const
{
  uint64_t bits;
  const int pos = GetLittleEndian(&bits, 4, startPos);
  if (pos >= 0)
  {
    // Copying the 32-bit pattern restores the sign: 0xFFFFFFFF becomes -1.
    const uint32_t word = static_cast<uint32_t>(bits);
    std::memcpy(value, &word, sizeof word);
  }
  return pos;
}

int ByteChunk::Size() const
{
  return static_cast<int>(mBytes.size());
}

int ByteChunk::Resize(int newSize)
{
  try
  {
    mBytes.resize(newSize > 0 ? static_cast<size_t>(newSize) : 0u);
  }
  catch (const std::bad_alloc&)
  {
    Clear();
    return 0;
  }
  catch (const std::length_error&)
  {
    Clear();
    return 0;
  }
  return Size();
}

void ByteChunk::Clear()
{
  mBytes.clear();
}

uint8_t* ByteChunk::Data()
{
  return mBytes.empty() ? nullptr : mBytes.data();
}

const uint8_t* ByteChunk::Data() const
{
  return mBytes.empty() ? nullptr : mBytes.data();
}

int ByteChunk::PutLittleEndian(uint64_t bits, int count)
{
  uint8_t bytes[8];
  // `count` must not exceed 8, the size of `bytes`. The value 0x0102 with count 4 gives 02 01 00
  // 00.
  for (int i = 0; i < count; ++i)
    bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
  return Put(bytes, count);
}

int ByteChunk::GetLittleEndian(uint64_t* bits, int count, int startPos) const
{
  uint8_t bytes[8];
  const int pos = Get(bytes, count, startPos);
  if (pos < 0)
    return -1;
  // Starts at zero so that a 4-byte read leaves the upper half clear.
  uint64_t value = 0;
  for (int i = 0; i < count; ++i)
    value |= static_cast<uint64_t>(bytes[i]) << (8 * i);
  *bits = value;
  return pos;
}
