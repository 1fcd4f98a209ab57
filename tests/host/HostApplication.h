#pragma once

#include "platform/vst3/FUnknownImpl.h"
#include "platform/vst3/IHostApplication.h"

namespace Vst3TestHost
{
using namespace Steinberg;

// The context a host passes to initialize: answers its name and makes no
// objects (createInstance answers kResultFalse, as for unknown classes).
class HostApplication : public FUnknownImpl<Vst::IHostApplication>
{
public:
  static constexpr const char* kName = "Vesk Test Host";

  tresult PLUGIN_API getName(Vst::String128 name) override;
  tresult PLUGIN_API createInstance(TUID cid, TUID iid, void** obj) override;
};
} // namespace Vst3TestHost
