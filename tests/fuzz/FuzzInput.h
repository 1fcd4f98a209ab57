#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Reads a fuzzer's bytes as a stream of small decisions. Past the end every
// read answers zero, so any input, even empty, is a complete script.
class FuzzInput
{
public:
  FuzzInput(const uint8_t* data, size_t size)
    : mData(data)
    , mSize(size)
  {
  }

  bool Empty() const { return mPosition >= mSize; }
  size_t Remaining() const { return mSize - mPosition; }

  uint8_t U8();
  uint16_t U16();
  uint32_t U32();
  int32_t I32() { return static_cast<int32_t>(U32()); }
  bool Bool() { return (U8() & 1) != 0; }

  // 0 .. count - 1 (count > 0).
  uint32_t Below(uint32_t count) { return U16() % count; }

  // A double from its raw 64 bits: any value, NaN and infinities included.
  double RawDouble();

  // 0 .. 1 in steps of 1/65535.
  double Unit() { return U16() / 65535.0; }

  // A value a host might send or a broken one: mostly 0 .. 1, sometimes just
  // outside, NaN, an infinity, a denormal, a huge value or raw bits.
  double HostValue();

  // Up to `maxCount` of the remaining bytes.
  std::vector<uint8_t> Bytes(size_t maxCount);

private:
  const uint8_t* mData;
  size_t mSize;
  size_t mPosition = 0;
};
