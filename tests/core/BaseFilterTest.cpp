/*
 * Exercises the filter graph's base behaviour through probe filters: wiring ports, refusing bad
 * connections, setting sampling rates, and the pass that process starts at one filter and pulls
 * through its inputs. Wiring is read back through accessors, while each probe's recorded block
 * sizes, its setup count and an optional shared journal show which filters ran, with what size and
 * in what order. A pass needs a non-zero output rate on the filters it pulls, so the tests set
 * rates before running one unless the zero rate is the subject. Failures are matched by exact
 * exception type and text.
 */
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/core/ProbeFilter.h"
#include "tests/support/CompressorGraph.h"

namespace
{
using VeskTest::set_rates;
typedef VeskTest::ProbeFilter<double> Probe;

// Passes when the call throws std::runtime_error itself with exactly this text. An exception
// outside that family is not caught here; it leaves the test body and GoogleTest reports it as a
// failure.
void expect_runtime_error(const std::function<void()>& call, const std::string& message)
{
  try
  {
    call();
    ADD_FAILURE() << "expected std::runtime_error \"" << message << "\"";
  }
  catch (const std::runtime_error& error)
  {
    // typeid on a reference to a polymorphic class gives the dynamic type, so a derived class such
    // as std::overflow_error is caught above but fails here.
    EXPECT_EQ(typeid(error), typeid(std::runtime_error));
    EXPECT_EQ(std::string(error.what()), message);
  }
}

const char* const output_port_message = "Output port does not exist for this filter";
const char* const input_port_message = "Input port doesn't exist for this filter";
// Unlike the other wiring errors, this one is thrown with the new connection already stored.
const char* const rate_mismatch_message =
    "Input sample rate from this filter must be equal to the output sample rate of the connected filter";
const char* const zero_rate_message =
    "Output sampling rate is 0, must be non 0 to compute the needed size for filters processing";
const char* const null_upstream_message = "Cannot connect a null filter to an input port";
const char* const cycle_message = "Connecting this filter would create a cycle in the filter graph";

// A free input port reads as a null upstream with port -1, and a filter that has never run counts
// as pending.
TEST(BaseFilterConstruction, StartsUnconnectedWithZeroRatesAndDelays)
{
  Probe filter(3, 2);
  EXPECT_EQ(filter.get_nb_input_ports(), 3);
  EXPECT_EQ(filter.get_nb_output_ports(), 2);
  EXPECT_EQ(filter.get_input_sampling_rate(), 0);
  EXPECT_EQ(filter.get_output_sampling_rate(), 0);
  EXPECT_EQ(filter.get_input_delay(), 0);
  EXPECT_EQ(filter.get_output_delay(), 0);
  EXPECT_TRUE(filter.pending());
  ASSERT_EQ(filter.connection_count(), 3u);
  for (int port = 0; port < 3; ++port)
  {
    EXPECT_EQ(filter.upstream(port), nullptr);
    EXPECT_EQ(filter.upstream_port(port), -1);
  }
}

// Either count alone is enough to make construction fail, and with length_error rather than the
// runtime_error used for wiring.
TEST(BaseFilterConstruction, NegativePortCountThrowsLengthError)
{
  EXPECT_THROW(Probe(-1, 0), std::length_error);
  EXPECT_THROW(Probe(0, -1), std::length_error);
}

// Input 1 starts connected and input 0 free, so a refused call can be checked for both leaving a
// free port free and not disturbing an existing connection.
class Wiring : public ::testing::Test
{
protected:
  Probe upstream{0, 2};
  Probe other{0, 1};
  Probe consumer{2, 0};

  void SetUp() override { consumer.set_input_port(1, &other, 0); }

