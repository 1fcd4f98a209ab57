// One process call of 32-bit mono audio through the plug-in's audio
// processor, beside the library chain alone on the same signal: the
// difference is the framework's cost per block (parameter queues, sample
// conversion, the instance lock).
#include "tests/host/Vst3TestHost.h"
#include "tests/plugin/ReferenceChain.h"

#include <benchmark/benchmark.h>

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

const char kClassId[16] = {'\xF2', '\xAE', '\xE7', '\x0D', '\x00', '\xDE', '\x4F', '\x4E',
                           'Z',    'o',    'v',    'n',    '6',    'm',    '9',    'f'};

double Signal(int i)
{
  const double t = i / 44100.0;
  return (0.1 + 0.9 * std::fabs(std::sin(2 * M_PI * 2 * t))) * std::sin(2 * M_PI * 440 * t);
}

std::map<std::string, double> gNsPerSample;

void Record(benchmark::State& state, const std::string& what, int block)
{
  state.counters["ns_per_sample"] =
    benchmark::Counter(static_cast<double>(block) * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(state.iterations() * block);
  (void)what;
}

// range(1): whether the block carries a parameter change, as most host
// blocks with automation do.
void PlugIn(benchmark::State& state)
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
  plug->Initialize();
  plug->Setup(44100., block, kSample32);
  plug->Component()->setActive(true);
  plug->Processor()->setProcessing(true);
  ProcessBuffers buffers(kSample32, 1, 1, block);
  buffers.FillInputs([](int, int i) { return Signal(i); });
  // A host sends the changes of every block; here one automated parameter.
  IPtr<ParameterChanges> changes(new ParameterChanges());
  changes->AddPoint(5, 0, 0.1);
  buffers.Data().inputParameterChanges = automated ? changes.get() : nullptr;
  for (auto _ : state)
  {
    plug->Processor()->process(buffers.Data());
    benchmark::ClobberMemory();
  }
  Record(state, "plug-in", block);
  plug->Processor()->setProcessing(false);
  plug->Component()->setActive(false);
  plug->ReleaseAll();
}

void ChainAlone(benchmark::State& state)
{
  const int block = static_cast<int>(state.range(0));
  ReferenceChain chain(44100.);
  chain.SetParameter(5, 0.4);
  std::vector<double> in(static_cast<size_t>(block)), out(static_cast<size_t>(block));
  for (int i = 0; i < block; ++i)
    in[static_cast<size_t>(i)] = static_cast<float>(Signal(i));
  for (auto _ : state)
  {
    chain.Process(in.data(), out.data(), block);
    benchmark::ClobberMemory();
  }
  Record(state, "chain", block);
}

BENCHMARK(PlugIn)->ArgsProduct({{64, 512}, {0, 1}});
BENCHMARK(ChainAlone)->Arg(64)->Arg(512);

// Prints the framework's overhead per block as a share of the chain.
class OverheadReporter : public benchmark::ConsoleReporter
{
public:
  void ReportRuns(const std::vector<Run>& runs) override
  {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
    {
      const auto it = run.counters.find("ns_per_sample");
      if (it != run.counters.end())
        gNsPerSample[run.benchmark_name()] = it->second.value;
    }
  }
  void Finalize() override
  {
    ConsoleReporter::Finalize();
    for (int block : {64, 512})
    {
      const double chain = gNsPerSample["ChainAlone/" + std::to_string(block)];
      for (int automated : {0, 1})
      {
        const double plug = gNsPerSample["PlugIn/" + std::to_string(block) + "/" + std::to_string(automated)];
        if (plug > 0 && chain > 0)
          std::printf("block %4d%s: plug-in %.3f ns/sample, chain %.3f ns/sample, framework overhead %.1f%%\n", block,
                      automated ? " with a parameter change" : "", plug, chain, 100.0 * (plug - chain) / chain);
      }
    }
  }
};
} // namespace

int main(int argc, char** argv)
{
  benchmark::Initialize(&argc, argv);
  OverheadReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
