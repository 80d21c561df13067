// Keeps the helper running while it has work and ends it when idle: 30 seconds after the last
// connection closed or operation finished, 1 second when its own program has been replaced or
// removed since it started (so a new build takes over soon), never earlier than 12 seconds after
// start. Connections and operations (authorizations and moves) are counted; while either count is
// above 0 no exit is pending. All state is under one lock, so any thread may call in.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <sys/types.h>

#include <PlatformKit/Clock.hpp>

namespace corvane {

class DaemonLifecycle {
 public:
  static constexpr std::chrono::seconds minimumUptime{12};
  static constexpr std::chrono::seconds normalIdle{30};
  static constexpr std::chrono::seconds replacedBinaryIdle{1};

  // Starts the clock of the minimum uptime now and records `executablePath` (resolved, then its
  // device and inode) as the program as it was at start; nothing recorded when it cannot be read.
  // `scheduleChanged` is told whenever the pending exit moves, so a waiting loop can wake.
  DaemonLifecycle(std::shared_ptr<const Clock> clock, std::optional<std::string> executablePath,
                  std::function<void()> scheduleChanged = {});

  // Schedules the first idle exit, so a helper nobody connects to ends by itself.
  void startMonitoring();

  // Admit a connection or an operation: false, changing nothing, once the exit has begun;
  // otherwise counts it and cancels a pending exit.
  [[nodiscard]] bool connectionOpened();
  [[nodiscard]] bool operationStarted();
  // Uncount one (never below 0) and schedule the idle exit when nothing is left.
  void connectionClosed();
  void operationFinished();

  // When the pending exit is due; nothing when none is pending.
  [[nodiscard]] std::optional<Clock::Instant> exitDeadline() const;
  // Begins the exit when it is due now: true from then on.
  [[nodiscard]] bool beginExitIfDue();
  [[nodiscard]] bool isExiting() const;

 private:
  struct ExecutableIdentity {
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
  };

  bool admit(std::int64_t& counter);
  void release(std::int64_t& counter);
  void scheduleIdleExitLocked();
  [[nodiscard]] bool executableReplaced() const;

  std::shared_ptr<const Clock> clock_;
  std::function<void()> scheduleChanged_;
  Clock::Instant launchTime_;
  std::optional<ExecutableIdentity> startupExecutable_;

  mutable std::mutex mutex_;
  std::int64_t activeConnections_ = 0;
  std::int64_t activeOperations_ = 0;
  std::optional<Clock::Instant> deadline_;
  bool monitoring_ = false;
  bool exiting_ = false;
};

}  // namespace corvane
