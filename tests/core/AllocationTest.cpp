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

/// The graph of every kind of port, over 1024 samples.
class Graph : public VeskTest::HistoryGraph
{
public:
  Graph()
    : HistoryGraph(1024, 1, 3, -0.25)
  {
  }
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
  TableOwner()
    : TypedBaseFilter<double>(2, 2)
  {
    input_delay = 2;
    output_delay = 1;
  }

  /// Every block of memory the filter owns, in the order its destruction must free them.
  std::vector<void*> release_order() const
  {
    return {(void*)output_capacities.data(),
            (void*)outputs.data(),
            (void*)output_buffers[1].get(),
            (void*)output_buffers[0].get(),
            (void*)output_buffers.data(),
            (void*)converted_input_capacities.data(),
            (void*)converted_inputs.data(),
            (void*)converted_input_buffers[1].get(),
            (void*)converted_input_buffers[0].get(),
            (void*)converted_input_buffers.data(),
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
  for (void* block : expected)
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
  for (void* address : log)
  {
    if (std::find(expected.begin(), expected.end(), address) != expected.end())
    {
      freed.push_back(address);
    }
  }
  EXPECT_EQ(freed, expected);
}
} // namespace
