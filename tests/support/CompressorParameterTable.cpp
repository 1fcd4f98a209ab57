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
  const double value = (p.maxValue - p.minValue) * std::pow(normalized, gShape) + p.minValue;
  return value > p.maxValue ? p.maxValue : value;
}
} // namespace CompressorParameterTable
