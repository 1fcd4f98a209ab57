#pragma once

// The compressor's six parameters as the tests expect them, written down
// here once, apart from the plug-in's own table, so that tests check the
// plug-in against it.
namespace CompressorParameterTable
{
struct Parameter
{
  const char* name;
  const char* label;
  double defaultValue;
  double minValue;
  double maxValue;
  double step;
  // The normalised default the host is given: sqrt((default - min) / (max - min)).
  double defaultNormalized;
};

inline constexpr int kCount = 6;

// In index order; the index is also the host's parameter identifier.
inline constexpr Parameter kParameters[kCount] = {
    {"Attack", "ms", 10., 1., 100., 0.1, 0.30151134457776363},
    {"Release", "ms", 10., 1., 100., 0.1, 0.30151134457776363},
    {"Threshold", "dB", 0., -40., 0., 0.1, 1.0},
    {"Slope", "-", 2., 1., 100., 1., 0.10050378152592121},
    {"Softness", "-", -2., -4., 0., 0.1, 0.7071067811865476},
    {"Makeup Gain", "-", 0., 0., 40., 0.1, 0.0},
};

// The shape exponent of every parameter.
inline constexpr double kShape = 2.0;

// value = min + n^shape (max - min), n clamped to 0..1 first, capped at the maximum.
// n^shape is the library's pow, which is not always n * n to the last bit:
// the exponent is read at run time so no compiler turns it into n * n.
double PlainFromNormalized(int index, double normalized);
} // namespace CompressorParameterTable
