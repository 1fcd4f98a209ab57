#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/dynamics/GainCompressorFilter.h"
#include "dsp/dynamics/GainTableBuilder.h"
#include "dsp/dynamics/SampleLoops.h"
#include "tests/dynamics/FilterHarness.h"
#include "tests/support/LibraryChain.h"

namespace
{
using VeskTest::bits;

struct ChainSettings
{
  const char* name;
  double memory;
  double attack_ms;
  double release_ms;
  double threshold_db;
  double slope;
  double softness;
  double makeup_db;
};

// Names the case in test listings and failure messages.
void PrintTo(const ChainSettings& c, std::ostream* os)
{
  *os << c.name;
}

/// A gain computer only for reading the table that the chain's own computer builds from the
/// same settings.
class TableReader : public Vesk::GainCompressorFilter<double>
{
public:
  TableReader(double slope, double softness)
    : Vesk::GainCompressorFilter<double>(1)
  {
    set_softness(softness);
    set_slope(slope);
  }

  const std::vector<double>& table() const { return gain_table; }
};

double pole(double ms, double rate)
{
  return std::exp(-1.0 / ((ms * 0.001) * rate));
}

/// Three seconds of test signal: a tone sweeping up with a pumping envelope, bursts of noise, a
/// stretch of silence and a few full-scale and overshooting peaks.
std::vector<double> test_signal(int rate)
{
  const int length = 3 * rate;
  std::mt19937 generator(2024);
  std::normal_distribution<double> noise(0.0, 0.3);
  std::vector<double> signal(static_cast<std::size_t>(length));
  double phase = 0.0;
  for (int k = 0; k < length; ++k)
  {
    const double t = static_cast<double>(k) / rate;
    const double frequency = 60.0 * std::pow(2.0, t * 2.5);
    phase += 2.0 * M_PI * frequency / rate;
    const double envelope = 0.05 + 0.95 * std::fabs(std::sin(2.0 * M_PI * 1.3 * t));
    double x = envelope * std::sin(phase);
    if (k % 20000 < 2500)
    {
      x += noise(generator);
    }
    if (t > 1.9 && t < 2.1)
    {
      x = 0.0;
    }
    signal[static_cast<std::size_t>(k)] = x;
  }
  signal[1000] = 1.0;
  signal[1001] = -1.0;
  signal[50000] = 3.5;
  return signal;
}

/// The chain written out sample by sample from the definitions of its five steps.
std::vector<double> reference_chain(const std::vector<double>& input, const ChainSettings& s,
                                    double release_coefficient, double attack_coefficient)
{
  const std::vector<double> table = TableReader(s.slope, s.softness).table();
  const double inverse_threshold = 1.0 / std::pow(10.0, s.threshold_db / 10.0);
  const double volume = std::pow(10.0, s.makeup_db / 20.0);
  const double m = s.memory;
  std::vector<double> out;
  double power = 0.0;
  double smoothed = 0.0;
  for (double x : input)
  {
    // power = power·m + ((1 − m)·x)·x
    double t = 1.0 - m;
    t = t * x;
    t = t * x;
    power = power * m + t;
    // gain = entry trunc(ratio × 1024), the last entry when that is not an index
    const double v = (power * inverse_threshold) * 1024.0;
    const std::size_t index = (v > -1.0 && v < 65536.0) ? static_cast<std::size_t>(static_cast<long long>(v)) : 65535;
    const double gain = table[index];
    // smoothed = smoothed·c + gain·(1 − c), c = release while falling
    const double c = smoothed > gain ? release_coefficient : attack_coefficient;
    smoothed = smoothed * c + gain * (1.0 - c);
    out.push_back(volume * (smoothed * x));
  }
  return out;
}

/// The library chain set for s at rate, run over input in blocks of varying length.
std::vector<double> run_library_chain(const ChainSettings& s, int rate, const std::vector<double>& input)
{
  VeskTest::LibraryChain chain;
  chain.set_sampling_rate(rate);
  chain.power.set_memory(s.memory);
  // The gain falls while the level rises: the attack time sets the release coefficient.
  chain.smoother.set_release(pole(s.attack_ms, rate));
  chain.smoother.set_attack(pole(s.release_ms, rate));
  chain.gain.set_threshold(std::pow(10.0, s.threshold_db / 10.0));
  chain.gain.set_slope(s.slope);
  chain.gain.set_softness(s.softness);
  chain.volume.set_volume_db(s.makeup_db);

  std::vector<double> output(input.size(), -99.0);
  // Lengths in turn, shorter after longer, an empty block among them.
  const std::vector<std::size_t> lengths = {512, 64, 4096, 1, 333, 0, 2049, 7, 127, 1024, 32, 4096, 3, 900};
  std::size_t position = 0;
  for (std::size_t b = 0; position < input.size(); ++b)
  {
    const std::size_t length = std::min(lengths[b % lengths.size()], input.size() - position);
    chain.process(input.data() + position, output.data() + position, static_cast<long long>(length));
    position += length;
  }
  return output;
}

class CompressorChain : public ::testing::TestWithParam<ChainSettings>
{
};

TEST_P(CompressorChain, BlocksOfVaryingLengthMatchThePerSampleComputationBitForBit)
{
  const ChainSettings s = GetParam();
  const int rate = 44100;
  const double release_coefficient = pole(s.attack_ms, rate);
  const double attack_coefficient = pole(s.release_ms, rate);
  const std::vector<double> input = test_signal(rate);
  const std::vector<double> output = run_library_chain(s, rate, input);

  const std::vector<double> expected = reference_chain(input, s, release_coefficient, attack_coefficient);
  std::size_t reduced = 0;
  for (std::size_t k = 0; k < input.size(); ++k)
  {
    ASSERT_EQ(bits(output[k]), bits(expected[k])) << "sample " << k << ": " << output[k] << " vs " << expected[k];
    if (std::fabs(output[k]) < std::fabs(input[k]) * std::pow(10.0, s.makeup_db / 20.0) * 0.9)
    {
      ++reduced;
    }
  }
  // The settings do compress: a good part of the signal comes out more than 10 % below its level.
  EXPECT_GT(reduced, input.size() / 20);
}

const std::vector<ChainSettings> chain_settings = {
    ChainSettings{"ModerateSoftKnee", 0.0, 10.0, 10.0, -12.0, 2.0, 0.01, 0.0},
    ChainSettings{"FastHardKnee", 0.0, 1.0, 100.0, -30.0, 8.0, 0.0001, 6.0},
    ChainSettings{"SlowSoftKnee", 0.0, 50.0, 500.0, -20.0, 3.0, 1.0, -3.0},
    ChainSettings{"SmoothedDetector", 0.99, 5.0, 50.0, -24.0, 4.0, 0.1, 2.0},
};

INSTANTIATE_TEST_SUITE_P(Settings, CompressorChain, ::testing::ValuesIn(chain_settings),
                         [](const ::testing::TestParamInfo<ChainSettings>& info) {
                           return std::string(info.param.name);
                         });

/// An instruction-set path a processor may take through the chain: the gain table's kernel and
/// the version of the sample loops.
struct ProcessorPath
{
  const char* name;
  Vesk::GainTableKernel table_kernel;
  bool baseline_loops;
};

// Names the case in test listings and failure messages.
void PrintTo(const ProcessorPath& c, std::ostream* os)
{
  *os << c.name;
}

/// Forces a path for its lifetime, then gives the process its own choice back.
class ForcedPath
{
public:
  explicit ForcedPath(const ProcessorPath& path)
  {
    Vesk::use_gain_table_kernel(path.table_kernel);
    Vesk::SampleLoops::use_baseline_loops(path.baseline_loops);
  }

