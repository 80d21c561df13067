// Work that sheets start off the main thread: its value reaches the owner on the main queue, an
// owner that goes while its work runs neither waits for it nor hears from it, and the work still
// ends, joined by the leftover reaper.
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <PlatformKit/Clock.hpp>
#include <PlatformKit/LeftoverReaper.hpp>
#include <PlatformKit/MainQueue.hpp>
#include <TestSupport/Eventually.hpp>
#include <TestSupport/Gate.hpp>

#include "Views/Software/GuardedWork.hpp"

namespace corvane {
namespace {

class GuardedWorkTests : public ::testing::Test {
 protected:
  ~GuardedWorkTests() override { LeftoverReaper::shared().finish(); }

  MainQueue queue{std::make_shared<SystemClock>()};
};

TEST_F(GuardedWorkTests, HandsTheValueToTheOwnerOnTheMainQueue) {
  GuardedWork work(queue);
  std::optional<std::thread::id> workedOn;
  std::optional<std::string> delivered;
  work.run(
      [&workedOn] {
        workedOn = std::this_thread::get_id();
        return std::string("found");
      },
      [&delivered](const std::string& value) { delivered = value; });
  ASSERT_TRUE(testing::eventually([&] {
    queue.drain();
    return delivered.has_value();
  }));
  EXPECT_EQ(*delivered, "found");
  EXPECT_NE(workedOn, std::this_thread::get_id());
}

TEST_F(GuardedWorkTests, AnOwnerThatGoesWhileItsWorkRunsNeitherWaitsNorHearsFromIt) {
  testing::Gate gate;
  std::atomic<bool> finished = false;
  bool delivered = false;
  {
    GuardedWork work(queue);
    work.run(
        [&] {
          gate.wait();  // held until the owner went: an owner that joined would never return
          finished = true;
          return 1;
        },
        [&delivered](int) { delivered = true; });
  }
  EXPECT_FALSE(finished) << "the owner went without waiting";
  gate.open();
  LeftoverReaper::shared().finish();
  EXPECT_TRUE(finished) << "the work ran to its end and was joined";
  queue.drain();
  EXPECT_FALSE(delivered) << "the value that came after the owner went is dropped";
}

TEST_F(GuardedWorkTests, ADelivererOutlivesItsOwnerAndThenDeliversNothing) {
  std::optional<int> delivered;
  std::function<void(int)> deliver;
  {
    GuardedWork work(queue);
    deliver = work.deliverer([&delivered](int value) { delivered = value; });
    std::thread([&] { deliver(1); }).join();
    queue.drain();
    EXPECT_EQ(delivered, 1);
  }
  std::thread([&] { deliver(2); }).join();
  queue.drain();
  EXPECT_EQ(delivered, 1) << "nothing after the owner went";
}

}  // namespace
}  // namespace corvane
