#include <chrono>
#include <cstdio>
#include <vector>

#include <benchmark/benchmark.h>

#include "dsp/core/InPointerFilter.h"
#include "dsp/core/OutPointerFilter.h"

namespace
{
  // One pass of the pull protocol through the thinnest graph, source → sink, as the plug-in
  // drives it: both filters are pointed at the block, then the sink is pulled.
  void source_to_sink_double(benchmark::State& state)
  {
    const long long block = state.range(0);
    std::vector<double> input(static_cast<std::size_t>(block), 0.5);
    std::vector<double> output(static_cast<std::size_t>(block), 0.0);
    Vesk::InPointerFilter<double> source(nullptr, 1, 0, false);
    Vesk::OutPointerFilter<double> sink(nullptr, 1, 0, false);
    sink.set_input_port(0, &source, 0);
    source.set_input_sampling_rate(48000);
    sink.set_input_sampling_rate(48000);

    const auto start = std::chrono::steady_clock::now();
    for(auto _ : state)
    {
      source.set_pointer(input.data(), block);
      sink.set_pointer(output.data(), block);
      sink.process(block);
      benchmark::DoNotOptimize(output.data());
      benchmark::ClobberMemory();
    }
    const double elapsed_ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();

    // Seconds per sample from the framework's timer, printed with an SI prefix (ns, ps).
    state.counters["time_per_sample"] = benchmark::Counter(static_cast<double>(block), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * block);
    // The same figure as a plain number of nanoseconds, from the wall clock around the loop.
    char label[64];
    std::snprintf(label, sizeof label, "ns_per_sample=%.3f", elapsed_ns / (static_cast<double>(state.iterations()) * static_cast<double>(block)));
    state.SetLabel(label);
  }
}

BENCHMARK(source_to_sink_double)->Arg(64)->Arg(512);

BENCHMARK_MAIN();
