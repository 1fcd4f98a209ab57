#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "dsp/core/InPointerFilter.h"
#include "dsp/core/OutPointerFilter.h"
#include "dsp/dynamics/ApplyGainFilter.h"
#include "dsp/dynamics/AttackReleaseFilter.h"
#include "dsp/dynamics/GainCompressorFilter.h"
#include "dsp/dynamics/PowerFilter.h"
#include "dsp/dynamics/VolumeFilter.h"

namespace
{
  const int rate = 44100;

  /// One second of programme-like signal: a tone under a pumping envelope with some noise.
  const std::vector<double>& test_signal()
  {
    static const std::vector<double> signal = [] {
      std::vector<double> s(static_cast<std::size_t>(rate));
      unsigned noise = 12345;
      for(int k = 0; k < rate; ++k)
      {
        noise = noise * 1664525u + 1013904223u;
        const double t = static_cast<double>(k) / rate;
        const double envelope = 0.05 + 0.95 * std::fabs(std::sin(2.0 * M_PI * 2.0 * t));
        s[static_cast<std::size_t>(k)] = envelope * std::sin(2.0 * M_PI * 440.0 * t) + (static_cast<double>(noise >> 8) / 16777216.0 - 0.5) * 0.1;
      }
      return s;
    }();
    return signal;
  }

  double pole(double ms)
  {
    return std::exp(-1.0 / ((ms * 0.001) * rate));
  }

  /// Reports the time per sample (seconds, printed with an SI prefix) from the framework's timer;
  /// the summary at the end prints it in nanoseconds.
  void count_samples(benchmark::State& state, long long block)
  {
    state.counters["time_per_sample"] = benchmark::Counter(static_cast<double>(block), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * block);
  }

  // The compressor's seven filters, wired as the plug-in wires them, pulled once per block.
  void chain(benchmark::State& state)
  {
    const long long block = state.range(0);
    const std::vector<double>& signal = test_signal();
    std::vector<double> output(static_cast<std::size_t>(block));
    Vesk::InPointerFilter<double> source(nullptr, 1, 0, false);
    Vesk::PowerFilter<double> power(1);
    Vesk::AttackReleaseFilter<double> smoother(1);
    Vesk::GainCompressorFilter<double> gain(1);
    Vesk::ApplyGainFilter<double> multiplier(1);
    Vesk::VolumeFilter<double> volume(1);
    Vesk::OutPointerFilter<double> sink(nullptr, 1, 0, false);
    power.set_input_port(0, &source, 0);
    gain.set_input_port(0, &power, 0);
    smoother.set_input_port(0, &gain, 0);
    multiplier.set_input_port(0, &smoother, 0);
    multiplier.set_input_port(1, &source, 0);
    volume.set_input_port(0, &multiplier, 0);
    sink.set_input_port(0, &volume, 0);
    for(Vesk::BaseFilter* filter : std::vector<Vesk::BaseFilter*>{&source, &power, &smoother, &gain, &multiplier, &volume, &sink})
    {
      filter->set_input_sampling_rate(rate);
      filter->set_output_sampling_rate(rate);
    }
    power.set_memory(std::exp(rate * -1000.0));
    smoother.set_release(pole(10.0));
    smoother.set_attack(pole(100.0));
    gain.set_threshold(std::pow(10.0, -20.0 / 10.0));
    gain.set_slope(4.0);
    gain.set_softness(0.01);
    volume.set_volume_db(6.0);

    long long position = 0;
    for(auto _ : state)
    {
      if(position + block > static_cast<long long>(signal.size()))
      {
        position = 0;
      }
      source.set_pointer(signal.data() + position, block);
      sink.set_pointer(output.data(), block);
      sink.process(block);
      benchmark::DoNotOptimize(output.data());
      benchmark::ClobberMemory();
      position += block;
    }
    count_samples(state, block);
  }