  // Checks pointer and port number separately, because a half-stored connection would show in only
  // one of them.
  void expect_untouched() const
  {
    EXPECT_EQ(consumer.upstream(0), nullptr);
    EXPECT_EQ(consumer.upstream_port(0), -1);
    EXPECT_EQ(consumer.upstream(1), &other);
    EXPECT_EQ(consumer.upstream_port(1), 0);
  }
};

// Input 1 already holds other from SetUp, so the second call is a replacement. Both inputs then
// share one upstream through different output ports, which is allowed.
TEST_F(Wiring, RecordsAndReplacesConnections)
{
  consumer.set_input_port(0, &upstream, 1);
  EXPECT_EQ(consumer.upstream(0), &upstream);
  EXPECT_EQ(consumer.upstream_port(0), 1);
  consumer.set_input_port(1, &upstream, 0);
  EXPECT_EQ(consumer.upstream(1), &upstream);
  EXPECT_EQ(consumer.upstream_port(1), 0);
}

// upstream has outputs 0 and 1 and consumer has inputs 0 and 1, so 2 is the first index past the
// end on either side and -1 the one just below the range.
struct BadPorts
{
  int input_port;
  int output_port;
  const char* message;
};

// Names the case in test listings and failure messages.
void PrintTo(const BadPorts& c, std::ostream* os)
{
  *os << "input port " << c.input_port << ", output port " << c.output_port << ": \"" << c.message << "\"";
}

class WiringBadPorts : public Wiring, public ::testing::WithParamInterface<BadPorts>
{
};

TEST_P(WiringBadPorts, ThrowsAndRecordsNothing)
{
  const BadPorts ports = GetParam();
  expect_runtime_error([&] { consumer.set_input_port(ports.input_port, &upstream, ports.output_port); }, ports.message);
  expect_untouched();
}

// The upstream's port is tested first: when both are wrong, its message wins.
INSTANTIATE_TEST_SUITE_P(OutputPortFirst, WiringBadPorts,
                         ::testing::Values(BadPorts{0, 2, output_port_message}, BadPorts{0, -1, output_port_message},
                                           BadPorts{2, 2, output_port_message}, BadPorts{-1, -1, output_port_message},
                                           BadPorts{-1, 0, input_port_message}, BadPorts{2, 1, input_port_message}));

// The second call also names an input port that does not exist, yet the null must be reported: it
// is tested before either port number.
TEST_F(Wiring, NullUpstreamIsRejectedFirst)
{
  expect_runtime_error([&] { consumer.set_input_port(0, nullptr, 0); }, null_upstream_message);
  expect_runtime_error([&] { consumer.set_input_port(5, nullptr, 5); }, null_upstream_message);
  expect_untouched();
}

// The connection is stored before the rates are compared, so a caller that catches this exception
// is left with a wired port.
TEST_F(Wiring, RateMismatchThrowsButKeepsTheConnection)
{
  set_rates(upstream, 44100);
  set_rates(consumer, 48000);
  // Keeps input 1 in agreement with consumer, so input 0 is the only port whose rates differ.
  set_rates(other, 48000);
  expect_runtime_error([&] { consumer.set_input_port(0, &upstream, 1); }, rate_mismatch_message);
  EXPECT_EQ(consumer.upstream(0), &upstream);
  EXPECT_EQ(consumer.upstream_port(0), 1);

  // The pass does not repeat the comparison. consumer runs 48000 in and out, so its block of 10 is
  // not scaled and the 44100 upstream is asked for 10 as well.
  consumer.process(10);
  EXPECT_EQ(upstream.process_sizes, std::vector<long long>{10});
  EXPECT_EQ(consumer.process_sizes, std::vector<long long>{10});
}

// Both ends are at rate 0 when wired. Setting rates one filter at a time makes neighbours disagree
// for a while, upstream at 44100 with consumer still at 0, and that must not throw.
TEST_F(Wiring, RatesGivenAfterWiringAreNotChecked)
{
  consumer.set_input_port(0, &upstream, 0);
  set_rates(upstream, 44100);
  set_rates(other, 44100);
  set_rates(consumer, 44100);
  EXPECT_NO_THROW(consumer.process(8));
}

// The chain is a, b, c. Feeding c into a closes a loop of three filters, and feeding c into itself
// is the shortest possible loop. Each refusal must leave the port as it was.
TEST(WiringCycles, ConnectionClosingACycleIsRejected)
{
  Probe a(1, 1);
  Probe b(1, 1);
  Probe c(2, 1);
  b.set_input_port(0, &a, 0);
  c.set_input_port(0, &b, 0);

  expect_runtime_error([&] { a.set_input_port(0, &c, 0); }, cycle_message);
  EXPECT_EQ(a.upstream(0), nullptr);
  expect_runtime_error([&] { c.set_input_port(1, &c, 0); }, cycle_message);
  EXPECT_EQ(c.upstream(1), nullptr);
  // The old connection stays when a replacement would close a cycle.
  expect_runtime_error([&] { b.set_input_port(0, &c, 0); }, cycle_message);
  EXPECT_EQ(b.upstream(0), &a);
}

// mix reaches source by three routes. The cycle search must therefore tell a filter met more than
// once from a filter that reaches itself.
TEST(WiringCycles, SharedUpstreamsAreNoCycle)
{
  Probe source(0, 1);
  Probe left(1, 1);
  Probe right(1, 1);
  Probe mix(3, 1);
  left.set_input_port(0, &source, 0);
  right.set_input_port(0, &source, 0);
  EXPECT_NO_THROW(mix.set_input_port(0, &left, 0));
  EXPECT_NO_THROW(mix.set_input_port(1, &right, 0));
  EXPECT_NO_THROW(mix.set_input_port(2, &source, 0));
}

// The first call fills the output rate because it is 0; the second finds 44100 there and leaves
// it. The output setter never writes back to the input rate. Each setter call triggers one setup,
// including the first, which changes both rates.
TEST(SamplingRates, OutputRateFollowsInputOnlyWhileZero)
{
  Probe filter(1, 1);
  filter.set_input_sampling_rate(44100);
  EXPECT_EQ(filter.get_input_sampling_rate(), 44100);
  EXPECT_EQ(filter.get_output_sampling_rate(), 44100);
  EXPECT_EQ(filter.setup_calls, 1);

  filter.set_input_sampling_rate(48000);
  EXPECT_EQ(filter.get_input_sampling_rate(), 48000);
  EXPECT_EQ(filter.get_output_sampling_rate(), 44100);
  EXPECT_EQ(filter.setup_calls, 2);

  filter.set_output_sampling_rate(96000);
  EXPECT_EQ(filter.get_output_sampling_rate(), 96000);
  EXPECT_EQ(filter.get_input_sampling_rate(), 48000);
  EXPECT_EQ(filter.setup_calls, 3);
}

/// The compressor's shape: a source feeding a chain and, again, the chain's last stage.
class PullOrder : public ::testing::Test
{
protected:
  // The probes hold its address. Being declared first, it is destroyed after them.
  std::vector<std::string> journal;
  Probe source{0, 1};
  Probe power{1, 1};
  Probe gain{1, 1};
  Probe smoother{1, 1};
  Probe multiplier{2, 1};
  Probe volume{1, 1};
  Probe sink{1, 0};

