// One process call of 32-bit mono audio through the plug-in's audio
// processor, beside the library chain alone on the same signal: the
// difference is the framework's cost per block (parameter queues, sample
// conversion and repair, the instance lock). Both are timed in alternating
// batches within one loop, so that both see the same machine: on a shared
// machine the speed drifts, and two separately timed benchmarks drift apart.
#include "tests/host/Vst3TestHost.h"
#include "tests/support/OfflineChain.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace Vst3TestHost;
typedef std::chrono::steady_clock Clock;

const char kClassId[16] = {'\xF2', '\xAE', '\xE7', '\x0D', '\x00', '\xDE', '\x4F', '\x4E',
                           'Z',    'o',    'v',    'n',    '6',    'm',    '9',    'f'};

// Calls per timed batch of each side.
constexpr int kBatch = 32;

double Signal(int i)
{
  const double t = i / 44100.0;
  return (0.1 + 0.9 * std::fabs(std::sin(2 * M_PI * 2 * t))) * std::sin(2 * M_PI * 440 * t);
}

double Nanoseconds(Clock::time_point from, Clock::time_point to)
{
  return std::chrono::duration<double, std::nano>(to - from).count();
}

struct Result
{
  double plugNs, chainNs;
};
std::map<std::string, Result> gResults;

// range(0): frames per block; range(1): whether each block carries a
// parameter change, as blocks with automation do.
void PlugInBesideChain(benchmark::State& state)
{
  const int block = static_cast<int>(state.range(0));
  const bool automated = state.range(1) != 0;
  std::string error;
  auto module = Vst3Module::Load(VESK_BUNDLE, &error);
  if (!module)
  {
    state.SkipWithError(error.c_str());
    return;
  }
  auto plug = PluginInstance::Create(*module, kClassId, &error);
  if (!plug)
  {
    state.SkipWithError(error.c_str());
    return;
  }
  plug->Initialize();
  plug->Setup(44100., block, kSample32);
  plug->Component()->setActive(true);
  plug->Processor()->setProcessing(true);
  ProcessBuffers buffers(kSample32, 1, 1, block);
  buffers.FillInputs([](int, int i) { return Signal(i); });
  IPtr<ParameterChanges> changes(new ParameterChanges());
  changes->AddPoint(5, 0, 0.1);
  buffers.Data().inputParameterChanges = automated ? changes.get() : nullptr;

  OfflineChain chain(44100.);
  std::vector<double> in(static_cast<size_t>(block)), out(static_cast<size_t>(block));
  for (int i = 0; i < block; ++i)
    in[static_cast<size_t>(i)] = static_cast<float>(Signal(i));

  double plugNs = 0, chainNs = 0;
  long long batches = 0;
  for (auto _ : state)
  {
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kBatch; ++i)
      plug->Processor()->process(buffers.Data());
    benchmark::ClobberMemory();
    const Clock::time_point middle = Clock::now();
    for (int i = 0; i < kBatch; ++i)
      chain.Process(in.data(), out.data(), block);
    benchmark::ClobberMemory();
    const Clock::time_point end = Clock::now();
    plugNs += Nanoseconds(start, middle);
    chainNs += Nanoseconds(middle, end);
    ++batches;
  }
  const double samples = static_cast<double>(batches) * kBatch * block;
  const Result result{plugNs / samples, chainNs / samples};
  state.counters["plugin_ns_per_sample"] = result.plugNs;
  state.counters["chain_ns_per_sample"] = result.chainNs;
  state.counters["overhead"] = (result.plugNs - result.chainNs) / result.chainNs;
  gResults[std::to_string(block) + (automated ? " with a parameter change" : "")] = result;

  plug->Processor()->setProcessing(false);
  plug->Component()->setActive(false);
  plug->ReleaseAll();
}

BENCHMARK(PlugInBesideChain)->ArgsProduct({{64, 512}, {0, 1}})->MinTime(0.5);
} // namespace

int main(int argc, char** argv)
{
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\nframework overhead per block, beside the library chain (target: at most 15%% at 512 frames)\n");
  for (const auto& [name, r] : gResults)
    std::printf("  block %s: plug-in %.3f ns/sample, chain %.3f ns/sample, overhead %.1f%%\n", name.c_str(), r.plugNs,
                r.chainNs, 100.0 * (r.plugNs - r.chainNs) / r.chainNs);
  return 0;
}
