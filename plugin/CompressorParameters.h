#pragma once

// The six automatable parameters of the compressor, one row each. Values are
// real units (milliseconds, decibels, ratio, decimal exponent); the host and
// the editor see them normalised through the shape exponent.
namespace CompressorParameters
{
enum Index
{
  kAttack = 0,
  kRelease,
  kThreshold,
  kSlope,
  kSoftness,
  kMakeupGain,
  kCount
};

struct Row
{
  const char* name;
  const char* label;
  double defaultValue;
  double minValue;
  double maxValue;
  double step;
};

// In index order; the index is also the host's parameter identifier.
inline constexpr Row kRows[kCount] = {
    {"Attack", "ms", 10., 1., 100., 0.1}, {"Release", "ms", 10., 1., 100., 0.1}, {"Threshold", "dB", 0., -40., 0., 0.1},
    {"Slope", "-", 2., 1., 100., 1.},     {"Softness", "-", -2., -4., 0., 0.1},  {"Makeup Gain", "-", 0., 0., 40., 0.1},
};

// Every parameter maps value = min + n^shape * (max - min).
inline constexpr double kShape = 2.;
} // namespace CompressorParameters
