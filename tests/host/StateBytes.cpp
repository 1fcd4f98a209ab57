/*
 * Writes and reads the saved-state layout by shifting single bytes, so the result does not depend
 * on the machine's byte order. The readers take positions from the parameter count, which must
 * match the count the bytes were written with.
 */
#include "tests/host/StateBytes.h"

#include <cstring>

namespace Vst3TestHost
{
std::vector<uint8_t> StateBytes(const std::vector<double>& values, int32_t bypass)
{
  std::vector<uint8_t> bytes;
  for (double v : values)
  {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    // Lowest byte first: 1.0 has the bits 0x3FF0000000000000 and becomes six zero bytes, then F0,
    // 3F.
    for (int i = 0; i < 8; ++i)
      bytes.push_back(static_cast<uint8_t>(bits >> (8 * i)));
  }
  const uint32_t flag = static_cast<uint32_t>(bypass);
  for (int i = 0; i < 4; ++i)
    bytes.push_back(static_cast<uint8_t>(flag >> (8 * i)));
  return bytes;
}

double StateValue(const std::vector<uint8_t>& bytes, int index)
{
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i)
    bits |= static_cast<uint64_t>(bytes.at(static_cast<size_t>(index * 8 + i))) << (8 * i);
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

std::vector<double> StateValues(const std::vector<uint8_t>& bytes, int count)
{
  std::vector<double> values;
  for (int p = 0; p < count; ++p)
    values.push_back(StateValue(bytes, p));
  return values;
}

int32_t StateBypass(const std::vector<uint8_t>& bytes, int count)
{
  // With count 2 the flag is bytes 16 to 19; bytes that are too short make at() throw
  // std::out_of_range.
  uint32_t flag = 0;
  for (int i = 0; i < 4; ++i)
    flag |= static_cast<uint32_t>(bytes.at(static_cast<size_t>(count * 8 + i))) << (8 * i);
  return static_cast<int32_t>(flag);
}
} // namespace Vst3TestHost
