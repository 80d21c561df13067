/*
 * Checks that disk scans share one permit, wait for it in the order they asked, and leave no trace
 * in the line when cancelled or failing. A holder thread occupies the permit while further scans
 * queue up behind it, then it is let go and the recorded order is compared. Promises and the count
 * of waiters replace fixed delays, so each step starts from a known state.
 */
#include <atomic>
#include <future>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <CleanupKit/Execution/DiskScanCoordinator.hpp>
#include <TestSupport/Eventually.hpp>

namespace corvane {
namespace {

using testing::eventually;

// Records which scans ran, in which order, and whether two ever overlapped.
struct RunLog {
  std::mutex mutex;
  std::vector<std::string> order;
  std::atomic<int> running = 0;
  std::atomic<bool> overlapped = false;

  // The count goes up before the lock is taken and down after it is released, so a second scan
  // arriving anywhere in between sees a value other than zero and sets the flag.
  std::string record(const std::string& name) {
    if (running.fetch_add(1) != 0) {
      overlapped = true;
    }
    {
      std::lock_guard lock(mutex);
      order.push_back(name);
    }
    running.fetch_sub(1);
    return name;
  }
};

class DiskScanCoordinatorTests : public ::testing::Test {
 protected:
  // Takes the permit on a thread of its own and keeps it until `finishHolder`.
  void startHolder() {
    // The holder records itself after it is allowed to finish, so the log stays empty while others
    // wait. Its promises can be fulfilled once, which limits a test to one holder.
    holder = std::async(std::launch::async, [this] {
      return coordinator.withPermit(false, {}, [this] {
        holderRunning.set_value();
        holderMayFinish.get_future().wait();
        return log.record("holder");
      });
    });
    holderRunning.get_future().wait();
  }
  void finishHolder() {
    holderMayFinish.set_value();
    EXPECT_EQ(holder.get(), "holder");
  }
  // Starts a scan that asks for the permit, and waits until it stands in line.
  std::future<std::optional<std::string>> startWaiter(const std::string& name,
                                                      CancellationToken cancellation = {}) {
    // Waiting for the count to rise by one before returning fixes each scan's place in line. Calls
    // must follow one another, as two at once could read the same starting count.
    const std::size_t before = coordinator.waiterCount();
    auto scan = std::async(std::launch::async, [this, name, cancellation] {
      return coordinator.withPermit(false, cancellation, [&] { return log.record(name); });
    });
    EXPECT_TRUE(eventually([&] { return coordinator.waiterCount() == before + 1; }));
    return scan;
  }

  DiskScanCoordinator coordinator;
  RunLog log;
  std::promise<void> holderRunning;
  std::promise<void> holderMayFinish;
  // Declared last and so destroyed first: a future from std::async waits for its thread, which
  // still uses the members above.
  std::future<std::optional<std::string>> holder;
};

TEST_F(DiskScanCoordinatorTests, ScansRunOneAtATimeInTheOrderTheyAskedForThePermit) {
  startHolder();
  auto first = startWaiter("first");
  auto second = startWaiter("second");
  auto third = startWaiter("third");
  EXPECT_EQ(log.order, std::vector<std::string>{});  // nothing ran beside the holder
  finishHolder();
  EXPECT_EQ(first.get(), "first");
  EXPECT_EQ(second.get(), "second");
  EXPECT_EQ(third.get(), "third");
  EXPECT_EQ(log.order, (std::vector<std::string>{"holder", "first", "second", "third"}));
  EXPECT_FALSE(log.overlapped);
  EXPECT_FALSE(coordinator.isHeld());
  EXPECT_EQ(coordinator.waiterCount(), 0u);
}

// The third scan joins before the second is cancelled, so the test also shows that removal from
// the middle keeps the order of the rest.
TEST_F(DiskScanCoordinatorTests, ACancelledWaiterLeavesTheLineAndNeverRuns) {
  startHolder();
  CancellationSource middle;
  auto first = startWaiter("first");
  auto second = startWaiter("second", middle.get_token());
  auto third = startWaiter("third");
  middle.request_stop();
  EXPECT_EQ(second.get(), std::nullopt);  // returns while the permit is still held
  EXPECT_EQ(coordinator.waiterCount(), 2u);
  finishHolder();
  EXPECT_EQ(first.get(), "first");
  EXPECT_EQ(third.get(), "third");
  EXPECT_EQ(log.order, (std::vector<std::string>{"holder", "first", "third"}));
}

TEST_F(DiskScanCoordinatorTests, AScanCancelledWhileRunningKeepsItsValueOnlyWhenRetaining) {
  for (const bool retaining : {false, true}) {
    // A stop request cannot be taken back, so each round needs a fresh source.
    CancellationSource source;
    const std::optional<int> value = coordinator.withPermit(retaining, source.get_token(), [&] {
      source.request_stop();  // the caller cancels while the scan runs
      return 42;
    });
    EXPECT_EQ(value, retaining ? std::optional<int>(42) : std::nullopt) << retaining;
    EXPECT_FALSE(coordinator.isHeld()) << retaining;
  }
}

TEST_F(DiskScanCoordinatorTests, AScanCancelledBeforeAskingNeverJoinsTheLine) {
  startHolder();
  CancellationSource source;
  source.request_stop();
  bool ran = false;
  // With retaining set, a scan that ran would have kept its value, so the empty result means that
  // it was never started.
  EXPECT_EQ(coordinator.withPermit(true, source.get_token(), [&] { return ran = true; }),
            std::nullopt);  // returns at once although the permit is held
  EXPECT_FALSE(ran);
  EXPECT_EQ(coordinator.waiterCount(), 0u);
  finishHolder();
}

TEST_F(DiskScanCoordinatorTests, ThePermitIsReleasedWhenTheOperationThrows) {
  startHolder();
  auto failing = std::async(std::launch::async, [this] {
    // The return type is written out because the body only throws and would otherwise be deduced
    // as void.
    return coordinator.withPermit(false, {}, []() -> int { throw std::runtime_error("scan"); });
  });
  ASSERT_TRUE(eventually([&] { return coordinator.waiterCount() == 1; }));
  // Queued behind the failing scan, this one can finish only if the exception gave the permit
  // back.
  auto next = startWaiter("next");
  finishHolder();
  EXPECT_THROW(failing.get(), std::runtime_error);
  EXPECT_EQ(next.get(), "next");
  EXPECT_FALSE(coordinator.isHeld());
}

}  // namespace
}  // namespace corvane
