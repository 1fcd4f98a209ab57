/*
 * Builds a fair, re-enterable lock from two counters: Enter draws a ticket and waits until
 * mServing reaches it, and the outermost Leave advances mServing.
 */
#include "platform/iplug/WDL_Mutex.h"

WDL_Mutex::WDL_Mutex()
  : mOwner(std::thread::id())
{
  pthread_mutex_init(&mMutex, nullptr);
  pthread_cond_init(&mTurn, nullptr);
}

WDL_Mutex::~WDL_Mutex()
{
  pthread_cond_destroy(&mTurn);
  pthread_mutex_destroy(&mMutex);
}

void WDL_Mutex::Enter()
{
  const std::thread::id self = std::this_thread::get_id();
  // A relaxed load is enough: no other thread stores this thread's id, so a match can't be stale.
  if (mOwner.load(std::memory_order_relaxed) == self)
  {
    mCount = mCount + 1;
    return;
  }
  pthread_mutex_lock(&mMutex);
  const unsigned long ticket = mNextTicket++;
  if (ticket != mServing)
  {
    ++mWaiting;
    while (ticket != mServing)
      pthread_cond_wait(&mTurn, &mMutex);
    --mWaiting;
  }
  pthread_mutex_unlock(&mMutex);
  mOwner.store(self, std::memory_order_relaxed);
  mCount = 0;
}

void WDL_Mutex::Leave()
{
  const int old = mCount;
  mCount = old - 1;
  // After two Enters the count is 1: the first Leave sees 1 and keeps the lock, the second sees 0
  // and releases it.
  if (old <= 0)
  {
    // Cleared before mServing advances; done later, it could erase the next owner's id.
    mOwner.store(std::thread::id(), std::memory_order_relaxed);
    pthread_mutex_lock(&mMutex);
    ++mServing;
    if (mWaiting > 0)
      pthread_cond_broadcast(&mTurn);
    pthread_mutex_unlock(&mMutex);
  }
}

bool WDL_Mutex::IsHeldByCaller() const
{
  return mOwner.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

bool WDL_Mutex::HasWaiters() const
{
  pthread_mutex_lock(&mMutex);
  const bool waiting = mWaiting > 0;
  pthread_mutex_unlock(&mMutex);
  return waiting;
}

WDL_MutexLock::WDL_MutexLock(WDL_Mutex* mutex)
  : mMutex(mutex)
{
  if (mMutex)
    mMutex->Enter();
}

WDL_MutexLock::~WDL_MutexLock()
{
  if (mMutex)
    mMutex->Leave();
}
