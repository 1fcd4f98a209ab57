/*
 * Converts between the saved state's bytes and its values, in the same layout both ways: six
 * doubles, then a 32-bit flag at offset 48. Shifts fix the byte order whatever the machine's own,
 * and memcpy carries the bit patterns over unchanged, so NaN and infinity can be encoded too.
 */
#include "tests/reliability/CompressorModel.h"

#include <cstring>

namespace CompressorModel
{
bool DecodeState(const std::vector<uint8_t>& bytes, State* state)
{
  // Checked before anything is written, so a wrong size leaves `state` untouched.
  if (bytes.size() != static_cast<size_t>(kStateSize))
    return false;
  for (int i = 0; i < kParameterCount; ++i)
  {
    uint64_t bits = 0;
    for (int b = 0; b < 8; ++b)
      bits |= static_cast<uint64_t>(bytes[static_cast<size_t>(8 * i + b)]) << (8 * b);
    std::memcpy(&state->values[i], &bits, sizeof bits);
  }
  uint32_t flag = 0;
  for (int b = 0; b < 4; ++b)
    flag |= static_cast<uint32_t>(bytes[static_cast<size_t>(48 + b)]) << (8 * b);
  std::memcpy(&state->bypass, &flag, sizeof flag);
  return true;
}

std::vector<uint8_t> EncodeState(const double values[kParameterCount], int32_t bypass)
{
  std::vector<uint8_t> bytes;
  for (int i = 0; i < kParameterCount; ++i)
  {
    uint64_t bits;
    std::memcpy(&bits, &values[i], sizeof bits);
    for (int b = 0; b < 8; ++b)
      bytes.push_back(static_cast<uint8_t>(bits >> (8 * b)));
  }
  uint32_t flag;
  std::memcpy(&flag, &bypass, sizeof flag);
  for (int b = 0; b < 4; ++b)
    bytes.push_back(static_cast<uint8_t>(flag >> (8 * b)));
  return bytes;
}
} // namespace CompressorModel
