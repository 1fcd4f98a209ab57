#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/core/InPointerFilter.h"
#include "dsp/core/OutPointerFilter.h"
#include "dsp/dynamics/ApplyGainFilter.h"
#include "dsp/dynamics/AttackReleaseFilter.h"
#include "dsp/dynamics/GainCompressorFilter.h"
#include "dsp/dynamics/PowerFilter.h"
#include "dsp/dynamics/VolumeFilter.h"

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
    Vesk::InPointerFilter<double> source(nullptr, 1, 0, false);
    Vesk::PowerFilter<double> power(1);
    Vesk::AttackReleaseFilter<double> smoother(1);
    Vesk::GainCompressorFilter<double> gain(1);
    Vesk::ApplyGainFilter<double> multiplier(1);
    Vesk::VolumeFilter<double> volume(1);
    Vesk::OutPointerFilter<double> sink(nullptr, 1, 0, false);
    power.set_input_port(0, &source, 0);
    gain.set_input_port(0, &power, 0);
    smoother.set_input_port(0, &gain, 0);
    multiplier.set_input_port(0, &smoother, 0);
    multiplier.set_input_port(1, &source, 0);
    volume.set_input_port(0, &multiplier, 0);
    sink.set_input_port(0, &volume, 0);
    for(Vesk::BaseFilter* filter : std::vector<Vesk::BaseFilter*>{&source, &power, &smoother, &gain, &multiplier, &volume, &sink})
    {
      filter->set_input_sampling_rate(48000);
      filter->set_output_sampling_rate(48000);
    }
    gain.set_slope(2.0);
    smoother.set_attack(0.99);
    smoother.set_release(0.9);
    source.set_pointer(input.data(), block);
    sink.set_pointer(output.data(), block);
    sink.process(block);

    const long long before = allocations.load();
    for(int pass = 0; pass < 10; ++pass)
    {
      source.set_pointer(input.data(), block);
      sink.set_pointer(output.data(), block);
      sink.process(block);
      gain.set_slope(2.0 + pass);
    }
    EXPECT_EQ(allocations.load(), before);
  }
}
