#pragma once

#include "platform/vst3/VstTypes.h"

#include <cstdint>
#include <vector>

// What the compressor shows a host, written down here on its own so tests can
// check the bundle against it: the class ID, the six parameters with their
// ranges and defaults, the shape mapping, and the extra host parameters.
namespace CompressorModel
{
constexpr int kParameterCount = 6;
constexpr Steinberg::uint32 kPresetId = 0x70727374;
constexpr Steinberg::uint32 kBypassId = 0x62706173;
constexpr int kStateSize = 52;

struct Parameter
{
  const char* name;
  double minValue;
  double maxValue;
  double defaultValue;
};

inline constexpr Parameter kParameters[kParameterCount] = {
  {"Attack", 1., 100., 10.},   {"Release", 1., 100., 10.}, {"Threshold", -40., 0., 0.},
  {"Slope", 1., 100., 2.},     {"Softness", -4., 0., -2.}, {"Makeup Gain", 0., 40., 0.},
};

// The class ID in memory order.
inline const char* ClassId()
{
  static const char cid[16] = {'\xF2', '\xAE', '\xE7', '\x0D', '\x00', '\xDE', '\x4F', '\x4E',
                               'Z',    'o',    'v',    'n',    '6',    'm',    '9',    'f'};
  return cid;
}

// The shape exponent of every parameter.
constexpr double kShape = 2.0;

// value = min + n^shape (max - min), capped at the maximum (no lower cap).
// n^shape is the library's pow, which is not always n * n to the last bit:
// the exponent is read at run time so no compiler turns it into n * n.
double PlainFromNormalized(int index, double normalized);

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
