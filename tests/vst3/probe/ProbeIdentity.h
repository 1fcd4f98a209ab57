#pragma once

#include <cstdint>

// What the probe module's factory reports; shared by the module and the
// tests that load it.
namespace vst3probe
{
constexpr const char* kVendor = "Vesk Probe";
constexpr const char* kClassName = "Vst3Probe";
constexpr std::uint32_t kClassWords[4] = {0x6A1B2C3D, 0x4E5F4061, 0x5A6F766E, 0x70726F62};
constexpr int kStandInVersion = 1;
} // namespace vst3probe
