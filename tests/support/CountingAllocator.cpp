/*
 * Replaces the global operator new and delete families and, outside sanitizer builds, malloc and
 * its relatives, which pass on to the C library's __libc_ functions. Each operator new goes
 * through Allocate, which counts once and takes memory from RawAllocate; each operator delete goes
 * through Release, which may log the address before freeing it. The switches, the count and the
 * log are shared by the whole process, so tests that measure at the same time see each other's
 * calls.
 */
#include "tests/support/CountingAllocator.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VESK_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VESK_SANITIZED 1
#endif
#endif

#ifndef VESK_SANITIZED
extern "C"
{
  // Calling these instead of malloc and its relatives keeps the replacements below from calling
  // themselves.
  void* __libc_malloc(std::size_t size);
  void* __libc_calloc(std::size_t count, std::size_t size);
  void* __libc_realloc(void* memory, std::size_t size);
  void* __libc_memalign(std::size_t alignment, std::size_t size);
  void __libc_free(void* memory);
}
#endif

namespace
{
// Constant-initialised, so allocations made before main find it ready.
std::atomic<bool> gCounting{false};
std::atomic<long long> gCount{0};

constexpr std::size_t kFreeLogCapacity = 256;
// A fixed array, so logging a free never allocates or frees anything itself.
void* gFreeLog[kFreeLogCapacity];
std::atomic<std::size_t> gFreeLogSize{0};
std::atomic<bool> gLoggingFrees{false};

inline void Note()
{
  if (gCounting.load(std::memory_order_relaxed))
    gCount.fetch_add(1, std::memory_order_relaxed);
}

// The C library's allocation, not counted again.
void* RawAllocate(std::size_t size, std::size_t alignment)
{
#ifdef VESK_SANITIZED
  // posix_memalign is not replaced in this build, so the call adds no second count.
  void* memory = nullptr;
  return posix_memalign(&memory, alignment, size) == 0 ? memory : nullptr;
#else
  // Going through posix_memalign here would reach Note again and count one operator new twice.
  return __libc_memalign(alignment, size);
#endif
}

// operator delete's release: logged while a log runs, then freed.
void Release(void* memory)
{
  // Deleting null is legal and frees nothing, so it is not logged.
  if (memory && gLoggingFrees.load(std::memory_order_relaxed))
  {
    // The size keeps growing past the capacity: 300 frees store 256 addresses but leave a size of
    // 300, which is how FreeLogFull can tell.
    const std::size_t index = gFreeLogSize.fetch_add(1, std::memory_order_relaxed);
    if (index < kFreeLogCapacity)
      gFreeLog[index] = memory;
  }
  std::free(memory);
}

void* Allocate(std::size_t size, std::size_t alignment = alignof(std::max_align_t))
{
  // Counted before the attempt, so an allocation that fails counts too.
  Note();
  // A zero size becomes 1 because operator new must return a non-null pointer, and posix_memalign
  // rejects alignments below the size of a pointer.
  if (void* memory = RawAllocate(size == 0 ? 1 : size, alignment < sizeof(void*) ? sizeof(void*) : alignment))
    return memory;
  throw std::bad_alloc();
}
} // namespace

namespace CountingAllocator
{
// Leaves the count as it stands, so a measurement is the difference between two Count() readings.
void SetCounting(bool on)
{
  gCounting.store(on, std::memory_order_relaxed);
}

long long Count()
{
  return gCount.load(std::memory_order_relaxed);
}

bool CountsMalloc()
{
#ifdef VESK_SANITIZED
  return false;
#else
  return true;
#endif
}

void StartFreeLog()
{
  // The reset comes before the switch; in the other order, a free logged in between would lose its
  // slot.
  gFreeLogSize.store(0, std::memory_order_relaxed);
  gLoggingFrees.store(true, std::memory_order_release);
}

std::vector<void*> StopFreeLog()
{
  gLoggingFrees.store(false, std::memory_order_release);
  const std::size_t size = gFreeLogSize.load(std::memory_order_acquire);
  // Capped because the size can exceed the array. Building the vector is itself an allocation and
  // is counted if counting is on.
  return std::vector<void*>(gFreeLog, gFreeLog + (size < kFreeLogCapacity ? size : kFreeLogCapacity));
}

bool FreeLogFull()
{
  return gFreeLogSize.load(std::memory_order_relaxed) >= kFreeLogCapacity;
}
} // namespace CountingAllocator

void* operator new(std::size_t size)
{
  return Allocate(size);
}
void* operator new[](std::size_t size)
{
  return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
  // This form reports failure by returning null, so the bad_alloc from Allocate must not leave the
  // function.
  try
  {
    return Allocate(size);
  }
  catch (...)
  {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
  try
  {
    return Allocate(size);
  }
  catch (...)
  {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
  return Allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
  return Allocate(size, static_cast<std::size_t>(alignment));
}
void operator delete(void* memory) noexcept
{
  Release(memory);
}
void operator delete[](void* memory) noexcept
{
  Release(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
  Release(memory);
}
void operator delete[](void* memory, std::size_t) noexcept
{
  Release(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept
{
  Release(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
  Release(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept
{
  Release(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept
{
  Release(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept
{
  Release(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept
{
  Release(memory);
}

#ifndef VESK_SANITIZED
// malloc and its relatives, counted and passed on to the C library's own.
extern "C"
{
  void* malloc(std::size_t size)
  {
    Note();
    return __libc_malloc(size);
  }

  void* calloc(std::size_t count, std::size_t size)
  {
    Note();
    return __libc_calloc(count, size);
  }

  // Counts once for each call, even when the block shrinks or stays where it is.
  void* realloc(void* memory, std::size_t size)
  {
    Note();
    return __libc_realloc(memory, size);
  }

  void* memalign(std::size_t alignment, std::size_t size)
  {
    Note();
    return __libc_memalign(alignment, size);
  }

  void* aligned_alloc(std::size_t alignment, std::size_t size)
  {
    Note();
    return __libc_memalign(alignment, size);
  }

  int posix_memalign(void** memory, std::size_t alignment, std::size_t size)
  {
    Note();
    void* result = __libc_memalign(alignment, size);
    // Failure comes back as an error code, with *memory left untouched.
    if (!result)
      return 12; // ENOMEM
    *memory = result;
    return 0;
  }

  // Not logged here: the log is for operator delete, which has already noted its address in
  // Release.
  void free(void* memory)
  {
    __libc_free(memory);
  }
}
#endif
