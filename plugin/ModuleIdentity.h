#pragma once

#include "platform/vst3/ModuleFactory.h"

#include <cstdint>

class IGraphics;
class IPlugBase;
class VeskCompressor;

// Create-instance callback of the factory: a new compressor's audio-processor
// interface carrying its initial reference, or null. [any thread]
Steinberg::FUnknown* CreateProcessorInstance(void* context);

// The module's identity as the host sees it.
namespace ModuleIdentity
{
inline constexpr const char* kEffectName = "VeskCompressor";
inline constexpr const char* kMakerName = "Pellamor";
inline constexpr const char* kBundleId = "com.Pellamor.vst3.VeskCompressor";

// 1.0.1: major in bits 16..31, minor in 8..15, patch in 0..7.
inline constexpr int kVendorVersion = 0x00010001;
inline constexpr int kUniqueId = 0x366D3966; // '6m9f'
inline constexpr int kMakerId = 0x5A6F766E;  // 'Zovn'

// What the factory reports; the class ID ends with the two IDs above.
inline constexpr Steinberg::FactoryIdentity kFactory = {
    kMakerName,
    "https://www.pellamor.com",
    "info@pellamor.com",
    {0xF2AEE70Du, 0x00DE4F4Eu, static_cast<std::uint32_t>(kMakerId), static_cast<std::uint32_t>(kUniqueId)},
    "Audio Module Class",
    kEffectName,
    "Fx|Dynamics",
    nullptr, // the class's vendor stays empty: hosts take the factory's
    "1.0.1",
    "VST 3.6.0",
    CreateProcessorInstance,
};
} // namespace ModuleIdentity

// Constructs one compressor under the module-wide instance-creation lock.
VeskCompressor* CreatePluginInstance();

// The module hooks called by bundleEntry and bundleExit; both answer true.
bool InitPluginModule();
bool DeinitPluginModule();

// The editor's graphics object for `plug`, carrying the bundle identifier.
IGraphics* NewEditorGraphics(IPlugBase* plug, int width, int height, int fps);

extern "C" Steinberg::IPluginFactory* GetPluginFactory();
