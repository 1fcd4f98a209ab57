#ifndef VESK_TESTS_CORE_HISTORYFILTERS_H
#define VESK_TESTS_CORE_HISTORYFILTERS_H

#include "dsp/core/TypedBaseFilter.h"

namespace VeskTest
{
  /// y[k] = 0.5 y[k - 1] + x[k]: output history, input read in place.
  class FeedbackFilter : public Vesk::TypedBaseFilter<double>
  {
  public:
    FeedbackFilter() : TypedBaseFilter<double>(1, 1) { output_delay = 1; }

  protected:
    void process_impl(long long size) override
    {
      for(long long k = 0; k < size; ++k)
      {
        outputs[0][k] = 0.5 * outputs[0][k - 1] + converted_inputs[0][k];
      }
    }
  };

  /// y[k] = x[k] - x[k - d] in float: a converted input with d samples of input history.
  class DifferenceFilter : public Vesk::TypedBaseFilter<float>
  {
  public:
    explicit DifferenceFilter(int d) : TypedBaseFilter<float>(1, 1) { input_delay = d; }

  protected:
    void process_impl(long long size) override
    {
      for(long long k = 0; k < size; ++k)
      {
        outputs[0][k] = converted_inputs[0][k] - converted_inputs[0][k - input_delay];
      }
    }
  };
}

#endif
