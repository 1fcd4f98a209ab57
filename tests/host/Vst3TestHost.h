#pragma once

// A small VST 3 host for tests: everything a test needs to load a bundle
// and drive a plug-in only through the VST 3 interface, as real hosts do.
//
// - Vst3Module: loads <Name>.vst3 by the SDK loader's steps (library path
//   from the bundle name and uname, dlopen, the three symbols, ModuleEntry,
//   GetPluginFactory, IPluginFactory); unloads with ModuleExit and dlclose.
// - PluginInstance: one plug-in created as IComponent, with its audio
//   processor, edit controller and unit info; initialize/terminate, the
//   usual setupProcessing, and a release that reports the final count.
// - HostApplication: the initialize context (IHostApplication).
// - MemoryStream: IBStream/ISizeableStream over bytes, with short reads,
//   failing reads from a position, read-only and failing writes, and a log
//   of every access.
// - ParameterChanges / ParamValueQueue: the input parameter changes of a
//   block, including empty queues (parameter flush).
// - ProcessBuffers: ProcessData with one input and one output bus of 32- or
//   64-bit channels, guarded on both sides to catch writes out of bounds.
// - RecordingComponentHandler: records beginEdit/performEdit/endEdit,
//   restartComponent and the IComponentHandler2 calls; optionally offers
//   IComponentHandler3 context menus (RecordingContextMenu).
//
// Host-side objects use Steinberg::FUnknownImpl (count starts at 1, create
// with new) and are held with Steinberg::IPtr.

#include "tests/host/HostApplication.h"
#include "tests/host/MemoryStream.h"
#include "tests/host/ParameterChanges.h"
#include "tests/host/PluginInstance.h"
#include "tests/host/ProcessBuffers.h"
#include "tests/host/RecordingComponentHandler.h"
#include "tests/host/Vst3Module.h"
