#ifndef VESK_TESTS_CORE_HISTORYFILTERS_H
#define VESK_TESTS_CORE_HISTORYFILTERS_H

#include <vector>

#include "dsp/core/InPointerFilter.h"
#include "dsp/core/OutPointerFilter.h"
#include "dsp/core/TypedBaseFilter.h"
#include "tests/core/ProbeFilter.h"
#include "tests/support/CountingAllocator.h"

namespace VeskTest
{
/// y[k] = 0.5 y[k - 1] + x[k]: output history, input read in place.
class FeedbackFilter : public Vesk::TypedBaseFilter<double>
{
public:
  FeedbackFilter()
    : TypedBaseFilter<double>(1, 1)
  {
    output_delay = 1;
  }

protected:
  void process_impl(long long size) override
  {
    for (long long k = 0; k < size; ++k)
    {
      outputs[0][k] = 0.5 * outputs[0][k - 1] + converted_inputs[0][k];
    }
  }
};

/// y[k] = x[k] - x[k - d] in float: a converted input with d samples of input history.
class DifferenceFilter : public Vesk::TypedBaseFilter<float>
{
public:
  explicit DifferenceFilter(int d)
    : TypedBaseFilter<float>(1, 1)
  {
    input_delay = d;
  }

protected:
  void process_impl(long long size) override
  {
    for (long long k = 0; k < size; ++k)
    {
      outputs[0][k] = converted_inputs[0][k] - converted_inputs[0][k - input_delay];
    }
  }
};

/// source → feedback → float difference → double sink (converted again): every kind of port a
/// pass prepares, over an input of `length` samples.
class HistoryGraph
{
public:
  /// Input sample k is 0.5 every `period` samples and `other` elsewhere.
  HistoryGraph(long long length, int difference_delay, int period, double other)
    : input(static_cast<std::size_t>(length))
    , output(static_cast<std::size_t>(length), 0.0)
    , source(nullptr, 1, 0, false)
    , difference(difference_delay)
    , sink(nullptr, 1, 0, false)
  {
    for (std::size_t k = 0; k < input.size(); ++k)
    {
      input[k] = (k % static_cast<std::size_t>(period) == 0) ? 0.5 : other;
    }
    feedback.set_input_port(0, &source, 0);
    difference.set_input_port(0, &feedback, 0);
    sink.set_input_port(0, &difference, 0);
    for (Vesk::BaseFilter* filter : std::vector<Vesk::BaseFilter*>{&source, &feedback, &difference, &sink})
    {
      set_rates(*filter, 48000);
    }
  }

  /// Allocations made by the passes of the given block lengths.
  long long allocations_during(const std::vector<long long>& sizes)
  {
    CountingAllocator::SetCounting(true);
    const long long before = CountingAllocator::Count();
    for (long long size : sizes)
    {
      source.set_pointer(input.data(), size);
      sink.set_pointer(output.data(), size);
      sink.process(size);
    }
    CountingAllocator::SetCounting(false);
    return CountingAllocator::Count() - before;
  }

  /// Reserves every filter of the graph for blocks up to `size`.
  void reserve(long long size)
  {
    source.reserve(size);
    feedback.reserve(size);
    difference.reserve(size);
    sink.reserve(size);
  }

  std::vector<double> input;
  std::vector<double> output;
  Vesk::InPointerFilter<double> source;
  FeedbackFilter feedback;
  DifferenceFilter difference;
  Vesk::OutPointerFilter<double> sink;
};
} // namespace VeskTest

#endif
