#pragma once

// The framework's saved state as bytes: each parameter's real value as a
// little-endian 64-bit double in index order, then a little-endian 32-bit
// bypass flag.

#include <cstdint>
#include <vector>

namespace Vst3TestHost
{
/// The state bytes of `values` followed by the flag `bypass`.
std::vector<uint8_t> StateBytes(const std::vector<double>& values, int32_t bypass);

/// The double at parameter `index` of `bytes`; throws std::out_of_range past the end.
double StateValue(const std::vector<uint8_t>& bytes, int index);

/// The first `count` doubles of `bytes`.
std::vector<double> StateValues(const std::vector<uint8_t>& bytes, int count);

/// The bypass flag that follows `count` doubles in `bytes`.
int32_t StateBypass(const std::vector<uint8_t>& bytes, int count);
} // namespace Vst3TestHost
