#pragma once

#include <atomic>
#include <pthread.h>
#include <thread>

// A lock that its owning thread may enter again: a plain, non-recursive
// mutex plus the owning thread and a re-entry count.
//   Enter: if the caller owns it, count + 1; otherwise lock, become the
//          owner, count = 0.
//   Leave: old = count; count = old - 1; if old <= 0, no owner and unlock.
// Only the owner reads or writes the count; the owner itself is atomic, so
// another thread's test of it is no data race. Leave must be called by the
// thread that entered. [any thread]
class WDL_Mutex
{
public:
  WDL_Mutex();
  ~WDL_Mutex();

  WDL_Mutex(const WDL_Mutex&) = delete;
  WDL_Mutex& operator=(const WDL_Mutex&) = delete;

  // Blocks until the caller holds the lock; never blocks for the owner.
  void Enter();

  // Undoes one Enter; the outermost Leave releases the mutex.
  void Leave();

  // Whether the calling thread holds the lock (for checks and tests).
  bool IsHeldByCaller() const;

private:
  pthread_mutex_t mMutex;
  std::atomic<std::thread::id> mOwner;
  int mCount = 0;
};

// Holds a WDL_Mutex for its own lifetime; a null lock is ignored.
class WDL_MutexLock
{
public:
  explicit WDL_MutexLock(WDL_Mutex* mutex);
  ~WDL_MutexLock();

  WDL_MutexLock(const WDL_MutexLock&) = delete;
  WDL_MutexLock& operator=(const WDL_MutexLock&) = delete;

private:
  WDL_Mutex* mMutex;
};
