/*
 * Checks repeating timers in two modes. With a manual clock the test advances time and calls
 * fireDue itself, so counts and remaining times are exact. With a queue that runs its own thread
 * on the system clock, the tests wait on a condition variable and look at shutdown, including a
 * queue destroyed from inside its own callback. A timer starts suspended and has to be resumed
 * before it fires.
 */
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include <gtest/gtest.h>

#include <PlatformKit/LeftoverReaper.hpp>
#include <PlatformKit/TimerQueue.hpp>

namespace corvane {
namespace {

using namespace std::chrono_literals;

class ManualTimerQueueTests : public ::testing::Test {
 protected:
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  TimerQueue timers{clock, TimerQueue::Drive::manual};
  int ticks = 0;

  TimerQueue::TimerId addCounting(Clock::Duration period) {
    return timers.add(period, [this] { ++ticks; });
  }
};

TEST_F(ManualTimerQueueTests, FiresOnItsGridOnlyWhileRunning) {
  // Created at 0 s, so the deadlines are 5 s and 10 s. The late firing on resume does not shift
  // them: 4 s later nothing is due, and one more second reaches 10 s.
  const auto timer = addCounting(5s);
  clock->advance(5s);
  EXPECT_EQ(timers.fireDue(), 0u) << "a new timer is suspended";

  timers.resume(timer);
  EXPECT_EQ(timers.fireDue(), 1u) << "the deadline passed while suspended fires at once";
  clock->advance(4s);
  EXPECT_EQ(timers.fireDue(), 0u);
  clock->advance(1s);
  EXPECT_EQ(timers.fireDue(), 1u) << "the grid is creation time plus whole periods";
  EXPECT_EQ(timers.timeUntilNextFire(), std::optional<Clock::Duration>(5s));
  EXPECT_EQ(ticks, 2);
}

TEST_F(ManualTimerQueueTests, MissedDeadlinesCollapseIntoOneFiringAndTheGridHolds) {
  const auto timer = addCounting(2s);
  timers.resume(timer);
  clock->advance(7s);  // deadlines at 2, 4 and 6 s passed
  EXPECT_EQ(timers.fireDue(), 1u);
  // At 7 s the next deadline is 8 s, not 9 s, as it would be if the period restarted at the late
  // firing.
  EXPECT_EQ(timers.timeUntilNextFire(), std::optional<Clock::Duration>(1s));

  timers.suspend(timer);
  clock->advance(1s);
  EXPECT_EQ(timers.fireDue(), 0u);
  EXPECT_FALSE(timers.timeUntilNextFire().has_value());
  timers.resume(timer);
  EXPECT_EQ(timers.fireDue(), 1u);
  EXPECT_EQ(ticks, 2);
}

TEST_F(ManualTimerQueueTests, RemovedTimersNeverFireAndUnknownIdsAreHarmless) {
  const auto kept = addCounting(1s);
  const auto removed = addCounting(1s);
  timers.resume(kept);
  timers.resume(removed);
  timers.remove(removed);
  // Removing the same timer twice and naming an id the queue does not hold must both do nothing.
  timers.remove(removed);
  timers.resume(999);
  timers.suspend(999);
  EXPECT_EQ(timers.count(), 1u);
  clock->advance(1s);
  EXPECT_EQ(timers.fireDue(), 1u);
  EXPECT_FALSE(timers.isRunning(removed));
  EXPECT_TRUE(timers.isRunning(kept));
}

TEST_F(ManualTimerQueueTests, ACallbackMayChangeTheQueueWhileFiring) {
  // Declared ahead of the first callback, which captures it by reference and reads the real id
  // only when it fires.
  TimerQueue::TimerId second = 0;
  const auto first = timers.add(1s, [&] {
    ++ticks;
    timers.remove(second);
  });
  second = addCounting(1s);
  timers.resume(first);
  timers.resume(second);
  clock->advance(1s);
  timers.fireDue();
  EXPECT_EQ(ticks, 1) << "the second timer was removed by the first before its turn";
}

TEST(ThreadedTimerQueueTests, FiresOnTheSystemClockUntilDestroyed) {
  std::mutex mutex;
  std::condition_variable fired;
  int ticks = 0;
  {
    TimerQueue timers(std::make_shared<SystemClock>(), TimerQueue::Drive::ownThread, "test.timers",
                      0ms);
    const auto timer = timers.add(10ms, [&] {
      std::lock_guard lock(mutex);
      ++ticks;
      fired.notify_all();
    });
    timers.resume(timer);
    std::unique_lock lock(mutex);
    // The lock is declared after the queue and so released before the queue is destroyed;
    // otherwise a callback waiting for the mutex could block shutdown. The 30 s is just an upper
    // bound.
    EXPECT_TRUE(fired.wait_for(lock, 30s, [&] { return ticks >= 3; }));
  }
  // Read without the mutex, which relies on the destructor having ended the worker.
  const int afterDestruction = ticks;
  EXPECT_GE(afterDestruction, 3);
}

TEST(ThreadedTimerQueueTests, AQueueReleasedByItsOwnCallbackStopsCleanly) {
  auto timers = std::make_shared<TimerQueue>(std::make_shared<SystemClock>(),
                                             TimerQueue::Drive::ownThread, "test.timers");
  std::mutex mutex;
  std::condition_variable released;
  bool done = false;
  // The callback holds a copy, so the count falls back to 1 only once the callback itself is
  // destroyed.
  auto probe = std::make_shared<int>(0);
  std::shared_ptr<TimerQueue> holder = timers;
  const auto timer = timers->add(5ms, [&, probe] {
    holder.reset();  // the last reference goes away on the worker thread
    std::lock_guard lock(mutex);
    done = true;
    released.notify_all();
  });
  timers->resume(timer);
  // Leaves holder as the test's one remaining reference. Clearing it in the callback runs the
  // destructor on the worker, and a thread cannot join itself.
  timers.reset();
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(released.wait_for(lock, 30s, [&] { return done; }));
  }
  // The reaper joins the worker, which has then let go of everything the callback held.
  LeftoverReaper::shared().finish();
  EXPECT_EQ(probe.use_count(), 1);
}

}  // namespace
}  // namespace corvane
