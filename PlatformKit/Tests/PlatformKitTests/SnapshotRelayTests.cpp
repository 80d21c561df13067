/*
 * Drives a relay that hands the newest published value to a callback, at most once per interval. A
 * manual clock and an explicitly drained queue replace real waiting: a test publishes, moves the
 * clock, drains, and compares the recorded deliveries with what it expects. Publishing alone
 * delivers nothing; a drain or a flush has to follow.
 */
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <PlatformKit/MainQueue.hpp>
#include <PlatformKit/SnapshotRelay.hpp>

namespace corvane {
namespace {

using namespace std::chrono_literals;

class SnapshotRelayTests : public ::testing::Test {
 protected:
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  MainQueue queue{clock};
  std::vector<int> delivered;
  // Declared last because it uses the queue and clock above, and destroyed first, while the vector
  // its callback writes to still exists.
  std::unique_ptr<SnapshotRelay<int>> relay = std::make_unique<SnapshotRelay<int>>(
      queue, clock, 100ms,
      [this](std::shared_ptr<const int> value) { delivered.push_back(*value); });

  static std::shared_ptr<const int> snapshot(int value) { return std::make_shared<int>(value); }
};

TEST_F(SnapshotRelayTests, AFirstSnapshotGoesOutOnTheNextDrainAndABurstOnlyAsItsNewest) {
  relay->publish(snapshot(1));
  EXPECT_TRUE(delivered.empty());  // never synchronously on the publishing thread
  queue.drain();
  EXPECT_EQ(delivered, std::vector<int>{1});

  relay->publish(snapshot(2));
  relay->publish(snapshot(3));
  relay->publish(snapshot(4));
  clock->advance(99ms);
  queue.drain();
  EXPECT_EQ(delivered, std::vector<int>{1});  // still inside the interval

  // The 99 ms before and this 1 ms make exactly 100 ms since the first delivery, so the boundary
  // itself counts as elapsed.
  clock->advance(1ms);
  queue.drain();
  EXPECT_EQ(delivered, (std::vector<int>{1, 4}));

  clock->advance(1s);
  queue.drain();
  EXPECT_EQ(delivered, (std::vector<int>{1, 4}));  // nothing new, nothing sent
}

TEST_F(SnapshotRelayTests, SnapshotsFromAWorkerThreadAllArriveInTheirNewestState) {
  // The worker owns a copy of the publisher and does not touch the relay object.
  std::thread worker([publish = relay->publisher()] {
    for (int value = 1; value <= 1000; ++value) {
      publish(snapshot(value));
    }
  });
  worker.join();
  clock->advance(1s);
  queue.drain();
  ASSERT_FALSE(delivered.empty());
  EXPECT_EQ(delivered.back(), 1000);
  EXPECT_LE(delivered.size(), 2u);
}

TEST_F(SnapshotRelayTests, FlushDeliversAtOnceAndTheIntervalStillHoldsAfterwards) {
  relay->publish(snapshot(1));
  queue.drain();
  relay->publish(snapshot(2));
  relay->flush();
  EXPECT_EQ(delivered, (std::vector<int>{1, 2}));

  // The clock has not moved since the flush, so 50 ms is too early and 50 + 50 ms is due.
  relay->publish(snapshot(3));
  clock->advance(50ms);
  queue.drain();
  EXPECT_EQ(delivered, (std::vector<int>{1, 2}));  // the flush started a new interval
  clock->advance(50ms);
  queue.drain();
  EXPECT_EQ(delivered, (std::vector<int>{1, 2, 3}));
}

TEST_F(SnapshotRelayTests, NothingArrivesOnceTheRelayIsGone) {
  const SnapshotRelay<int>::Publisher publish = relay->publisher();
  relay->publish(snapshot(1));
  // Value 1 is still waiting here, so destroying the relay must also cancel what was already
  // queued.
  relay.reset();
  publish(snapshot(2));
  clock->advance(1s);
  queue.drain();
  EXPECT_TRUE(delivered.empty());
}

}  // namespace
}  // namespace corvane
