#include <chrono>
#include <cstdio>
#include <vector>

#include <benchmark/benchmark.h>

#include "dsp/core/InPointerFilter.h"
#include "dsp/core/OutPointerFilter.h"
#include "dsp/core/TypedBaseFilter.h"
#include "tests/support/CompressorGraph.h"

namespace
{
/// Seconds per sample from the framework's timer (printed with an SI prefix), and the same
/// figure as a plain number of nanoseconds from the wall clock around the loop.
void report_per_sample(benchmark::State& state, long long block, double elapsed_ns)
{
  state.counters["time_per_sample"] = benchmark::Counter(
      static_cast<double>(block), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(state.iterations() * block);
  char label[64];
  std::snprintf(label, sizeof label, "ns_per_sample=%.3f",
                elapsed_ns / (static_cast<double>(state.iterations()) * static_cast<double>(block)));
  state.SetLabel(label);
}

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
  for (auto _ : state)
  {
    source.set_pointer(input.data(), block);
    sink.set_pointer(output.data(), block);
    sink.process(block);
    benchmark::DoNotOptimize(output.data());
    benchmark::ClobberMemory();
  }
  const double elapsed_ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  report_per_sample(state, block, elapsed_ns);
}

/// A filter that computes nothing, with the output delay of the compressor's filters.
class IdleFilter : public Vesk::TypedBaseFilter<double>
{
public:
  IdleFilter(int nb_inputs, int output_delay)
    : TypedBaseFilter<double>(nb_inputs, 1)
  {
    this->output_delay = output_delay;
  }
};

// The pull protocol alone, without samples to copy or compute: seven idle filters wired as the
// compressor's chain (the fifth filter's second input shares the first filter): the time of one
// iteration is the core's overhead for one block of that chain.
void compressor_shaped_pass(benchmark::State& state)
{
  const long long block = state.range(0);
  IdleFilter source(0, 0);
  IdleFilter power(1, 1);
  IdleFilter gain(1, 0);
  IdleFilter smoother(1, 1);
  IdleFilter multiplier(2, 1);
  IdleFilter volume(1, 0);
  IdleFilter sink(1, 0);
  VeskTest::wire_compressor_graph(source, power, gain, smoother, multiplier, volume, sink);
  for (Vesk::BaseFilter* filter : {&source, &power, &gain, &smoother, &multiplier, &volume, &sink})
  {
    filter->set_input_sampling_rate(44100);
    filter->set_output_sampling_rate(44100);
  }
  for (auto _ : state)
  {
    sink.process(block);
    benchmark::ClobberMemory();
  }
}
} // namespace

BENCHMARK(source_to_sink_double)->Arg(64)->Arg(512);
BENCHMARK(compressor_shaped_pass)->Arg(64)->Arg(512);

BENCHMARK_MAIN();
