#ifndef VESK_TESTS_DYNAMICS_FILTERHARNESS_H
#define VESK_TESTS_DYNAMICS_FILTERHARNESS_H

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "dsp/core/InPointerFilter.h"
#include "dsp/core/OutPointerFilter.h"

namespace VeskTest
{
/// Drives one filter from per-port arrays: one pointer source per input port, one planar
/// pointer sink over all output ports, every rate 44100. Each run() is one block.
template<typename T>
class FilterHarness
{
public:
  explicit FilterHarness(Vesk::TypedBaseFilter<T>& filter)
    : filter(filter)
    , sink(nullptr, filter.get_nb_output_ports(), 0, false)
  {
    for (int port = 0; port < filter.get_nb_input_ports(); ++port)
    {
      sources.emplace_back(new Vesk::InPointerFilter<T>(nullptr, 1, 0, false));
      filter.set_input_port(port, sources.back().get(), 0);
    }
    for (int port = 0; port < filter.get_nb_output_ports(); ++port)
    {
      sink.set_input_port(port, &filter, port);
    }
    for (auto& source : sources)
    {
      set_rates(*source);
    }
    set_rates(filter);
    set_rates(sink);
  }

  /// One block: inputs[p] feeds input port p (all of one length); returns one vector per output port.
  std::vector<std::vector<T>> run(const std::vector<std::vector<T>>& inputs)
  {
    const long long size = inputs.empty() ? 0 : static_cast<long long>(inputs[0].size());
    for (std::size_t port = 0; port < sources.size(); ++port)
    {
      sources[port]->set_pointer(inputs[port].data(), size);
    }
    const int nb_outputs = filter.get_nb_output_ports();
    std::vector<T> planar(static_cast<std::size_t>(size * nb_outputs) + 1);
    sink.set_pointer(planar.data(), size);
    sink.process(size);
    std::vector<std::vector<T>> result;
    for (int port = 0; port < nb_outputs; ++port)
    {
      result.emplace_back(planar.begin() + port * size, planar.begin() + (port + 1) * size);
    }
    return result;
  }

  /// One block on a single-input, single-output filter.
  std::vector<T> run1(const std::vector<T>& input) { return run({input})[0]; }

private:
  static void set_rates(Vesk::BaseFilter& node)
  {
    node.set_input_sampling_rate(44100);
    node.set_output_sampling_rate(44100);
  }

  Vesk::TypedBaseFilter<T>& filter;
  std::vector<std::unique_ptr<Vesk::InPointerFilter<T>>> sources;
  Vesk::OutPointerFilter<T> sink;
};

/// Bit pattern of a sample, for exact comparisons that also tell -0.0 from 0.0 and NaNs apart.
inline std::uint64_t bits(double value)
{
  std::uint64_t b;
  std::memcpy(&b, &value, sizeof b);
  return b;
}

inline std::uint32_t bits(float value)
{
  std::uint32_t b;
  std::memcpy(&b, &value, sizeof b);
  return b;
}

/// Bit for bit equal, except that any two NaNs match: which NaN an operation on NaNs returns
/// depends on the order of its operands, which C++ leaves to the compiler.
template<typename T>
bool same_sample(T a, T b)
{
  return (a != a && b != b) || bits(a) == bits(b);
}
} // namespace VeskTest

#endif
