/*
 * Routes each buffer conversion through a table of two function pointers that suits the processor.
 * WidenAndCheck and Narrow ask Chosen() for the table, which takes it from Best() on first use and
 * keeps it in gChosen. UseBaselineConversions replaces that pointer, so both conversions switch
 * together.
 */
#include "platform/iplug/SampleConversion.h"

#include "platform/iplug/SampleConversionLoops.h"

#include <atomic>

namespace SampleConversion
{
bool WidenAndCheckBaseline(const float* from, double* to, size_t n)
{
  return WidenAndCheckLoop(from, to, n);
}

void NarrowBaseline(const double* from, float* to, size_t n)
{
  NarrowLoop(from, to, n);
}

namespace
{
#ifdef VESK_HAVE_AVX2_CONVERSIONS
bool DetectAvx2()
{
  // This runs during static initialisation, so the processor data is set up explicitly before it
  // is queried.
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

// Read when the module loads, so no call on the audio thread waits for it.
const bool kProcessorHasAvx2 = DetectAvx2();
#endif

struct Conversions
{
  bool (*widenAndCheck)(const float*, double*, size_t);
  void (*narrow)(const double*, float*, size_t);
};

const Conversions kBaseline = {WidenAndCheckBaseline, NarrowBaseline};
#ifdef VESK_HAVE_AVX2_CONVERSIONS
const Conversions kAvx2 = {WidenAndCheckAvx2, NarrowAvx2};
#endif

const Conversions* Best()
{
#ifdef VESK_HAVE_AVX2_CONVERSIONS
  if (Avx2Available())
    return &kAvx2;
#endif
  return &kBaseline;
}

// Null until the first call picks the best versions.
std::atomic<const Conversions*> gChosen{nullptr};

// Threads that race on the first call may each run Best(), but they get the same address, so no
// lock is needed.
const Conversions& Chosen()
{
  const Conversions* chosen = gChosen.load(std::memory_order_relaxed);
  if (!chosen)
  {
    chosen = Best();
    gChosen.store(chosen, std::memory_order_relaxed);
  }
  return *chosen;
}
} // namespace

bool WidenAndCheck(const float* from, double* to, size_t n)
{
  return Chosen().widenAndCheck(from, to, n);
}

void Narrow(const double* from, float* to, size_t n)
{
  Chosen().narrow(from, to, n);
}

bool Avx2Available()
{
#ifdef VESK_HAVE_AVX2_CONVERSIONS
  return kProcessorHasAvx2;
#else
  return false;
#endif
}

void UseBaselineConversions(bool baseline)
{
  // Takes effect from the next call; a conversion already running finishes with the table it
  // loaded.
  gChosen.store(baseline ? &kBaseline : Best(), std::memory_order_relaxed);
}
} // namespace SampleConversion
