#pragma once

#include "platform/vst3/IPluginFactory.h"

// The module's exported entry points and the hooks each plug-in defines.
// Only these five C names (and the Vesk library's symbols) are exported;
// the bundle's version script hides everything else.

extern "C"
{
  /// Linux hosts call this after dlopen with the library handle. Counted in
  /// pairs with ModuleExit: only the first call initialises (bundleEntry);
  /// later calls only count. Answers false, and counts nothing, when the
  /// initialisation fails. [main thread]
  VST3_EXPORT bool ModuleEntry(void* sharedLibraryHandle);

  /// Linux hosts call this before dlclose, also after a failed or missing
  /// ModuleEntry. Only the exit matching the first entry tears down
  /// (bundleExit); an exit without an entry answers false. [main thread]
  VST3_EXPORT bool ModuleExit();

  /// Records the module (`bundle`: the library handle on Linux), then calls
  /// the plug-in's InitPluginModule and answers its result. [main thread]
  VST3_EXPORT bool bundleEntry(void* bundle);

  /// Calls the plug-in's DeinitPluginModule first; only when it answers true
  /// forgets the module and answers true. [main thread]
  VST3_EXPORT bool bundleExit();

  /// Defined by each plug-in: the module's factory with one reference for the
  /// caller (a new one, count 1, or the current one with a reference added).
  /// [main thread]
  VST3_EXPORT Steinberg::IPluginFactory* GetPluginFactory();
}

/// Defined by each plug-in: module set-up, called by bundleEntry.
bool InitPluginModule();

/// Defined by each plug-in: module tear-down, called by bundleExit.
bool DeinitPluginModule();

namespace Steinberg
{
/// The module handle bundleEntry recorded, or null outside entry/exit.
void* moduleHandle();
} // namespace Steinberg
