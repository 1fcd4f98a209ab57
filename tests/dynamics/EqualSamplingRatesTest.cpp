/*
 * Checks that one-channel dynamics filters refuse to process while their input and output sampling
 * rates differ, and run once the rates match. Each case carries a factory, so filters of different
 * classes and sample types share one test body. The body builds the filter, gives it the two
 * rates, connects a constant source, expects an exception at two block sizes, then makes the rates
 * equal and processes a block.
 */
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/core/InPointerFilter.h"
#include "dsp/dynamics/ApplyGainFilter.h"
#include "dsp/dynamics/AttackReleaseFilter.h"
#include "dsp/dynamics/GainCompressorFilter.h"
#include "dsp/dynamics/PowerFilter.h"
#include "dsp/dynamics/VolumeFilter.h"

namespace
{
// The dynamics filters read as many input samples as they write: with unequal rates the base
// prepares input blocks of another length, so the pass is refused before any sample is read.

struct RateCase
{
  const char* name;
  std::function<std::unique_ptr<Vesk::BaseFilter>()> make;
  int input_rate;
  int output_rate;
};

// Names the case in test listings and failure messages.
void PrintTo(const RateCase& c, std::ostream* os)
{
  *os << c.name;
}

template<typename Filter>
std::function<std::unique_ptr<Vesk::BaseFilter>()> maker()
{
  // Each call makes a fresh filter, so no case inherits rates or connections from another.
  return [] { return std::unique_ptr<Vesk::BaseFilter>(new Filter(1)); };
}

class UnequalRates : public ::testing::TestWithParam<RateCase>
{
};

TEST_P(UnequalRates, PassIsRefused)
{
  const RateCase c = GetParam();
  const std::vector<double> samples(64, 0.5);
  Vesk::InPointerFilter<double> source(samples.data(), 1, 64, false);
  source.set_input_sampling_rate(c.input_rate);
  std::unique_ptr<Vesk::BaseFilter> filter = c.make();
  filter->set_input_sampling_rate(c.input_rate);
  filter->set_output_sampling_rate(c.output_rate);
  for (int port = 0; port < filter->get_nb_input_ports(); ++port)
  {
    filter->set_input_port(port, &source, 0);
  }
  // The empty block must be refused as well, so the rate check may not depend on there being
  // samples to process.
  for (long long size : {32LL, 0LL})
  {
    try
    {
      filter->process(size);
      // FAIL returns from the test at once, so a pass that runs by mistake ends the case here.
      FAIL() << "block of " << size << " processed at unequal rates";
    }
    catch (const std::runtime_error& error)
    {
      EXPECT_EQ(std::string(error.what()),
                "Input and output sampling rates must be equal for this filter, which does not resample");
    }
  }
  // Equal rates again: the pass runs.
  filter->set_output_sampling_rate(c.input_rate);
  // The two refused calls must leave the filter usable; the 64 samples of the source are enough
  // for this block of 32.
  EXPECT_NO_THROW(filter->process(32));
}

// Both directions are covered: at 22050 in and 44100 out, 32 output samples would take 16 input
// samples, while at 48000 in they would take more than 32.
INSTANTIATE_TEST_SUITE_P(
    Filters, UnequalRates,
    ::testing::Values(RateCase{"DetectorFewerInputs", maker<Vesk::PowerFilter<double>>(), 22050, 44100},
                      RateCase{"DetectorMoreInputs", maker<Vesk::PowerFilter<float>>(), 48000, 44100},
                      RateCase{"SmootherFewerInputs", maker<Vesk::AttackReleaseFilter<double>>(), 22050, 44100},
                      RateCase{"SmootherMoreInputs", maker<Vesk::AttackReleaseFilter<float>>(), 96000, 44100},
                      RateCase{"GainComputerFewerInputs", maker<Vesk::GainCompressorFilter<double>>(), 22050, 44100},
                      RateCase{"GainComputerMoreInputs", maker<Vesk::GainCompressorFilter<float>>(), 48000, 44100},
                      RateCase{"MultiplierFewerInputs", maker<Vesk::ApplyGainFilter<double>>(), 22050, 44100},
                      RateCase{"MultiplierMoreInputs", maker<Vesk::ApplyGainFilter<float>>(), 48000, 44100},
                      RateCase{"VolumeFewerInputs", maker<Vesk::VolumeFilter<double>>(), 22050, 44100},
                      RateCase{"IntegerVolumeFewerInputs", maker<Vesk::VolumeFilter<short>>(), 1, 3},
                      RateCase{"VolumeMoreInputs", maker<Vesk::VolumeFilter<long long>>(), 48000, 44100}),
    [](const ::testing::TestParamInfo<RateCase>& info) { return std::string(info.param.name); });
} // namespace
