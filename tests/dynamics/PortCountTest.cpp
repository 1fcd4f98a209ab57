/*
 * Lowers the port counts of the dynamics filters and checks what a pass then does. The first
 * fixture feeds four planar channels from one source into a filter and compares the surviving
 * outputs with values worked out from the same array. The second runs one good pass, takes an
 * output port away from the source and expects the next pass to throw, naming the filter's input
 * port. Filters are wired by asking them how many inputs they have, so an input count is lowered
 * before wiring, while output counts are lowered after it.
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
// A port-count setter can leave a filter with fewer ports on one side than the other; a block
// then computes the ports present on both sides and touches no port that does not exist.

const std::vector<double> planar = {0.5, 1, 2, -3, -0.25, 4, 8, 0.125, 3, -1, 0.5, 2, 1, 1, -2, 4};

/// Four planar channels of four frames, wired to the filter's first input ports.
class PortCounts : public ::testing::Test
{
protected:
  PortCounts()
    : source(planar.data(), 4, 4, false)
  {
    source.set_input_sampling_rate(44100);
  }

  /// Connects the filter and rewinds the source, so each filter reads the same frames.
  void wire(Vesk::TypedBaseFilter<double>& filter)
  {
    source.set_pointer(planar.data(), 4);
    filter.set_input_sampling_rate(44100);
    // The bound is read from the filter, so inputs removed beforehand are not wired, and a filter
    // may have at most the source's four channels as inputs.
    for (int port = 0; port < filter.get_nb_input_ports(); ++port)
    {
      filter.set_input_port(port, &source, port);
    }
  }

  /// Sample k of channel c.
  static double x(int c, int k) { return planar[static_cast<std::size_t>(c * 4 + k)]; }

  // Copies four samples, so it may only follow a pass of at least four frames.
  static std::vector<double> output(const Vesk::TypedBaseFilter<double>& filter, int port)
  {
    const double* out = filter.get_output_array(port);
    return std::vector<double>(out, out + 4);
  }

  Vesk::InPointerFilter<double> source;
};

TEST_F(PortCounts, PowerAndSmootherWithFewerOutputs)
{
  Vesk::PowerFilter<double> power(2);
  wire(power);
  power.set_nb_output_ports(1);
  power.process(4);
  // No memory is set, so each output is the plain square: channel 0 holds 0.5, 1, 2, -3 and gives
  // 0.25, 1, 4, 9.
  EXPECT_EQ(output(power, 0),
            (std::vector<double>{x(0, 0) * x(0, 0), x(0, 1) * x(0, 1), x(0, 2) * x(0, 2), x(0, 3) * x(0, 3)}));

  Vesk::AttackReleaseFilter<double> smoother(2);
  wire(smoother);
  // Equal attack and release make the expected value independent of which one the smoother picks:
  // from a state of 0, the first output is 0 * 0.5 + 0.5 * (1 - 0.5) = 0.25.
  smoother.set_attack(0.5);
  smoother.set_release(0.5);
  smoother.set_nb_output_ports(1);
  smoother.process(4);
  EXPECT_EQ(output(smoother, 0)[0], x(0, 0) * 0.5);
}

TEST_F(PortCounts, PowerAndSmootherWithFewerInputs)
{
  Vesk::PowerFilter<double> power(2);
  power.set_nb_input_ports(1);
  wire(power);
  power.process(4);
  EXPECT_EQ(output(power, 0)[1], x(0, 1) * x(0, 1));

  Vesk::AttackReleaseFilter<double> smoother(3);
  smoother.set_nb_input_ports(1);
  wire(smoother);
  // Attack alone is enough here, because the first sample 0.5 lies above the starting state 0 and
  // so takes the attack side.
  smoother.set_attack(0.5);
  smoother.process(4);
  EXPECT_EQ(output(smoother, 0)[0], x(0, 0) * 0.5);
}

TEST_F(PortCounts, GainComputerWithFewerPortsOnEitherSide)
{
  Vesk::GainCompressorFilter<double> fewer_inputs(2);
  fewer_inputs.set_nb_input_ports(1);
  wire(fewer_inputs);
  fewer_inputs.process(4);
  // With no parameters set the expected gain is 1.0 at each sample, the negative one (-3)
  // included.
  EXPECT_EQ(output(fewer_inputs, 0), std::vector<double>(4, 1.0));

  Vesk::GainCompressorFilter<double> fewer_outputs(2);
  wire(fewer_outputs);
  fewer_outputs.set_nb_output_ports(1);
  fewer_outputs.process(4);
  EXPECT_EQ(output(fewer_outputs, 0), std::vector<double>(4, 1.0));
}

TEST_F(PortCounts, MultiplierComputesOnlyOutputsWithBothInputs)
{
  Vesk::ApplyGainFilter<double> filter(2);
  // Two channels need four inputs, a pair for each output. With three left, output 0 still has
  // ports 0 and 1, while the other output has lost half of its pair, so only output 0 is checked.
  filter.set_nb_input_ports(3);
  wire(filter);
  filter.process(4);
  EXPECT_EQ(output(filter, 0),
            (std::vector<double>{x(0, 0) * x(1, 0), x(0, 1) * x(1, 1), x(0, 2) * x(1, 2), x(0, 3) * x(1, 3)}));

  Vesk::ApplyGainFilter<double> fewer_outputs(2);
  wire(fewer_outputs);
  fewer_outputs.set_nb_output_ports(1);
  fewer_outputs.process(4);
  EXPECT_EQ(output(fewer_outputs, 0)[3], x(0, 3) * x(1, 3));
}

TEST_F(PortCounts, VolumeWithFewerOutputs)
{
  Vesk::VolumeFilter<double> filter(3);
  wire(filter);
  filter.set_volume(2.0);
  filter.set_nb_output_ports(2);
  filter.process(4);
  // Checks the last remaining output rather than the first: channel 1 is -0.25, 4, 8, 0.125 and
  // doubles to -0.5, 8, 16, 0.25.
  EXPECT_EQ(output(filter, 1), (std::vector<double>{2 * x(1, 0), 2 * x(1, 1), 2 * x(1, 2), 2 * x(1, 3)}));
}

// An upstream that lost the output port a filter reads, by a lowered count or by a negative one
// the setter refused: the pass stops before the filter reads anything.
struct LostSourcePort
{
  const char* name;
  // A factory instead of a filter, since the parameter is copied and a unique_ptr cannot be.
  std::function<std::unique_ptr<Vesk::TypedBaseFilter<double>>()> make;
  // A negative count means the setter itself is expected to throw.
  int new_count;
  // The lowest input whose source port is gone: 1 when one port is left, 0 when none is.
  int failing_input_port;
};

// Names the case in test listings and failure messages.
void PrintTo(const LostSourcePort& c, std::ostream* os)
{
  *os << c.name;
}

class LostSourcePorts : public ::testing::TestWithParam<LostSourcePort>
{
};

TEST_P(LostSourcePorts, PassThrowsNamingTheInputPort)
{
  const LostSourcePort c = GetParam();
  Vesk::InPointerFilter<double> source(planar.data(), 2, 4, false);
  source.set_input_sampling_rate(44100);
  std::unique_ptr<Vesk::TypedBaseFilter<double>> filter = c.make();
  filter->set_input_sampling_rate(44100);
  for (int port = 0; port < filter->get_nb_input_ports(); ++port)
  {
    filter->set_input_port(port, &source, port);
  }
  // This pass must succeed, which shows the wiring was good before the port went away.
  filter->process(2);
  if (c.new_count < 0)
  {
    // The exception does not bring the earlier count back: the pass below is still expected to
    // fail at input 0.
    EXPECT_THROW(source.set_nb_output_ports(c.new_count), std::length_error);
  }
  else
  {
    source.set_nb_output_ports(c.new_count);
  }
  source.set_pointer(planar.data(), 8);
  try
  {
    filter->process(8);
    FAIL() << "the pass read a port the source no longer has";
  }
  catch (const std::runtime_error& error)
  {
    // Comparing the whole text also pins the port number. An exception that is not a runtime_error
    // escapes the handler and fails the test.
    EXPECT_EQ(std::string(error.what()), "Input port " + std::to_string(c.failing_input_port) +
                                             " is connected to an output port its filter no longer has");
  }
}

// Builds the factory for filters with one input per channel. The multiplier cases use their own
// lambda with one channel, because that already reads two source ports.
template<typename Filter>
std::function<std::unique_ptr<Vesk::TypedBaseFilter<double>>()> two_ports()
{
  return [] { return std::unique_ptr<Vesk::TypedBaseFilter<double>>(new Filter(2)); };
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LostSourcePorts,
    ::testing::Values(
        LostSourcePort{"DetectorSourceLeftNegative", two_ports<Vesk::PowerFilter<double>>(), -1, 0},
        LostSourcePort{"DetectorSourceLoweredToOne", two_ports<Vesk::PowerFilter<double>>(), 1, 1},
        LostSourcePort{
            "MultiplierSourceLoweredToOne",
            [] { return std::unique_ptr<Vesk::TypedBaseFilter<double>>(new Vesk::ApplyGainFilter<double>(1)); }, 1, 1},
        LostSourcePort{
            "MultiplierSourceLoweredToZero",
            [] { return std::unique_ptr<Vesk::TypedBaseFilter<double>>(new Vesk::ApplyGainFilter<double>(1)); }, 0, 0},
        LostSourcePort{"SmootherSourceLeftNegative", two_ports<Vesk::AttackReleaseFilter<double>>(), -1, 0},
        LostSourcePort{"GainComputerSourceLoweredToOne", two_ports<Vesk::GainCompressorFilter<double>>(), 1, 1},
        LostSourcePort{"VolumeSourceLoweredToZero", two_ports<Vesk::VolumeFilter<double>>(), 0, 0}),
    [](const ::testing::TestParamInfo<LostSourcePort>& info) { return std::string(info.param.name); });
} // namespace
