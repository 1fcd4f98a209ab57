/*
 * Answers a plug-in's questions about its host with a fixed name and declines every request to
 * create an object.
 */
#include "tests/host/HostApplication.h"

#include "platform/vst3/StringCopy.h"

namespace Vst3TestHost
{
tresult PLUGIN_API HostApplication::getName(Vst::String128 name)
{
  if (!name)
    return kInvalidArgument;
  strncpy16(name, kName, 128);
  return kResultOk;
}

tresult PLUGIN_API HostApplication::createInstance(TUID /*cid*/, TUID /*iid*/, void** obj)
{
  // A caller that ignores the result finds null, not a stale pointer.
  if (obj)
    *obj = nullptr;
  return kResultFalse;
}
} // namespace Vst3TestHost
