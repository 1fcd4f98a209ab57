#include "platform/iplug/WDL_Mutex.h"

WDL_Mutex::WDL_Mutex()
  : mOwner(std::thread::id())
{
  pthread_mutex_init(&mMutex, nullptr);
}

WDL_Mutex::~WDL_Mutex()
{
  pthread_mutex_destroy(&mMutex);
}

void WDL_Mutex::Enter()
{
  const std::thread::id self = std::this_thread::get_id();
  if (mOwner.load(std::memory_order_relaxed) == self)
  {
    mCount = mCount + 1;
    return;
  }
  pthread_mutex_lock(&mMutex);
  mOwner.store(self, std::memory_order_relaxed);
  mCount = 0;
}

void WDL_Mutex::Leave()
{
  const int old = mCount;
  mCount = old - 1;
  if (old <= 0)
  {
    mOwner.store(std::thread::id(), std::memory_order_relaxed);
    pthread_mutex_unlock(&mMutex);
  }
}

bool WDL_Mutex::IsHeldByCaller() const
{
  return mOwner.load(std::memory_order_relaxed) == std::this_thread::get_id();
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
