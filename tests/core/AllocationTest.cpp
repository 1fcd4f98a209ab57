#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/core/InPointerFilter.h"
#include "dsp/core/OutPointerFilter.h"
#include "dsp/core/TypedBaseFilter.h"
#include "tests/core/ProbeFilter.h"

// Counting replacements of the global allocation functions.
namespace
{
  std::atomic<long long> allocations{0};

  void* counted_allocation(std::size_t size)
  {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if(void* memory = std::malloc(size == 0 ? 1 : size))
    {
      return memory;
    }
    throw std::bad_alloc();
  }
}

void* operator new(std::size_t size) { return counted_allocation(size); }
void* operator new[](std::size_t size) { return counted_allocation(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
  try { return counted_allocation(size); } catch(...) { return nullptr; }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
  try { return counted_allocation(size); } catch(...) { return nullptr; }
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }

namespace
{
  using VeskTest::set_rates;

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

  /// y[k] = x[k] - x[k - 1] in float: a converted input with input history.
  class DifferenceFilter : public Vesk::TypedBaseFilter<float>
  {
  public:
    DifferenceFilter() : TypedBaseFilter<float>(1, 1) { input_delay = 1; }

  protected:
    void process_impl(long long size) override
    {
      for(long long k = 0; k < size; ++k)
      {
        outputs[0][k] = converted_inputs[0][k] - converted_inputs[0][k - 1];
      }
    }
  };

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
      const long long before = allocations.load();
      for(long long size : sizes)
      {
        source.set_pointer(input.data(), size);
        sink.set_pointer(output.data(), size);
        sink.process(size);
      }
      return allocations.load() - before;
    }

    std::vector<double> input;
    std::vector<double> output;
    Vesk::InPointerFilter<double> source;
    FeedbackFilter feedback;
    DifferenceFilter difference;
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
}
