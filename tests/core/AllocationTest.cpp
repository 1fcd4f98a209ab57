#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/core/InPointerFilter.h"
#include "dsp/core/OutPointerFilter.h"
#include "dsp/core/TypedBaseFilter.h"
#include "tests/core/HistoryFilters.h"
#include "tests/core/ProbeFilter.h"
#include "tests/support/CountingAllocator.h"

namespace
{
  using VeskTest::set_rates;

  /// source → feedback → float difference → double sink (converted again): every kind of port a
  /// pass prepares.
  class Graph
  {
  public:
    Graph()
    : input(1024), output(1024, 0.0),
      source(input.data(), 1, 1024, false), sink(output.data(), 1, 1024, false)
    {
      for(std::size_t k = 0; k < input.size(); ++k)
      {
        input[k] = (k % 3 == 0) ? 0.5 : -0.25;
      }
      feedback.set_input_port(0, &source, 0);
      difference.set_input_port(0, &feedback, 0);
      sink.set_input_port(0, &difference, 0);
      for(Vesk::BaseFilter* filter : std::vector<Vesk::BaseFilter*>{&source, &feedback, &difference, &sink})
      {
        set_rates(*filter, 48000);
      }
    }

    /// Allocations made by the passes of the given block lengths.
    long long allocations_during(const std::vector<long long>& sizes)
    {
      CountingAllocator::SetCounting(true);
      const long long before = CountingAllocator::Count();
      for(long long size : sizes)
      {
        source.set_pointer(input.data(), size);
        sink.set_pointer(output.data(), size);
        sink.process(size);
      }
      CountingAllocator::SetCounting(false);
      return CountingAllocator::Count() - before;
    }

    std::vector<double> input;
    std::vector<double> output;
    Vesk::InPointerFilter<double> source;
    VeskTest::FeedbackFilter feedback;
    VeskTest::DifferenceFilter difference{1};
    Vesk::OutPointerFilter<double> sink;
  };

  TEST(PassAllocations, StableBlockSizesAllocateNothing)
  {
    Graph graph;
    EXPECT_GT(graph.allocations_during({512}), 0);
    EXPECT_EQ(graph.allocations_during({512, 512, 512}), 0);
    EXPECT_EQ(graph.allocations_during({256, 64, 0, 1, 512, 300}), 0);
    // A longer block grows the buffers once, which shows the counter is live.
    EXPECT_GT(graph.allocations_during({1024}), 0);
    EXPECT_EQ(graph.allocations_during({1024, 64, 1024}), 0);
    EXPECT_NE(graph.output[1023], 0.0);
  }

  /// A filter whose two inputs keep their own buffers (input delay 2 over upstreams keeping no
  /// history) and whose two outputs have buffers, telling where each table and buffer lives.
  class TableOwner : public Vesk::TypedBaseFilter<double>
  {
  public:
    TableOwner() : TypedBaseFilter<double>(2, 2)
    {
      input_delay = 2;
      output_delay = 1;
    }

    /// Every block of memory the filter owns, in the order its destruction must free them.
    std::vector<void*> release_order() const
    {
      return {
        (void*)output_capacities.data(), (void*)outputs.data(),
        (void*)output_buffers[1].get(), (void*)output_buffers[0].get(), (void*)output_buffers.data(),
        (void*)converted_input_capacities.data(), (void*)converted_inputs.data(),
        (void*)converted_input_buffers[1].get(), (void*)converted_input_buffers[0].get(), (void*)converted_input_buffers.data(),
        (void*)connections.data()};
    }
  };

  TEST(FilterDestruction, FreesTablesInReverseDeclarationOrderAndHandlesFromTheLastPort)
  {
    Vesk::TypedBaseFilter<double> upstream(0, 2);
    set_rates(upstream, 10);
    auto* filter = new TableOwner;
    set_rates(*filter, 10);
    filter->set_input_port(0, &upstream, 0);
    filter->set_input_port(1, &upstream, 1);
    filter->process(4);
    const std::vector<void*> expected = filter->release_order();
    for(void* block : expected)
    {
      ASSERT_NE(block, nullptr);
    }

    CountingAllocator::StartFreeLog();
    delete filter;
    const std::vector<void*> log = CountingAllocator::StopFreeLog();
    ASSERT_FALSE(CountingAllocator::FreeLogFull());

    // Only the blocks above, in the order they were freed (handles' counters and the filter
    // object itself are freed too).
    std::vector<void*> freed;
    for(void* address : log)
    {
      if(std::find(expected.begin(), expected.end(), address) != expected.end())
      {
        freed.push_back(address);
      }
    }
    EXPECT_EQ(freed, expected);
  }
}
