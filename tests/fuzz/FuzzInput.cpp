/*
 * Turns the fuzzer's bytes into integers, doubles and byte runs, moving one shared position
 * forward. Wider reads are built from U8, so they inherit its zero answer past the end, even when
 * the input stops in the middle of a number.
 */
#include "tests/fuzz/FuzzInput.h"

#include <cstring>
#include <limits>

uint8_t FuzzInput::U8()
{
  return mPosition < mSize ? mData[mPosition++] : 0;
}

uint16_t FuzzInput::U16()
{
  // The low byte is read in its own statement because C++ does not fix the order in which operands
  // of | are evaluated. Bytes 0x34, 0x12 give 0x1234 on any machine.
  const uint16_t low = U8();
  return static_cast<uint16_t>(low | (U8() << 8));
}

uint32_t FuzzInput::U32()
{
  const uint32_t low = U16();
  return low | (static_cast<uint32_t>(U16()) << 16);
}

double FuzzInput::RawDouble()
{
  const uint64_t low = U32();
  const uint64_t bits = low | (static_cast<uint64_t>(U32()) << 32);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

double FuzzInput::HostValue()
{
  static const double kEdgeValues[] = {0.0,
                                       1.0,
                                       0.5,
                                       -0.0,
                                       -1e-9,
                                       1.0 + 1e-12,
                                       -1.0,
                                       2.0,
                                       std::numeric_limits<double>::quiet_NaN(),
                                       -std::numeric_limits<double>::quiet_NaN(),
                                       std::numeric_limits<double>::infinity(),
                                       -std::numeric_limits<double>::infinity(),
                                       std::numeric_limits<double>::denorm_min(),
                                       std::numeric_limits<double>::max(),
                                       -std::numeric_limits<double>::max(),
                                       std::numeric_limits<double>::epsilon()};
  // Of 256 kinds, 160 give Unit(), 80 pick an edge value, five for each of the 16, and 16 give raw
  // bits.
  const uint8_t kind = U8();
  if (kind < 160)
    return Unit();
  if (kind < 240)
    return kEdgeValues[kind % (sizeof kEdgeValues / sizeof kEdgeValues[0])];
  return RawDouble();
}

std::vector<uint8_t> FuzzInput::Bytes(size_t maxCount)
{
  const size_t count = maxCount < Remaining() ? maxCount : Remaining();
  std::vector<uint8_t> bytes(mData + mPosition, mData + mPosition + count);
  mPosition += count;
  return bytes;
}
