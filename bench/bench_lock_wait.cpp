// How long the audio thread waits for the instance lock while another thread
// drives the compressor: setState back to back with alternating "Slope"
// values, or a drag of the "Slope" knob in the editor. The audio thread
// processes 64-sample blocks back to back; before each process call it takes
// the instance lock itself and times that, so the time is the wait that
// process would have seen (process then re-enters the lock without waiting).
// Also: the cost of a "Slope" automation point arriving in the process call,
// which rebuilds the gain table on the audio thread.
#include "plugin/VeskCompressor.h"

#include "tests/host/Vst3TestHost.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace Vst3TestHost;
typedef std::chrono::steady_clock Clock;

constexpr int kBlock = 64;
constexpr double kRate = 44100.0;
constexpr ParamID kSlope = 3;

double Signal(int i)
{
  return 0.8 * std::sin(0.02 * i) * (i % 400 < 200 ? 1.0 : 0.05);
}

// The compressor with its count of gain-table builds in view.
class CountingCompressor : public VeskCompressor
{
public:
  long long TableBuilds() const { return gainTableBuilds.load(); }
};

// One initialised, set-up and processing compressor.
struct Instance
{
  Instance()
    : plug(new CountingCompressor())
    , buffers(kSample32, 1, 1, kBlock)
  {
    plug->initialize(nullptr);
    ProcessSetup setup{};
    setup.processMode = kRealtime;
    setup.symbolicSampleSize = kSample32;
    setup.maxSamplesPerBlock = kBlock;
    setup.sampleRate = kRate;
    plug->setupProcessing(setup);
    plug->setActive(true);
    plug->setProcessing(true);
    buffers.FillInputs([](int, int i) { return Signal(i); });
  }
  ~Instance()
  {
    plug->setProcessing(false);
    plug->setActive(false);
    plug->terminate();
    plug->release();
  }
  IEditController* Controller() { return static_cast<IEditController*>(plug); }

  CountingCompressor* plug;
  ProcessBuffers buffers;
};

// A saved state: the values as little-endian doubles, then a 0 bypass flag.
std::vector<uint8_t> StateOf(const std::vector<double>& values)
{
  std::vector<uint8_t> bytes(values.size() * 8 + 4, 0);
  std::memcpy(bytes.data(), values.data(), values.size() * 8);
  return bytes;
}

double Microseconds(Clock::duration d)
{
  return std::chrono::duration<double, std::micro>(d).count();
}

// The wait at quantile q of sorted `waits`.
double Quantile(const std::vector<double>& waits, double q)
{
  if (waits.empty())
    return 0.0;
  const size_t at = std::min(waits.size() - 1, static_cast<size_t>(q * static_cast<double>(waits.size())));
  return waits[at];
}

enum Driver
{
  kNothing,
  kSetState,
  kEditorDrag,
};

// range(0): what the other thread does.
void LockWaitInProcess(benchmark::State& state)
{
  const Driver driver = static_cast<Driver>(state.range(0));
  Instance instance;
  std::atomic<bool> stop{false};
  std::atomic<long long> calls{0};
  const long long buildsBefore = instance.plug->TableBuilds();

  std::thread other([&] {
    if (driver == kNothing)
      return;
    const std::vector<double> defaults = {10.0, 10.0, -20.0, 2.0, -2.0, 0.0};
    std::vector<double> values = defaults;
    values[kSlope] = 2.0;
    const std::vector<uint8_t> slope2 = StateOf(values);
    values[kSlope] = 3.0;
    const std::vector<uint8_t> slope3 = StateOf(values);
    long long n = 0;
    if (driver == kEditorDrag)
      instance.plug->BeginInformHostOfParamChange(kSlope);
    while (!stop.load(std::memory_order_relaxed))
    {
      if (driver == kSetState)
      {
        IPtr<MemoryStream> stream(new MemoryStream(n % 2 == 0 ? slope3 : slope2));
        instance.Controller()->setState(stream.get());
      }
      else
      {
        // Up and down between slopes of about 1.8 and 21, one step per call.
        const int step = static_cast<int>(n % 400);
        const double position = step < 200 ? step : 400 - step;
        instance.plug->SetParameterFromGUI(kSlope, 0.1 + 0.35 * position / 200.0);
      }
      ++n;
      calls.store(n, std::memory_order_relaxed);
    }
    if (driver == kEditorDrag)
      instance.plug->EndInformHostOfParamChange(kSlope);
  });

  std::vector<double> waits;
  waits.reserve(1 << 20);
  // Between two process calls, the most calls the other thread completed.
  long long mostCallsBetween = 0;
  long long lastCalls = 0;
  for (auto _ : state)
  {
    const Clock::time_point start = Clock::now();
    instance.plug->InstanceLock.Enter();
    const Clock::time_point held = Clock::now();
    instance.plug->process(instance.buffers.Data());
    instance.plug->InstanceLock.Leave();
    if (waits.size() < waits.capacity())
      waits.push_back(Microseconds(held - start));
    const long long nowCalls = calls.load(std::memory_order_relaxed);
    mostCallsBetween = std::max(mostCallsBetween, nowCalls - lastCalls);
    lastCalls = nowCalls;
  }
  stop = true;
  other.join();

  std::sort(waits.begin(), waits.end());
  state.counters["wait_p50_us"] = Quantile(waits, 0.5);
  state.counters["wait_p99.9_us"] = Quantile(waits, 0.999);
  state.counters["wait_max_us"] = waits.empty() ? 0.0 : waits.back();
  state.counters["other_calls"] = static_cast<double>(calls.load());
  state.counters["table_builds"] = static_cast<double>(instance.plug->TableBuilds() - buildsBefore);
  state.counters["most_calls_between_blocks"] = static_cast<double>(mostCallsBetween);
}

BENCHMARK(LockWaitInProcess)
    ->ArgName("driver(0 none,1 setState,2 editor drag)")
    ->DenseRange(kNothing, kEditorDrag)
    ->MinTime(2.0)
    ->UseRealTime();

// range(0): whether each block carries a "Slope" point (alternating between
// two values, so the table changes every block).
void ProcessWithSlopeAutomation(benchmark::State& state)
{
  const bool automated = state.range(0) != 0;
  Instance instance;
  IPtr<ParameterChanges> up(new ParameterChanges());
  IPtr<ParameterChanges> down(new ParameterChanges());
  up->AddPoint(kSlope, 0, 0.2);
  down->AddPoint(kSlope, 0, 0.3);
  long long n = 0;
  for (auto _ : state)
  {
    instance.buffers.Data().inputParameterChanges = automated ? (n++ % 2 ? up.get() : down.get()) : nullptr;
    instance.plug->process(instance.buffers.Data());
  }
}

BENCHMARK(ProcessWithSlopeAutomation)->ArgName("slope_point")->DenseRange(0, 1)->MinTime(1.0)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
