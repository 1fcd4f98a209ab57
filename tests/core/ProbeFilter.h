/*
 * Opens the protected buffers, capacities and connections of the typed base filter to tests. The
 * prepare overrides note the requested size and then let the base do its work, while process_impl
 * notes the size, adds to the journal and calls compute last. A compute function can therefore
 * already find its own call in process_sizes.
 */
#ifndef VESK_TESTS_CORE_PROBEFILTER_H
#define VESK_TESTS_CORE_PROBEFILTER_H

#include <functional>
#include <string>
#include <vector>

#include "dsp/core/TypedBaseFilter.h"

namespace VeskTest
{
/// A typed filter that exposes its ports, records the steps it is asked to run and computes
/// whatever the test gives it.
template<typename T>
class ProbeFilter : public Vesk::TypedBaseFilter<T>
{
  typedef Vesk::TypedBaseFilter<T> Base;

public:
  ProbeFilter(int nb_inputs, int nb_outputs, int output_delay = 0, int input_delay = 0)
    : Base(nb_inputs, nb_outputs)
  {
    // A delay of n makes positions -n to -1 readable before the block, so compute may use out[k -
    // n] from k = 0 on.
    this->output_delay = output_delay;
    this->input_delay = input_delay;
  }

  /// Runs inside process_impl.
  std::function<void(ProbeFilter&, long long)> compute;
  /// When set, process_impl appends name to it.
  std::vector<std::string>* journal = nullptr;
  std::string name;

  std::vector<long long> prepare_process_sizes;
  std::vector<long long> prepare_outputs_sizes;
  std::vector<long long> process_sizes;
  int setup_calls = 0;

  // Points at position 0 of the current block. Fetch it anew in each compute call, since a buffer
  // that grows can move.
  T* input(int port) const { return this->converted_inputs[port]; }
  T* output(int port) const { return this->outputs[port]; }
  // Stays 0 for a port that reads its upstream's output in place.
  long long input_capacity(int port) const { return this->converted_input_capacities[port]; }
  long long output_capacity(int port) const { return this->output_capacities[port]; }
  bool holds_input_buffer(int port) const { return static_cast<bool>(this->converted_input_buffers[port]); }
  bool holds_output_buffer(int port) const { return static_cast<bool>(this->output_buffers[port]); }
  std::size_t input_table_size() const { return this->converted_inputs.size(); }
  std::size_t output_table_size() const { return this->outputs.size(); }
  bool pending() const { return this->needs_processing; }
  // A connection is a pair: first is the upstream's output port, second the upstream filter.
  Vesk::BaseFilter* upstream(int port) const { return this->connections[port].second; }
  int upstream_port(int port) const { return this->connections[port].first; }
  std::size_t connection_count() const { return this->connections.size(); }

  void prepare_process(long long size) override
  {
    prepare_process_sizes.push_back(size);
    Base::prepare_process(size);
  }

  void prepare_outputs(long long size) override
  {
    prepare_outputs_sizes.push_back(size);
    Base::prepare_outputs(size);
  }

  void process_impl(long long size) override
  {
    process_sizes.push_back(size);
    if (journal != nullptr)
    {
      journal->push_back(name);
    }
    // Calling an empty std::function would throw, so a probe without compute leaves its outputs as
    // they are.
    if (compute)
    {
      compute(*this, size);
    }
  }

protected:
  void setup() override { ++setup_calls; }
};

/// Gives a filter equal input and output rates.
inline void set_rates(Vesk::BaseFilter& filter, int rate)
{
  filter.set_input_sampling_rate(rate);
  filter.set_output_sampling_rate(rate);
}
} // namespace VeskTest

#endif