  void SetUp() override
  {
    const std::vector<std::pair<Probe*, const char*>> filters = {
        {&source, "source"},         {&power, "power"},   {&gain, "gain"}, {&smoother, "smoother"},
        {&multiplier, "multiplier"}, {&volume, "volume"}, {&sink, "sink"}};
    for (const auto& filter : filters)
    {
      filter.first->journal = &journal;
      filter.first->name = filter.second;
    }
    // Wiring comes before the rates: while they are all still 0, no connection can fail the rate
    // comparison.
    VeskTest::wire_compressor_graph(source, power, gain, smoother, multiplier, volume, sink);
    for (const auto& filter : filters)
    {
      set_rates(*filter.first, 44100);
    }
  }
};

// source feeds both power and multiplier but is listed once per pass, because it is no longer
// pending when multiplier pulls it. The second process call must reset the whole graph, or the
// journal would not grow by a full pass.
TEST_F(PullOrder, RunsEveryUpstreamFilterOnceInDepthFirstPostOrder)
{
  const std::vector<std::string> pass = {"source", "power", "gain", "smoother", "multiplier", "volume", "sink"};
  sink.process(64);
  EXPECT_EQ(journal, pass);
  sink.process(32);
  std::vector<std::string> two_passes = pass;
  two_passes.insert(two_passes.end(), pass.begin(), pass.end());
  EXPECT_EQ(journal, two_passes);
  EXPECT_EQ(source.process_sizes, (std::vector<long long>{64, 32}));
  EXPECT_FALSE(source.pending());
  EXPECT_FALSE(sink.pending());
}

// Pulling goes towards the inputs only, so smoother and the stages after it stay idle although
// they are connected.
TEST_F(PullOrder, ProcessOnAMiddleFilterRunsOnlyItsUpstream)
{
  gain.process(16);
  EXPECT_EQ(journal, (std::vector<std::string>{"source", "power", "gain"}));
}

// process_conditionnally does not reset first, so a filter that has finished its pass returns
// without work. A finished pass must not hide a zero output rate, which still throws.
TEST_F(PullOrder, CompletedFilterIsNotRunAgainUntilReset)
{
  sink.process(8);
  journal.clear();
  sink.process_conditionnally(8);
  EXPECT_TRUE(journal.empty());
  sink.set_output_sampling_rate(0);
  expect_runtime_error([&] { sink.process_conditionnally(8); }, zero_rate_message);
}

// The probes are named after the order of wiring, and port 1 is wired first. A journal starting
// with "first" would mean wiring order had decided instead of port number.
TEST(PullProtocol, InputPortsArePulledInPortOrder)
{
  std::vector<std::string> journal;
  Probe first(0, 1);
  Probe second(0, 1);
  Probe consumer(2, 0);
  first.journal = second.journal = consumer.journal = &journal;
  first.name = "first";
  second.name = "second";
  consumer.name = "consumer";
  consumer.set_input_port(1, &first, 0);
  consumer.set_input_port(0, &second, 0);
  set_rates(first, 1);
  set_rates(second, 1);
  set_rates(consumer, 1);
  consumer.process(4);
  EXPECT_EQ(journal, (std::vector<std::string>{"second", "first", "consumer"}));
}

// scaled is size * input_rate / output_rate, cut toward zero: 441 * 48000 / 44100 is 480, and 100
// * 44100 / 48000 is 91.875, giving 91.
struct Scaling
{
  int input_rate;
  int output_rate;
  long long size;
  long long scaled;
};

// Names the case in test listings and failure messages.
void PrintTo(const Scaling& c, std::ostream* os)
{
  *os << c.size << " at " << c.input_rate << " in, " << c.output_rate << " out: " << c.scaled;
}

class ScaledSize : public ::testing::TestWithParam<Scaling>
{
};

// To deliver size outputs the consumer needs scaled inputs. The upstream and prepare_process
// therefore get the scaled count, while prepare_outputs and process_impl's side keep the requested
// one.
TEST_P(ScaledSize, UpstreamAndInputSideGetTheScaledSize)
{
  const Scaling scaling = GetParam();
  Probe upstream(0, 1);
  Probe consumer(1, 1);
  consumer.set_input_port(0, &upstream, 0);
  // This rate matches neither of the consumer's and must have no effect: only the consumer's own
  // two rates decide the scaling.
  set_rates(upstream, 7);
  consumer.set_output_sampling_rate(scaling.output_rate);
  consumer.set_input_sampling_rate(scaling.input_rate);
  consumer.process(scaling.size);
  EXPECT_EQ(upstream.process_sizes, std::vector<long long>{scaling.scaled});
  EXPECT_EQ(consumer.prepare_process_sizes, std::vector<long long>{scaling.scaled});
  EXPECT_EQ(consumer.prepare_outputs_sizes, std::vector<long long>{scaling.size});
  EXPECT_EQ(consumer.process_sizes, std::vector<long long>{scaling.size});
}

// The negative rows separate truncation from flooring: -5 * 3 / 2 is -7.5 and gives -7, not -8; 7
// * -3 / 2 is -10.5 and gives -10. An input rate of 0 asks the upstream for nothing.
INSTANTIATE_TEST_SUITE_P(RateTable, ScaledSize,
                         ::testing::Values(Scaling{48000, 44100, 441, 480}, Scaling{2, 1, 1000, 2000},
                                           Scaling{1, 2, 1000, 500}, Scaling{44100, 48000, 100, 91},
                                           Scaling{44100, 48000, 480, 441}, Scaling{0, 44100, 512, 0},
                                           Scaling{3, 2, -5, -7}, Scaling{44100, 44100, 0, 0},
                                           Scaling{44100, 44100, 441, 441}, Scaling{44100, 44100, -5, -5},
                                           Scaling{-3, -3, 7, 7}, Scaling{-3, 2, 7, -10}));

TEST(PullProtocol, ScaledSizeIsFormedIn64Bits)
{
  // No ports, so the huge block allocates nothing.
  Probe filter(0, 0);
  // The product 4000000000000 * 192000 is 7.68e17, far beyond 32 bits but within a signed 64-bit
  // integer. Divided by 44100 it is 17414965986394.56, cut to the expected value.
  filter.set_input_sampling_rate(192000);
  filter.set_output_sampling_rate(44100);
  filter.process(4000000000000LL);
  EXPECT_EQ(filter.prepare_process_sizes, std::vector<long long>{17414965986394LL});
}

// The input-side preparation is not tied to the loop over ports: it runs even when there are none.
TEST(PullProtocol, SourceWithoutInputsStillPreparesItsInputSide)
{
  Probe source(0, 1);
  set_rates(source, 10);
  source.process(5);
  EXPECT_EQ(source.prepare_process_sizes, std::vector<long long>{5});
}

// consumer keeps its initial zero rates. The check comes before any input is pulled, so source
// does not run although it is ready.
TEST(PullProtocolFailures, ZeroOutputRateThrowsBeforeAnyFilterRuns)
{
  Probe source(0, 1);
  Probe consumer(1, 0);
  consumer.set_input_port(0, &source, 0);
  set_rates(source, 44100);
  expect_runtime_error([&] { consumer.process(4); }, zero_rate_message);
  EXPECT_TRUE(source.process_sizes.empty());
  EXPECT_TRUE(consumer.pending());
}

// The free port sits between two connected ones. It is noticed only when its turn comes, so first
// has already run and third is never reached.
TEST(PullProtocolFailures, UnconnectedPortStopsThePassAfterTheEarlierPorts)
{
  Probe first(0, 1);
  Probe third(0, 1);
  Probe consumer(3, 0);
  consumer.set_input_port(0, &first, 0);
  consumer.set_input_port(2, &third, 0);
  set_rates(first, 1);
  set_rates(third, 1);
  set_rates(consumer, 1);

  // Resetting tolerates a free port; only pulling from it is an error.
  EXPECT_NO_THROW(consumer.reset());
  expect_runtime_error([&] { consumer.process(4); }, "Input port 1 is not connected");
  EXPECT_EQ(first.process_sizes.size(), 1u);
  EXPECT_TRUE(third.process_sizes.empty());
  EXPECT_TRUE(consumer.process_sizes.empty());
  EXPECT_FALSE(first.pending());
  EXPECT_TRUE(third.pending());
  EXPECT_TRUE(consumer.pending());

  // Filling the gap makes the consumer usable again. The new pass resets first as well, so it runs
  // a second time while the others run once.
  Probe second(0, 1);
  set_rates(second, 1);
  consumer.set_input_port(1, &second, 0);
  consumer.process(4);
  EXPECT_EQ(first.process_sizes.size(), 2u);
  EXPECT_EQ(second.process_sizes.size(), 1u);
  EXPECT_EQ(third.process_sizes.size(), 1u);
  EXPECT_EQ(consumer.process_sizes.size(), 1u);
}

// a feeds b, b and c feed d, and d feeds e. When b throws, the exception unwinds through d and e
// before d pulls c, so only a has completed.
TEST(PullProtocolFailures, FailingFilterLeavesItsPathPendingAndTheNextPassRunsEverything)
{
  Probe a(0, 1);
  Probe b(1, 1);
  Probe c(0, 1);
  Probe d(2, 1);
  Probe e(1, 0);
  b.set_input_port(0, &a, 0);
  d.set_input_port(0, &b, 0);
  d.set_input_port(1, &c, 0);
  e.set_input_port(0, &d, 0);
  for (Probe* filter : {&a, &b, &c, &d, &e})
  {
    set_rates(*filter, 1);
  }
  // Captured by reference, so clearing it later lets the same compute function succeed.
  bool fail = true;
  b.compute = [&](Probe&, long long) {
    if (fail)
    {
      throw std::runtime_error("computation failed");
    }
  };

  expect_runtime_error([&] { e.process(3); }, "computation failed");
  EXPECT_FALSE(a.pending());
  EXPECT_TRUE(b.pending());
  EXPECT_TRUE(c.pending());
  EXPECT_TRUE(d.pending());
  EXPECT_TRUE(e.pending());
  EXPECT_TRUE(c.process_sizes.empty());

  fail = false;
  // No explicit reset is needed after the failure: process resets even a, which had completed, so
  // it runs twice.
  e.process(3);
  EXPECT_EQ(a.process_sizes.size(), 2u);
  // b's first computation was entered and threw.
  EXPECT_EQ(b.process_sizes.size(), 2u);
  EXPECT_FALSE(b.pending());
  for (Probe* filter : {&c, &d, &e})
  {
    EXPECT_EQ(filter->process_sizes.size(), 1u);
    EXPECT_FALSE(filter->pending());
  }
}

// Growing from 1 to 3 keeps connection 0 and adds free ports; shrinking back to 1 drops only the
// upper ones.
TEST(PortCounts, InputCountKeepsLowerConnectionsAndDropsTheRest)
{
  Probe source(0, 1);
  Probe consumer(1, 0);
  consumer.set_input_port(0, &source, 0);
  set_rates(source, 1);
  set_rates(consumer, 1);

  consumer.set_nb_input_ports(3);
  EXPECT_EQ(consumer.get_nb_input_ports(), 3);
  ASSERT_EQ(consumer.connection_count(), 3u);
  EXPECT_EQ(consumer.upstream(0), &source);
  EXPECT_EQ(consumer.upstream(1), nullptr);
  EXPECT_EQ(consumer.upstream_port(2), -1);

  consumer.set_nb_input_ports(1);
  EXPECT_EQ(consumer.connection_count(), 1u);
  EXPECT_EQ(consumer.upstream(0), &source);

  // A refused count must leave both the stored count and the connections as they were.
  EXPECT_THROW(consumer.set_nb_input_ports(-1), std::length_error);
  EXPECT_EQ(consumer.get_nb_input_ports(), 1);
  EXPECT_EQ(consumer.upstream(0), &source);

  // With no ports left there is nothing to pull, so the former upstream stays idle while the
  // consumer itself still runs.
  consumer.set_nb_input_ports(0);
  consumer.process(4);
  EXPECT_TRUE(source.process_sizes.empty());
  EXPECT_EQ(consumer.process_sizes, std::vector<long long>{4});
}

TEST(PortCounts, OutputCountIsStoredAlone)
{
  Probe filter(0, 1);
  filter.set_nb_output_ports(4);
  EXPECT_EQ(filter.get_nb_output_ports(), 4);
}

// Connections do not own the filters they point to: middle and source live on the stack and must
// survive the consumer.
TEST(Lifetime, DestroyingAConsumerLeavesItsUpstreamWorking)
{
  Probe source(0, 1);
  Probe middle(1, 1);
  middle.set_input_port(0, &source, 0);
  set_rates(source, 1);
  set_rates(middle, 1);
  auto consumer = std::make_unique<Probe>(1, 0);
  set_rates(*consumer, 1);
  consumer->set_input_port(0, &middle, 0);
  consumer->process(4);
  // This is the smart pointer's reset, which destroys the filter, not the filter's own reset.
  consumer.reset();

  middle.process(4);
  EXPECT_EQ(source.process_sizes, (std::vector<long long>{4, 4}));
  EXPECT_EQ(middle.upstream(0), &source);
}
} // namespace
