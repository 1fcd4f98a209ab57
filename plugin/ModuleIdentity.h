#pragma once

#include <cstdint>

class IGraphics;
class IPlugBase;
class VeskCompressor;

namespace Steinberg
{
class FUnknown;
class IPluginFactory;
} // namespace Steinberg

// The module's identity as the host sees it, and the functions through which
// the host reaches the one plug-in class.
namespace ModuleIdentity
{
inline constexpr const char* kEffectName = "VeskCompressor";
inline constexpr const char* kMakerName = "Pellamor";
inline constexpr const char* kMakerUrl = "https://www.pellamor.com";
inline constexpr const char* kMakerEmail = "info@pellamor.com";
inline constexpr const char* kBundleId = "com.Pellamor.vst3.VeskCompressor";
inline constexpr const char* kVersion = "1.0.1";
inline constexpr const char* kSdkVersion = "VST 3.6.0";
inline constexpr const char* kCategory = "Audio Module Class";
inline constexpr const char* kSubCategories = "Fx|Dynamics";

// 1.0.1: major in bits 16..31, minor in 8..15, patch in 0..7.
inline constexpr int kVendorVersion = 0x00010001;
inline constexpr int kUniqueId = 0x366D3966; // '6m9f'
inline constexpr int kMakerId = 0x5A6F766E;  // 'Zovn'

// The class ID as four words, each stored most significant byte first.
inline constexpr std::uint32_t kClassIdWords[4] = {0xF2AEE70Du, 0x00DE4F4Eu, static_cast<std::uint32_t>(kMakerId),
                                                  static_cast<std::uint32_t>(kUniqueId)};
} // namespace ModuleIdentity

// Create-instance callback of the factory: a new compressor's audio-processor
// interface carrying its initial reference, or null. [any thread]
Steinberg::FUnknown* CreateProcessorInstance(void* context);

// Constructs one compressor under the module-wide instance-creation lock.
VeskCompressor* CreatePluginInstance();

// The module hooks called by bundleEntry and bundleExit; both answer true.
bool InitPluginModule();
bool DeinitPluginModule();

// The editor's graphics object for `plug`, carrying the bundle identifier.
IGraphics* NewEditorGraphics(IPlugBase* plug, int width, int height, int fps);

extern "C" Steinberg::IPluginFactory* GetPluginFactory();
