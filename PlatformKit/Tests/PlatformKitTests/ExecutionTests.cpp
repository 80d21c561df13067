/*
 * Checks two ways of running posted work in order. The serial executor runs work by itself and
 * finishes what is queued when it is destroyed, whereas the main queue runs nothing until drain()
 * is called. The queue's tests share a manual clock, so delays pass by advancing it and not by
 * sleeping, and a log of strings that records what ran and in which order.
 */
#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <PlatformKit/MainQueue.hpp>
#include <PlatformKit/SerialExecutor.hpp>

namespace corvane {
namespace {

using namespace std::chrono_literals;

TEST(SerialExecutorTests, RunsWorkOneAtATimeInSubmissionOrder) {
  std::vector<int> order;
  std::atomic<int> running = 0;
  std::atomic<bool> overlapped = false;
  {
    // The inner scope matters: order is a plain vector written by the executor's work, and may be
    // read without a lock only after the destructor has joined.
    SerialExecutor executor("test.serial");
    for (int value = 0; value < 200; ++value) {
      executor.post([&, value] {
        // fetch_add returns the value before the addition, so anything but 0 means another item is
        // still between its two counter steps.
        if (running.fetch_add(1) != 0) {
          overlapped = true;
        }
        order.push_back(value);
        running.fetch_sub(1);
      });
    }
  }  // the destructor runs what is queued, then joins
  ASSERT_EQ(order.size(), 200u);
  for (int value = 0; value < 200; ++value) {
    EXPECT_EQ(order[static_cast<std::size_t>(value)], value);
  }
  EXPECT_FALSE(overlapped);
}

TEST(SerialExecutorTests, SubmitReturnsResultsAndExceptions) {
  SerialExecutor executor;
  auto answer = executor.submit([&] { return executor.isCurrent() ? 42 : -1; });
  // The exception travels through the future and is thrown again by get().
  auto failure = executor.submit([]() -> int { throw std::runtime_error("boom"); });
  EXPECT_EQ(answer.get(), 42);
  EXPECT_THROW(failure.get(), std::runtime_error);
  EXPECT_FALSE(executor.isCurrent());
  EXPECT_EQ(executor.submit([] { return 7; }).get(), 7);  // still alive after a throw
}

class MainQueueTests : public ::testing::Test {
 protected:
  // Declared before the queue because members are initialised in declaration order and the queue
  // takes the clock.
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  MainQueue queue{clock};
  std::vector<std::string> log;
};

TEST_F(MainQueueTests, DrainRunsPostsInOrderIncludingThosePostedWhileDraining) {
  queue.post([&] {
    log.push_back("a");
    queue.post([&] { log.push_back("c"); });
  });
  queue.post([&] { log.push_back("b"); });
  EXPECT_TRUE(log.empty());
  // "c" is posted while "a" runs and lands behind "b"; the same drain still picks it up, hence 3.
  EXPECT_EQ(queue.drain(), 3u);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(queue.drain(), 0u);
  EXPECT_FALSE(queue.timeUntilNextTask().has_value());
}

TEST_F(MainQueueTests, DelayedPostsWaitForVirtualTime) {
  queue.postAfter(10s, [&] { log.push_back("late"); });
  queue.postAfter(2s, [&] { log.push_back("early"); });
  queue.post([&] { log.push_back("now"); });

  queue.drain();
  EXPECT_EQ(log, (std::vector<std::string>{"now"}));
  // The nearest deadline counts, not the one posted first.
  EXPECT_EQ(queue.timeUntilNextTask(), std::optional<Clock::Duration>(2s));

  // One millisecond short of the 2 s deadline, so nothing more may run.
  clock->advance(1999ms);
  queue.drain();
  EXPECT_EQ(log.size(), 1u);

  clock->advance(20s);  // both are due: the earlier deadline runs first
  queue.drain();
  EXPECT_EQ(log, (std::vector<std::string>{"now", "early", "late"}));
}

TEST_F(MainQueueTests, CancelledDelayedPostNeverRuns) {
  const MainQueue::Scheduled scheduled = queue.postAfter(1s, [&] { log.push_back("x"); });
  scheduled.cancel();
  clock->advance(2s);
  // A cancelled post is not counted as run either.
  EXPECT_EQ(queue.drain(), 0u);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(scheduled.isCancelled());
}

TEST_F(MainQueueTests, WakeHandlerHearsPostsFromOtherThreads) {
  std::atomic<int> wakes = 0;
  queue.setWakeHandler([&] { ++wakes; });
  std::thread poster([&] { queue.post([&] { log.push_back("from thread"); }); });
  // Joining first ensures that the post and its wake call are done before the counter is read. The
  // log itself is touched on this thread alone, inside drain().
  poster.join();
  EXPECT_EQ(wakes.load(), 1);
  queue.drain();
  EXPECT_EQ(log, (std::vector<std::string>{"from thread"}));
}

}  // namespace
}  // namespace corvane