  ~ForcedPath()
  {
    Vesk::use_gain_table_kernel(Vesk::best_gain_table_kernel());
    Vesk::SampleLoops::use_baseline_loops(false);
  }

  ForcedPath(const ForcedPath&) = delete;
  ForcedPath& operator=(const ForcedPath&) = delete;
};

const ProcessorPath plain_path = {"Portable", Vesk::GainTableKernel::portable, true};

class CompressorChainPaths : public ::testing::TestWithParam<ProcessorPath>
{
protected:
  void SetUp() override
  {
    if (!Vesk::gain_table_kernel_available(GetParam().table_kernel))
    {
      GTEST_SKIP() << "this processor does not run the " << GetParam().name << " gain table kernel";
    }
    if (!GetParam().baseline_loops && !Vesk::SampleLoops::avx2_available())
    {
      GTEST_SKIP() << "this processor does not run the Avx2 sample loops of the " << GetParam().name << " path";
    }
  }
};

TEST_P(CompressorChainPaths, OutputHasTheBitsOfThePlainPath)
{
  const int rate = 44100;
  const std::vector<double> input = test_signal(rate);
  for (const ChainSettings& s : chain_settings)
  {
    std::vector<double> plain;
    {
      ForcedPath forced(plain_path);
      plain = run_library_chain(s, rate, input);
    }
    std::vector<double> output;
    {
      ForcedPath forced(GetParam());
      output = run_library_chain(s, rate, input);
    }
    for (std::size_t k = 0; k < input.size(); ++k)
    {
      ASSERT_EQ(bits(output[k]), bits(plain[k]))
          << s.name << " sample " << k << ": " << output[k] << " vs " << plain[k];
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, CompressorChainPaths,
    ::testing::Values(ProcessorPath{"Sse2", Vesk::GainTableKernel::sse2, true},
                      ProcessorPath{"Avx2", Vesk::GainTableKernel::avx2, false},
                      ProcessorPath{"Avx512", Vesk::GainTableKernel::avx512, false},
                      ProcessorPath{"PortableTableAvx2Loops", Vesk::GainTableKernel::portable, false}),
    [](const ::testing::TestParamInfo<ProcessorPath>& info) { return std::string(info.param.name); });
} // namespace
