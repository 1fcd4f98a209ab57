#pragma once

#include "tests/host/HostedPluginFixture.h"

#include <vector>

namespace PluginTest
{
using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace Vst3TestHost;

inline const char* BundlePath()
{
  return VESK_BUNDLE;
}

// The compressor's class ID, in memory order.
inline const std::vector<char>& ClassId()
{
  static const std::vector<char> cid = {'\xF2', '\xAE', '\xE7', '\x0D', '\x00', '\xDE', '\x4F', '\x4E',
                                        'Z',    'o',    'v',    'n',    '6',    'm',    '9',    'f'};
  return cid;
}

constexpr ParamID kPresetId = 0x70727374;
constexpr ParamID kBypassId = 0x62706173;

// The loaded bundle and one initialised compressor, anew for every test;
// parameter flushes are 64-bit.
class PluginFixture : public HostedPluginFixture
{
protected:
  PluginFixture()
    : HostedPluginFixture(BundlePath(), ClassId(), kSample64)
  {
  }
};
} // namespace PluginTest
