/*
 * Exercises the recursive lock from one thread and from several: re-entry by its owner, release at
 * the last matching leave, exclusion through scoped guards, and hand-over to a thread that waits.
 * Tests that need a single rival start a Contender, which blocks in its own thread while the test
 * holds the mutex, and read its atomic flag.
 */
#include "platform/iplug/WDL_Mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
// Starts a thread that takes the lock once and records that it got it.
struct Contender
{
  explicit Contender(WDL_Mutex& mutex)
    : thread([this, &mutex] {
      mutex.Enter();
      acquired = true;
      mutex.Leave();
    })
  {
  }
  // Joins only if the test has not done so, because a second join throws and destroying a joinable
  // thread ends the program. The mutex must be free by then, or the join never returns.
  ~Contender()
  {
    if (thread.joinable())
      thread.join();
  }
  // Declared before the thread: members are built in this order, so the flag exists before the new
  // thread can set it.
  std::atomic<bool> acquired{false};
  std::thread thread;
};
} // namespace

TEST(WDL_MutexTest, OwnerReentersWithoutBlocking)
{
  WDL_Mutex mutex;
  mutex.Enter();
  mutex.Enter();
  mutex.Enter();
  EXPECT_TRUE(mutex.IsHeldByCaller());
  mutex.Leave();
  mutex.Leave();
  EXPECT_TRUE(mutex.IsHeldByCaller());
  mutex.Leave();
  EXPECT_FALSE(mutex.IsHeldByCaller());
}

TEST(WDL_MutexTest, OnlyTheOutermostLeaveReleasesIt)
{
  WDL_Mutex mutex;
  mutex.Enter();
  mutex.Enter();
  Contender other(mutex);
  mutex.Leave();
  // Still held once: the other thread must not get in.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(other.acquired);
  mutex.Leave();
  other.thread.join();
  EXPECT_TRUE(other.acquired);
}

TEST(WDL_MutexTest, AnotherThreadIsNotTheOwner)
{
  WDL_Mutex mutex;
  WDL_MutexLock lock(&mutex);
  bool heldThere = true;
  std::thread([&] { heldThere = mutex.IsHeldByCaller(); }).join();
  EXPECT_FALSE(heldThere);
}

TEST(WDL_MutexTest, NestedGuardsExcludeOtherThreads)
{
  WDL_Mutex mutex;
  long counter = 0; // plain on purpose: the lock is the only protection
  auto work = [&] {
    for (int i = 0; i < 20000; ++i)
    {
      WDL_MutexLock outer(&mutex);
      WDL_MutexLock inner(&mutex);
      counter = counter + 1;
    }
  };
  std::thread a(work), b(work);
  a.join();
  b.join();
  EXPECT_EQ(counter, 40000);
  EXPECT_FALSE(mutex.IsHeldByCaller());
}

TEST(WDL_MutexTest, AThreadThatWaitedGetsInBeforeTheLeaverEntersAgain)
{
  WDL_Mutex mutex;
  int turns = 0; // written only under the lock
  std::atomic<bool> stop{false};
  std::thread waiter([&] {
    while (!stop.load())
    {
      WDL_MutexLock lock(&mutex);
      turns = turns + 1;
    }
  });
  int overtaken = 0;
  for (int round = 0; round < 200; ++round)
  {
    int before = 0;
    {
      WDL_MutexLock lock(&mutex);
      // Leaves only once the other thread is queued; a rise of `turns` above `before` then shows
      // that it got in first.
      while (!mutex.HasWaiters())
        std::this_thread::yield();
      before = turns;
    }
    WDL_MutexLock again(&mutex);
    if (turns == before)
      ++overtaken;
  }
  stop = true;
  waiter.join();
  EXPECT_EQ(overtaken, 0) << "rounds in which the leaver took the lock back before the waiting thread";
}

TEST(WDL_MutexTest, NobodyWaitsOnAFreeOrReenteredLock)
{
  WDL_Mutex mutex;
  EXPECT_FALSE(mutex.HasWaiters());
  mutex.Enter();
  mutex.Enter();
  EXPECT_FALSE(mutex.HasWaiters());
  Contender other(mutex);
  // The contender must be seen waiting while the lock is still held twice; both leaves are needed
  // before it can finish.
  while (!mutex.HasWaiters())
    std::this_thread::yield();
  mutex.Leave();
  mutex.Leave();
  other.thread.join();
  EXPECT_TRUE(other.acquired);
  EXPECT_FALSE(mutex.HasWaiters());
}
