#include "dsp/core/BaseFilter.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include <boost/lexical_cast.hpp>

namespace Vesk
{
namespace
{
std::size_t connection_table_size(int nb_ports)
{
  if (nb_ports < 0)
  {
    throw std::length_error("Port count must not be negative");
  }
  return static_cast<std::size_t>(nb_ports);
}

/// Input-side length of a block of size output samples: size × input rate ÷ output rate, the
/// product in 64 bits, the quotient truncated toward zero. Equal rates give size itself, the
/// product divided back exactly; that spares the division in a graph running at one rate.
inline long long scaled_size(long long size, int input_rate, int output_rate)
{
  if (input_rate == output_rate)
  {
    return size;
  }
  return size * static_cast<long long>(input_rate) / static_cast<long long>(output_rate);
}

// The throws of a pass live out of line, so the pass itself keeps a small frame.
[[noreturn, gnu::noinline, gnu::cold]] void throw_zero_output_rate()
{
  throw std::runtime_error(
      "Output sampling rate is 0, must be non 0 to compute the needed size for filters processing");
}

[[noreturn, gnu::noinline, gnu::cold]] void throw_not_connected(int port)
{
  throw std::runtime_error("Input port " + boost::lexical_cast<std::string>(static_cast<long long>(port)) +
                           " is not connected");
}

[[noreturn, gnu::noinline, gnu::cold]] void throw_missing_upstream_port(int port)
{
  throw std::runtime_error("Input port " + boost::lexical_cast<std::string>(static_cast<long long>(port)) +
                           " is connected to an output port its filter no longer has");
}
} // namespace

BaseFilter::BaseFilter(int nb_input_ports, int nb_output_ports)
  : needs_processing(true)
  , nb_input_ports(nb_input_ports)
  , nb_output_ports(nb_output_ports)
  , input_sampling_rate(0)
  , output_sampling_rate(0)
  , connections(connection_table_size(nb_input_ports), std::make_pair(-1, static_cast<BaseFilter*>(nullptr)))
  , input_delay(0)
  , output_delay(0)
{
}

BaseFilter::~BaseFilter()
{
}

void BaseFilter::set_nb_input_ports(int nb_ports)
{
  connections.resize(connection_table_size(nb_ports), std::make_pair(-1, static_cast<BaseFilter*>(nullptr)));
  nb_input_ports = nb_ports;
}

void BaseFilter::set_nb_output_ports(int nb_ports)
{
  nb_output_ports = nb_ports;
}

void BaseFilter::setup()
{
}

void BaseFilter::set_input_port(int input_port, BaseFilter* filter, int output_port)
{
  if (filter == nullptr)
  {
    throw std::runtime_error("Cannot connect a null filter to an input port");
  }
  if (output_port < 0 || output_port >= filter->nb_output_ports)
  {
    throw std::runtime_error("Output port does not exist for this filter");
  }
  if (input_port < 0 || input_port >= nb_input_ports)
  {
    throw std::runtime_error("Input port doesn't exist for this filter");
  }
  if (is_upstream_of(filter))
  {
    throw std::runtime_error("Connecting this filter would create a cycle in the filter graph");
  }
  connections[input_port] = std::make_pair(output_port, filter);
  if (filter->output_sampling_rate != input_sampling_rate)
  {
    throw std::runtime_error(
        "Input sample rate from this filter must be equal to the output sample rate of the connected filter");
  }
}

bool BaseFilter::is_upstream_of(const BaseFilter* filter) const
{
  // Iterative walk with a visited list: shared upstreams would make a plain recursion
  // exponential, and this runs only while wiring.
  std::vector<const BaseFilter*> pending(1, filter);
  std::vector<const BaseFilter*> visited;
  while (!pending.empty())
  {
    const BaseFilter* current = pending.back();
    pending.pop_back();
    if (current == this)
    {
      return true;
    }
    if (std::find(visited.begin(), visited.end(), current) != visited.end())
    {
      continue;
    }
    visited.push_back(current);
    for (const auto& connection : current->connections)
    {
      if (connection.second != nullptr)
      {
        pending.push_back(connection.second);
      }
    }
  }
  return false;
}

void BaseFilter::set_input_sampling_rate(int rate)
{
  input_sampling_rate = rate;
  if (output_sampling_rate == 0)
  {
    output_sampling_rate = rate;
  }
  setup();
}

void BaseFilter::set_output_sampling_rate(int rate)
{
  output_sampling_rate = rate;
  setup();
}

void BaseFilter::process(long long size)
{
  reset();
  process_conditionnally(size);
}

void BaseFilter::reset()
{
  for (const auto& connection : connections)
  {
    if (connection.second != nullptr)
    {
      connection.second->reset();
    }
  }
  needs_processing = true;
}

void BaseFilter::process_conditionnally(long long size)
{
  if (output_sampling_rate == 0)
  {
    throw_zero_output_rate();
  }
  if (!needs_processing)
  {
    return;
  }
  const long long input_size = scaled_size(size, input_sampling_rate, output_sampling_rate);
  for (int port = 0; port < nb_input_ports; ++port)
  {
    BaseFilter* upstream = connections[port].second;
    if (upstream == nullptr)
    {
      throw_not_connected(port);
    }
    // The upstream's port count may have been lowered (or left negative by a refused count)
    // since the connection was made.
    if (connections[port].first >= upstream->nb_output_ports)
    {
      throw_missing_upstream_port(port);
    }
    upstream->process_conditionnally(input_size);
  }
  prepare_process(input_size);
  prepare_outputs(size);
  process_impl(size);
  needs_processing = false;
}
} // namespace Vesk
