#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "dsp/dynamics/GainCompressorFilter.h"
#include "tests/dynamics/GainTableReference.h"
#include "tests/support/LibraryChain.h"

// Each benchmark here times two things in alternating batches within one loop, so that both
// see the same machine: on a shared machine the speed drifts, and a ratio of two separately
// timed benchmarks drifts with it.

namespace
{
typedef std::chrono::steady_clock Clock;

const int rate = 44100;

double nanoseconds(Clock::time_point from, Clock::time_point to)
{
  return std::chrono::duration<double, std::nano>(to - from).count();
}

/// One second of programme-like signal: a tone under a pumping envelope with some noise.
const std::vector<double>& test_signal()
{
  static const std::vector<double> signal = [] {
    std::vector<double> s(static_cast<std::size_t>(rate));
    unsigned noise = 12345;
    for (int k = 0; k < rate; ++k)
    {
      noise = noise * 1664525u + 1013904223u;
      const double t = static_cast<double>(k) / rate;
      const double envelope = 0.05 + 0.95 * std::fabs(std::sin(2.0 * M_PI * 2.0 * t));
      s[static_cast<std::size_t>(k)] =
          envelope * std::sin(2.0 * M_PI * 440.0 * t) + (static_cast<double>(noise >> 8) / 16777216.0 - 0.5) * 0.1;
    }
    return s;
  }();
  return signal;
}

double pole(double ms)
{
  return std::exp(-1.0 / ((ms * 0.001) * rate));
}

/// The compressor's seven filters, wired and set as the plug-in does, pulled once per block.
class Chain
{
public:
  Chain()
  {
    chain.set_sampling_rate(rate);
    chain.power.set_memory(std::exp(rate * -1000.0));
    chain.smoother.set_release(pole(10.0));
    chain.smoother.set_attack(pole(100.0));
    chain.gain.set_threshold(std::pow(10.0, -20.0 / 10.0));
    chain.gain.set_slope(4.0);
    chain.gain.set_softness(0.01);
    chain.volume.set_volume_db(6.0);
  }

  void run(const double* input, double* output, long long block) { chain.process(input, output, block); }

private:
  VeskTest::LibraryChain chain;
};

/// The floor: the smoother's recursion alone as a plain one-pole loop, y = y·c + x·(1 − c).
class OnePole
{
public:
  void run(const double* input, double* output, long long block)
  {
    for (long long k = 0; k < block; ++k)
    {
      y = y * c + input[k] * (1.0 - c);
      output[k] = y;
    }
  }

private:
  double c = pole(10.0);
  double y = 0.0;
};

// ns per sample of the chain and of the floor at one block length, and their ratio.
void chain_vs_floor(benchmark::State& state)
{
  const long long block = state.range(0);
  const long long batch = std::max(1LL, 8192 / block);
  const std::vector<double>& signal = test_signal();
  const long long blocks_in_signal = static_cast<long long>(signal.size()) / block;
  std::vector<double> output(static_cast<std::size_t>(block));
  Chain chain;
  OnePole floor;
  double chain_ns = 0.0;
  double floor_ns = 0.0;
  long long position = 0;
  for (auto _ : state)
  {
    const long long first = position;
    const Clock::time_point start = Clock::now();
    for (long long b = 0; b < batch; ++b)
    {
      chain.run(signal.data() + ((first + b) % blocks_in_signal) * block, output.data(), block);
      benchmark::DoNotOptimize(output.data());
    }
    const Clock::time_point middle = Clock::now();
    for (long long b = 0; b < batch; ++b)
    {
      floor.run(signal.data() + ((first + b) % blocks_in_signal) * block, output.data(), block);
      benchmark::DoNotOptimize(output.data());
    }
    const Clock::time_point end = Clock::now();
    benchmark::ClobberMemory();
    chain_ns += nanoseconds(start, middle);
    floor_ns += nanoseconds(middle, end);
    position = (first + batch) % blocks_in_signal;
  }
  const double samples = static_cast<double>(state.iterations()) * static_cast<double>(batch * block);
  state.counters["chain_ns_per_sample"] = chain_ns / samples;
  state.counters["floor_ns_per_sample"] = floor_ns / samples;
  state.counters["ratio"] = chain_ns / floor_ns;
}

// One gain-table rebuild as an automated "Slope" runs it, beside the straightforward rebuild.
void table_rebuild(benchmark::State& state)
{
  Vesk::GainCompressorFilter<double> gain(1);
  gain.set_softness(0.01);
  std::vector<double> table;
  table.reserve(65536);
  double slope = 2.0;
  double rebuild_ns = 0.0;
  double straightforward_ns = 0.0;
  for (auto _ : state)
  {
    const Clock::time_point start = Clock::now();
    gain.set_slope(slope);
    benchmark::ClobberMemory();
    const Clock::time_point middle = Clock::now();
    VeskTest::fill_reference_gain_table(table, slope, 0.01);
    benchmark::DoNotOptimize(table.data());
    benchmark::ClobberMemory();
    const Clock::time_point end = Clock::now();
    rebuild_ns += nanoseconds(start, middle);
    straightforward_ns += nanoseconds(middle, end);
    slope = slope == 2.0 ? 2.5 : 2.0;
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["rebuild_us"] = rebuild_ns / iterations * 1e-3;
  state.counters["straightforward_us"] = straightforward_ns / iterations * 1e-3;
  state.counters["ratio"] = rebuild_ns / straightforward_ns;
}

/// Console output plus the counters of every benchmark, for the summary: the median when
/// repetitions are asked for, otherwise the single run.
class SummaryReporter : public benchmark::ConsoleReporter
{
public:
  std::map<std::string, std::map<std::string, double>> counters;

  void ReportRuns(const std::vector<Run>& runs) override
  {
    for (const Run& run : runs)
    {
      if (run.error_occurred)
      {
        continue;
      }
      const std::string name = run.run_name.str();
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (median || (run.run_type == Run::RT_Iteration && medians.count(name) == 0))
      {
        for (const auto& counter : run.counters)
        {
          counters[name][counter.first] = counter.second.value;
        }
      }
      if (median)
      {
        medians.insert(name);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

private:
  std::set<std::string> medians;
};
} // namespace

BENCHMARK(chain_vs_floor)->Arg(32)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(table_rebuild)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
  {
    return 1;
  }
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::printf("\nchain / one-pole floor (targets: at most 3.5 at 64, at most 2.5 at 512)\n");
  for (int block : {32, 64, 512, 4096})
  {
    const auto found = reporter.counters.find("chain_vs_floor/" + std::to_string(block));
    if (found != reporter.counters.end())
    {
      std::map<std::string, double>& c = found->second;
      std::printf("  block %4d: chain %.3f ns/sample, floor %.3f ns/sample, ratio %.2f\n", block,
                  c["chain_ns_per_sample"], c["floor_ns_per_sample"], c["ratio"]);
    }
  }
  const auto rebuild = reporter.counters.find("table_rebuild");
  if (rebuild != reporter.counters.end())
  {
    std::map<std::string, double>& c = rebuild->second;
    std::printf("gain table rebuild: %.1f us, straightforward %.1f us, ratio %.3f (target: at most 0.125)\n",
                c["rebuild_us"], c["straightforward_us"], c["ratio"]);
  }
  return 0;
}
