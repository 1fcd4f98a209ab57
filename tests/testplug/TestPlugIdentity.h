#pragma once

#include <cstdint>

// Identity and parameter table of the test plug-in "VeskTestGain", shared by
// the bundle and the host-level tests that check what a host sees.
namespace TestPlugIdentity
{
inline constexpr const char* kName = "VeskTestGain";
inline constexpr const char* kVendor = "Vesk Tests";
inline constexpr const char* kUrl = "https://example.invalid/vesk";
inline constexpr const char* kEmail = "tests@example.invalid";
inline constexpr const char* kCategory = "Audio Module Class";
inline constexpr const char* kSubCategories = "Fx|Tools";
inline constexpr const char* kVersion = "0.2.3";
inline constexpr const char* kSdkVersion = "VST 3.6.0";
inline constexpr int kVendorVersion = 0x00000203;
inline constexpr int kMakerId = 0x56736B54;  // 'VskT'
inline constexpr int kUniqueId = 0x4761696E; // 'Gain'

// Class ID words, each stored most significant byte first.
inline constexpr uint32_t kClassIdWords[4] = {0x8C0F1E27, 0x5AB34D19, uint32_t(kMakerId), uint32_t(kUniqueId)};

inline constexpr int kNumPresets = 1;

// Parameter indices (and VST 3 parameter IDs).
enum Param
{
  kGain = 0,   // dB, shape 2; sets the gain the block hook multiplies by
  kOffset = 1, // added to every output sample; linear shape
  kSteps = 2,  // whole steps shown without decimals; its hook rejects 100
  kNumParams
};

struct Row
{
  const char* name;
  const char* label;
  double defaultValue, minValue, maxValue, step, shape;
};

inline constexpr Row kParams[kNumParams] = {
    {"Gain", "dB", 0.0, -40.0, 12.0, 0.1, 2.0},
    {"Offset", "-", 0.0, -1.0, 1.0, 0.01, 1.0},
    {"Steps", "-", 2.0, 1.0, 100.0, 1.0, 2.0},
};

// "Steps" at or above this value makes its hook throw, like a filter setter
// that rejects a value.
inline constexpr double kStepsRejected = 100.0;
} // namespace TestPlugIdentity