  // The floor: the smoother's recursion alone as a plain one-pole loop, y = y·c + x·(1 − c),
  // reading and writing blocks of the same length.
  void one_pole_floor(benchmark::State& state)
  {
    const long long block = state.range(0);
    const std::vector<double>& signal = test_signal();
    std::vector<double> output(static_cast<std::size_t>(block));
    const double c = pole(10.0);
    double y = 0.0;
    long long position = 0;
    for(auto _ : state)
    {
      if(position + block > static_cast<long long>(signal.size()))
      {
        position = 0;
      }
      const double* x = signal.data() + position;
      double* out = output.data();
      for(long long k = 0; k < block; ++k)
      {
        y = y * c + x[k] * (1.0 - c);
        out[k] = y;
      }
      benchmark::DoNotOptimize(output.data());
      benchmark::ClobberMemory();
      position += block;
    }
    count_samples(state, block);
  }

  // One gain-table rebuild, as an automated "Slope" runs it.
  void table_rebuild(benchmark::State& state)
  {
    Vesk::GainCompressorFilter<double> gain(1);
    gain.set_softness(0.01);
    double slope = 2.0;
    for(auto _ : state)
    {
      gain.set_slope(slope);
      slope = slope == 2.0 ? 2.5 : 2.0;
      benchmark::ClobberMemory();
    }
  }

  // The straightforward rebuild for comparison: log10, sqrt and pow for each of the 65,535 entries.
  void table_rebuild_straightforward(benchmark::State& state)
  {
    std::vector<double> table;
    table.reserve(65536);
    const double softness = 0.01;
    double slope = 2.0;
    for(auto _ : state)
    {
      table.clear();
      table.push_back(1.0);
      double c = 1.0;
      for(int i = 1; i < 65536; ++i)
      {
        const double x = c * 0.0009765625;
        const double l = std::log10(x) * 10.0;
        double k = std::sqrt(l * l + softness) + l;
        k = k / -20.0;
        double e = (slope + (-1.0)) * k;
        e = e / slope;
        table.push_back(std::pow(10.0, e));
        c = c + 1.0;
      }
      benchmark::DoNotOptimize(table.data());
      benchmark::ClobberMemory();
      slope = slope == 2.0 ? 2.5 : 2.0;
    }
  }

  /// Console output plus the real time per iteration of every run, for the summary.
  class SummaryReporter : public benchmark::ConsoleReporter
  {
  public:
    std::map<std::string, double> times;

    void ReportRuns(const std::vector<Run>& runs) override
    {
      for(const Run& run : runs)
      {
        if(run.run_type == Run::RT_Iteration && !run.error_occurred)
        {
          times[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
      }
      ConsoleReporter::ReportRuns(runs);
    }
  };
}

BENCHMARK(chain)->Arg(32)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(one_pole_floor)->Arg(32)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(table_rebuild)->Unit(benchmark::kMicrosecond);
BENCHMARK(table_rebuild_straightforward)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
  benchmark::Initialize(&argc, argv);
  if(benchmark::ReportUnrecognizedArguments(argc, argv))
  {
    return 1;
  }
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::printf("\nchain / one-pole floor (targets: at most 3.5 at 64, at most 2.5 at 512)\n");
  for(int block : {32, 64, 512, 4096})
  {
    const std::string suffix = "/" + std::to_string(block);
    const auto chain_time = reporter.times.find("chain" + suffix);
    const auto floor_time = reporter.times.find("one_pole_floor" + suffix);
    if(chain_time != reporter.times.end() && floor_time != reporter.times.end())
    {
      std::printf("  block %4d: chain %.3f ns/sample, floor %.3f ns/sample, ratio %.2f\n", block, chain_time->second / block, floor_time->second / block,
                  chain_time->second / floor_time->second);
    }
  }
  const auto fast = reporter.times.find("table_rebuild");
  const auto plain = reporter.times.find("table_rebuild_straightforward");
  if(fast != reporter.times.end() && plain != reporter.times.end())
  {
    std::printf("gain table rebuild: %.1f us, straightforward %.1f us, ratio %.3f (target: at most 0.125)\n", fast->second, plain->second, fast->second / plain->second);
  }
  return 0;
}
