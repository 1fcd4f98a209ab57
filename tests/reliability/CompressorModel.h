#pragma once

#include "platform/vst3/VstTypes.h"
#include "tests/support/CompressorParameterTable.h"

#include <cstdint>
#include <vector>

// What the compressor shows a host, written down here on its own so tests can
// check the bundle against it: the class ID, the six parameters with their
// ranges and defaults, the shape mapping, and the extra host parameters.
namespace CompressorModel
{
constexpr int kParameterCount = CompressorParameterTable::kCount;
constexpr Steinberg::uint32 kPresetId = 0x70727374;
constexpr Steinberg::uint32 kBypassId = 0x62706173;
constexpr int kStateSize = 52;

// The six parameters: the tests' shared table.
using CompressorParameterTable::kParameters;
using CompressorParameterTable::Parameter;

// The class ID in memory order.
inline const char* ClassId()
{
  static const char cid[16] = {'\xF2', '\xAE', '\xE7', '\x0D', '\x00', '\xDE', '\x4F', '\x4E',
                               'Z',    'o',    'v',    'n',    '6',    'm',    '9',    'f'};
  return cid;
}

// The plain value the plug-in reads for a normalised one.
using CompressorParameterTable::PlainFromNormalized;

// The six values and the bypass flag of a saved state (52 bytes, little-endian).
struct State
{
  double values[kParameterCount];
  int32_t bypass;
};

// Decodes a saved state; false unless it is exactly kStateSize bytes.
bool DecodeState(const std::vector<uint8_t>& bytes, State* state);

// Encodes six values and a bypass flag as the plug-in stores them.
std::vector<uint8_t> EncodeState(const double values[kParameterCount], int32_t bypass);
} // namespace CompressorModel
