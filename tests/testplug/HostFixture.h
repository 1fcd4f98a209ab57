#pragma once

#include "tests/host/HostedPluginFixture.h"
#include "tests/testplug/TestPlugIdentity.h"

#include "platform/vst3/IPlugView.h"

#include <vector>

namespace TestPlugHost
{
using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace Vst3TestHost;

// The bundle built next to these tests.
inline const char* BundlePath()
{
  return VESK_TEST_BUNDLE;
}

// The class ID of the test plug-in, bytes in memory order.
inline std::vector<char> ClassId()
{
  std::vector<char> cid(16);
  for (int word = 0; word < 4; ++word)
    for (int byte = 0; byte < 4; ++byte)
      cid[static_cast<size_t>(word * 4 + byte)] =
          static_cast<char>((TestPlugIdentity::kClassIdWords[word] >> (24 - 8 * byte)) & 0xFF);
  return cid;
}

// The plug-in's VST 3 parameter IDs besides 0..n-1.
constexpr ParamID kPresetId = 0x70727374;
constexpr ParamID kBypassId = 0x62706173;

// A loaded module and one initialised instance of the test plug-in,
// created anew for every test; parameter flushes are 32-bit.
class PlugFixture : public HostedPluginFixture
{
protected:
  PlugFixture()
    : HostedPluginFixture(BundlePath(), ClassId(), kSample32)
  {
  }

  tresult Process(ProcessBuffers& buffers, IParameterChanges* changes = nullptr)
  {
    buffers.Data().inputParameterChanges = changes;
    return processor()->process(buffers.Data());
  }

  // The real values of the plug-in's parameters, read from its state.
  std::vector<double> SavedValues() { return StateValues(SaveState(), TestPlugIdentity::kNumParams); }

  // Output of one 32-bit block of `n` samples with every input at `x`.
  std::vector<double> Run(double x, int n = 16, IParameterChanges* changes = nullptr)
  {
    ProcessBuffers buffers(kSample32, 1, 1, n);
    buffers.FillInputs([x](int, int) { return x; });
    EXPECT_EQ(Process(buffers, changes), kResultOk);
    std::vector<double> out;
    for (int i = 0; i < n; ++i)
      out.push_back(buffers.Output(0, i));
    EXPECT_TRUE(buffers.GuardsIntact());
    return out;
  }
};
} // namespace TestPlugHost
