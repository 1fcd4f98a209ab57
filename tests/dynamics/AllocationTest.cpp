#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/dynamics/GainCompressorFilter.h"
#include "tests/support/LibraryChain.h"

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
  TEST(DynamicsAllocation, TableRebuildsAllocateNothing)
  {
    Vesk::GainCompressorFilter<double> filter(1);
    Vesk::GainCompressorFilter<float> single(1);
    const long long before = allocations.load();
    filter.set_slope(4.0);
    filter.set_softness(0.01);
    filter.recomputeLUT();
    filter.set_threshold(0.5);
    filter.set_threshold_db(-6.0);
    single.set_slope(4.0f);
    single.set_softness(0.01f);
    EXPECT_EQ(allocations.load(), before);
  }

  TEST(DynamicsAllocation, ChainAllocatesNothingAfterTheFirstBlockOfAConstantLength)
  {
    const long long block = 256;
    std::vector<double> input(static_cast<std::size_t>(block), 0.5);
    std::vector<double> output(static_cast<std::size_t>(block));
    VeskTest::LibraryChain chain;
    chain.set_sampling_rate(48000);
    chain.gain.set_slope(2.0);
    chain.smoother.set_attack(0.99);
    chain.smoother.set_release(0.9);
    chain.process(input.data(), output.data(), block);

    const long long before = allocations.load();
    for(int pass = 0; pass < 10; ++pass)
    {
      chain.process(input.data(), output.data(), block);
      chain.gain.set_slope(2.0 + pass);
    }
    EXPECT_EQ(allocations.load(), before);
  }
}
