#pragma once

#include "platform/vst3/FUnknownImpl.h"
#include "platform/vst3/IComponent.h"
#include "platform/vst3/IEditController.h"

#include <atomic>

// Small host- and plug-in-side objects that count how many of them are alive,
// so a test can assert that every reference was given back.

namespace vst3test
{
using namespace Steinberg;

/// Live instances of every counting object below.
inline std::atomic<int> gLiveObjects{0};

/// A counted object answering one extra interface (IComponentHandler), as
/// a host context, a handler or a created plug-in instance.
class CountingHandler : public FUnknownImpl<Vst::IComponentHandler>
{
public:
  CountingHandler() { ++gLiveObjects; }
  ~CountingHandler() override { --gLiveObjects; }

  tresult PLUGIN_API beginEdit(Vst::ParamID) override { return kResultOk; }
  tresult PLUGIN_API performEdit(Vst::ParamID, Vst::ParamValue) override { return kResultOk; }
  tresult PLUGIN_API endEdit(Vst::ParamID) override { return kResultOk; }
  tresult PLUGIN_API restartComponent(int32) override { return kResultOk; }
};

/// A handler that also answers IComponentHandler2.
class CountingHandler2 : public FUnknownImpl<Vst::IComponentHandler, Vst::IComponentHandler2>
{
public:
  CountingHandler2() { ++gLiveObjects; }
  ~CountingHandler2() override { --gLiveObjects; }

  tresult PLUGIN_API beginEdit(Vst::ParamID) override { return kResultOk; }
  tresult PLUGIN_API performEdit(Vst::ParamID, Vst::ParamValue) override { return kResultOk; }
  tresult PLUGIN_API endEdit(Vst::ParamID) override { return kResultOk; }
  tresult PLUGIN_API restartComponent(int32) override { return kResultOk; }
  tresult PLUGIN_API setDirty(TBool) override { return kResultOk; }
  tresult PLUGIN_API requestOpenEditor(FIDString) override { return kResultOk; }
  tresult PLUGIN_API startGroupEdit() override { return kResultOk; }
  tresult PLUGIN_API finishGroupEdit() override { return kResultOk; }
};
} // namespace vst3test
