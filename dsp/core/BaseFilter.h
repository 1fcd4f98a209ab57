#ifndef VESK_DSP_CORE_BASEFILTER_H
#define VESK_DSP_CORE_BASEFILTER_H

#include <utility>
#include <vector>

namespace Vesk
{
/// Untyped node of a filter graph: ports, connections, sampling rates, delays and the pull protocol.
/// A graph is pulled from its last filter once per block with process(); each filter pulls its
/// upstream filters first, then runs prepare_process, prepare_outputs and process_impl.
/// One graph is driven by one thread at a time; nothing here locks.
class BaseFilter
{
protected:
  /// True while the filter still has to run in the current pass.
  bool needs_processing;
  /// Number of input ports; always the number of entries of connections.
  int nb_input_ports;
  /// Number of output ports.
  int nb_output_ports;
  /// Samples per second on the input ports.
  int input_sampling_rate;
  /// Samples per second on the output ports.
  int output_sampling_rate;
  /// Per input port: (upstream output port, upstream filter); (-1, nullptr) when unconnected.
  std::vector<std::pair<int, BaseFilter*>> connections;
  /// Past input samples before sample 0 that the computation reads on every input port.
  int input_delay;
  /// Past output samples before sample 0 that every output port keeps from the previous block.
  int output_delay;

public:
  /// Creates a filter with the given port counts, unconnected inputs, rates and delays 0.
  /// A negative input count throws std::length_error.
  BaseFilter(int nb_input_ports, int nb_output_ports);
  /// Releases the connection table only; connected filters are not touched.
  virtual ~BaseFilter();

  /// Resizes the connection table (kept entries stay connected, new ones are unconnected).
  /// A negative count throws std::length_error and changes nothing.
  virtual void set_nb_input_ports(int nb_ports);
  /// Stores the output port count; connections others hold to this filter are not revisited.
  virtual void set_nb_output_ports(int nb_ports);
  /// Sample-type code of the ports: short 0, int 1, long long 2, float 3, double 4.
  virtual int get_type() const = 0;

protected:
  /// Computes size samples on every output port from the current input blocks.
  virtual void process_impl(long long size) = 0;
  /// Makes the current block of size input samples available on every input port.
  virtual void prepare_process(long long size) = 0;
  /// Makes room for size samples on every output port, carrying output_delay samples of history.
  virtual void prepare_outputs(long long size) = 0;
  /// Hook run after either sampling rate is set; does nothing here.
  virtual void setup();

public:
  /// Feeds input port input_port from output port output_port of filter.
  /// Throws std::runtime_error, recording nothing, for a null filter, a missing output port,
  /// a missing input port or a connection that would close a cycle; throws after recording
  /// the connection when the upstream output rate differs from this input rate.
  void set_input_port(int input_port, BaseFilter* filter, int output_port);

  int get_nb_input_ports() const;
  int get_nb_output_ports() const;

  /// Sets the input rate, and the output rate too while that is still 0; then runs setup().
  void set_input_sampling_rate(int rate);
  int get_input_sampling_rate() const;
  /// Sets the output rate; then runs setup().
  void set_output_sampling_rate(int rate);
  int get_output_sampling_rate() const;

  int get_input_delay() const;
  int get_output_delay() const;

  /// One pass: reset(), then process_conditionnally(size); size counts output samples per port.
  void process(long long size);
  /// Marks this filter and every filter upstream of it as needing processing.
  void reset();
  /// Runs this filter for one block if it still needs it, pulling its upstream filters first
  /// with size × input rate ÷ output rate samples.
  void process_conditionnally(long long size);

private:
  /// True when this filter can be reached from filter along connections (filter included).
  bool is_upstream_of(const BaseFilter* filter) const;
};

// Inline definitions: the getters are read on every pass.

inline int BaseFilter::get_nb_input_ports() const
{
  return nb_input_ports;
}

inline int BaseFilter::get_nb_output_ports() const
{
  return nb_output_ports;
}

inline int BaseFilter::get_input_sampling_rate() const
{
  return input_sampling_rate;
}

inline int BaseFilter::get_output_sampling_rate() const
{
  return output_sampling_rate;
}

inline int BaseFilter::get_input_delay() const
{
  return input_delay;
}

inline int BaseFilter::get_output_delay() const
{
  return output_delay;
}
} // namespace Vesk

#endif
