#pragma once

#include <atomic>
#include <pthread.h>
#include <thread>

// A lock that its owning thread may enter again: a plain, non-recursive
// lock plus the owning thread and a re-entry count.
//   Enter: if the caller owns it, count + 1; otherwise wait for the lock,
//          become the owner, count = 0.
//   Leave: old = count; count = old - 1; if old <= 0, no owner and release.
// The plain lock is fair: threads get it in the order they asked for it
// (a ticket each, under a mutex, with a condition variable to wait on). So a
// thread that leaves and enters again at once queues behind a thread that
// was already waiting, and no thread starves another by taking the lock
// back to back.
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

  // Undoes one Enter; the outermost Leave releases the lock to the thread
  // that has waited longest.
  void Leave();

  // Whether the calling thread holds the lock (for checks and tests).
  bool IsHeldByCaller() const;

  // Whether some thread is waiting in Enter (for checks and tests).
  bool HasWaiters() const;

private:
  mutable pthread_mutex_t mMutex; // guards the tickets, not held while the lock is
  pthread_cond_t mTurn;
  unsigned long mNextTicket = 0;
  unsigned long mServing = 0;
  int mWaiting = 0;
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
