/*
 * Clamps a host's normalised value, bends it by the shape exponent and scales it into the
 * parameter's range.
 */
#include "tests/support/CompressorParameterTable.h"

#include <cmath>

namespace CompressorParameterTable
{
namespace
{
volatile double gShape = kShape;
} // namespace

double PlainFromNormalized(int index, double normalized)
{
  const Parameter& p = kParameters[index];
  // Clamped first; a NaN stays NaN.
  if (normalized < 0.0)
    normalized = 0.0;
  else if (normalized > 1.0)
    normalized = 1.0;
  // Index 0 at 0.5 gives 99 * 0.25 + 1 = 25.75.
  const double value = (p.maxValue - p.minValue) * std::pow(normalized, gShape) + p.minValue;
  return value > p.maxValue ? p.maxValue : value;
}
} // namespace CompressorParameterTable
