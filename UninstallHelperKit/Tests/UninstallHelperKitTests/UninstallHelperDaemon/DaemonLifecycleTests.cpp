/*
 * Checks when an unused helper must end, by moving a manual clock and reading the pending exit
 * deadline. Monitoring sets the first deadline, an open connection or operation removes it, and
 * the release of the last one sets it again, counted from that moment and shortened if the program
 * file was replaced. Once the deadline is reached, asking to begin the exit succeeds and new work
 * is turned away.
 */
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include <PlatformKit/Clock.hpp>
#include <TestSupport/TemporaryDirectory.hpp>
#include <UninstallHelperDaemon/DaemonLifecycle.hpp>

namespace corvane {
namespace {

using namespace std::chrono_literals;

struct LifecycleFixture {
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  testing::TemporaryDirectory folder;
  std::string program = folder.writeFile("corvane-uninstall-helper", "#!/bin/sh\n", 0755);
  int scheduleChanges = 0;
  // Declared last because members are initialized in order and this one uses the clock, the
  // program path and the counter. The callback holds the fixture's address, so a fixture must not
  // be copied or moved.
  DaemonLifecycle lifecycle{clock, program, [this] { ++scheduleChanges; }};

  // Seconds since start at which the pending exit is due; nothing when none is pending.
  std::optional<double> dueAfterStart(Clock::Instant start) const {
    const auto deadline = lifecycle.exitDeadline();
    if (!deadline) {
      return std::nullopt;
    }
    // Whole seconds are exact in a double, which lets the tests compare with equality.
    return std::chrono::duration<double>(*deadline - start).count();
  }

  void replaceProgram() const {
    // The new file has the same text and mode as the old one, so only its identity as a file can
    // reveal the replacement.
    const std::string replacement = folder.writeFile("new-build", "#!/bin/sh\n", 0755);
    ASSERT_EQ(::rename(replacement.c_str(), program.c_str()), 0);
  }
};

TEST(DaemonLifecycleTests, AHelperNobodyUsesEndsThirtySecondsAfterStart) {
  LifecycleFixture fixture;
  const Clock::Instant start = fixture.clock->monotonicNow();
  EXPECT_FALSE(fixture.lifecycle.exitDeadline().has_value());
  fixture.lifecycle.startMonitoring();
  EXPECT_EQ(fixture.dueAfterStart(start), 30.0);
  // The callback reports a changed deadline; how often it does so is left open.
  EXPECT_GE(fixture.scheduleChanges, 1);

  // At 29.999 s the exit is not due, at exactly 30 s it is.
  fixture.clock->advance(30s - 1ms);
  EXPECT_FALSE(fixture.lifecycle.beginExitIfDue());
  fixture.clock->advance(1ms);
  EXPECT_TRUE(fixture.lifecycle.beginExitIfDue());
  // Once the exit has begun nothing more is admitted.
  EXPECT_FALSE(fixture.lifecycle.connectionOpened());
  EXPECT_FALSE(fixture.lifecycle.operationStarted());
  EXPECT_TRUE(fixture.lifecycle.isExiting());
}

TEST(DaemonLifecycleTests, NoExitIsPendingWhileAConnectionOrAnOperationIsOpen) {
  LifecycleFixture fixture;
  const Clock::Instant start = fixture.clock->monotonicNow();
  fixture.lifecycle.startMonitoring();
  ASSERT_TRUE(fixture.lifecycle.connectionOpened());
  EXPECT_FALSE(fixture.lifecycle.exitDeadline().has_value());

  fixture.clock->advance(100s);
  ASSERT_TRUE(fixture.lifecycle.operationStarted());  // an authorization or a move
  fixture.lifecycle.connectionClosed();
  EXPECT_FALSE(fixture.lifecycle.exitDeadline().has_value());
  fixture.clock->advance(100s);
  EXPECT_FALSE(fixture.lifecycle.beginExitIfDue());

  // Thirty seconds after the last of them ended.
  fixture.lifecycle.operationFinished();
  // Both advances make 200 s, and the idle time of 30 s is added to that.
  EXPECT_EQ(fixture.dueAfterStart(start), 230.0);
  // Releasing more than was admitted never counts below zero.
  fixture.lifecycle.connectionClosed();
  ASSERT_TRUE(fixture.lifecycle.connectionOpened());
  EXPECT_FALSE(fixture.lifecycle.exitDeadline().has_value());
  fixture.lifecycle.connectionClosed();
  EXPECT_EQ(fixture.dueAfterStart(start), 230.0);
}

TEST(DaemonLifecycleTests, AReplacedProgramEndsTheHelperAfterOneSecondButNotBeforeTwelve) {
  LifecycleFixture fixture;
  const Clock::Instant start = fixture.clock->monotonicNow();
  fixture.lifecycle.startMonitoring();
  ASSERT_TRUE(fixture.lifecycle.connectionOpened());
  ASSERT_NO_FATAL_FAILURE(fixture.replaceProgram());

  // Closing at 2 s would give 3 s, but the lower bound of 12 s after start wins.
  fixture.clock->advance(2s);
  fixture.lifecycle.connectionClosed();
  EXPECT_EQ(fixture.dueAfterStart(start), 12.0);

  ASSERT_TRUE(fixture.lifecycle.connectionOpened());
  // Now the close comes at 22 s, past the lower bound, so one second later is 23 s.
  fixture.clock->advance(20s);
  fixture.lifecycle.connectionClosed();
  EXPECT_EQ(fixture.dueAfterStart(start), 23.0);

  // A removed program counts as replaced.
  ASSERT_EQ(::unlink(fixture.program.c_str()), 0);
  // An operation that starts and ends makes the lifecycle work out the deadline again, this time
  // with no file at the path.
  ASSERT_TRUE(fixture.lifecycle.operationStarted());
  fixture.lifecycle.operationFinished();
  EXPECT_EQ(fixture.dueAfterStart(start), 23.0);
  fixture.clock->advance(1s);
  EXPECT_TRUE(fixture.lifecycle.beginExitIfDue());
}

TEST(DaemonLifecycleTests, AProgramThatCannotBeReadIsNeverTakenForReplaced) {
  auto clock = std::make_shared<ManualClock>();
  const Clock::Instant start = clock->monotonicNow();
  DaemonLifecycle lifecycle(clock, std::string("/nonexistent/helper"));
  lifecycle.startMonitoring();
  ASSERT_TRUE(lifecycle.connectionOpened());
  clock->advance(15s);
  lifecycle.connectionClosed();
  ASSERT_TRUE(lifecycle.exitDeadline().has_value());
  // The close at 15 s plus the full 30 s; a program taken for replaced would have given 16 s.
  EXPECT_EQ(*lifecycle.exitDeadline() - start, 45s);
}

}  // namespace
}  // namespace corvane
