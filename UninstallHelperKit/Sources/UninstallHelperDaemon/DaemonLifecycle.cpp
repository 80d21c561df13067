/*
 * Counts connections and operations and derives one exit deadline from them. Admitting work clears
 * the deadline, releasing the last piece sets a new one, and the waiting loop reads it and asks
 * whether to exit. Once the exit has begun it is final, and new work is refused.
 */
#include <algorithm>
#include <climits>
#include <cstdlib>

#include <sys/stat.h>

#include <UninstallHelperDaemon/DaemonLifecycle.hpp>

namespace corvane {

DaemonLifecycle::DaemonLifecycle(std::shared_ptr<const Clock> clock,
                                 std::optional<std::string> executablePath,
                                 std::function<void()> scheduleChanged)
    : clock_(std::move(clock)),
      scheduleChanged_(std::move(scheduleChanged)),
      launchTime_(clock_->monotonicNow()) {
  char resolved[PATH_MAX];
  struct stat status {};
  // The resolved path is kept, so later checks look at the program file itself. If either call
  // fails, no replacement is ever reported.
  if (executablePath && ::realpath(executablePath->c_str(), resolved) != nullptr &&
      ::lstat(resolved, &status) == 0) {
    startupExecutable_ = ExecutableIdentity{resolved, status.st_dev, status.st_ino};
  }
}

void DaemonLifecycle::startMonitoring() {
  {
    const std::lock_guard lock(mutex_);
    monitoring_ = true;
    scheduleIdleExitLocked();
  }
  // Called after the lock is released, because a callback that calls back in would otherwise
  // deadlock on the mutex.
  if (scheduleChanged_) {
    scheduleChanged_();
  }
}

bool DaemonLifecycle::connectionOpened() {
  return admit(activeConnections_);
}
bool DaemonLifecycle::operationStarted() {
  return admit(activeOperations_);
}
void DaemonLifecycle::connectionClosed() {
  release(activeConnections_);
}
void DaemonLifecycle::operationFinished() {
  release(activeOperations_);
}

bool DaemonLifecycle::admit(std::int64_t& counter) {
  const std::lock_guard lock(mutex_);
  if (exiting_) {
    return false;
  }
  ++counter;
  deadline_.reset();
  return true;
}

void DaemonLifecycle::release(std::int64_t& counter) {
  {
    const std::lock_guard lock(mutex_);
    counter = std::max<std::int64_t>(counter - 1, 0);
    scheduleIdleExitLocked();
  }
  if (scheduleChanged_) {
    scheduleChanged_();
  }
}

// The caller must hold the lock. The old deadline is dropped first, so returning early leaves no
// exit pending.
void DaemonLifecycle::scheduleIdleExitLocked() {
  deadline_.reset();
  if (!monitoring_ || exiting_ || activeConnections_ != 0 || activeOperations_ != 0) {
    return;
  }
  const Clock::Duration delay =
      executableReplaced() ? Clock::Duration(replacedBinaryIdle) : Clock::Duration(normalIdle);
  // Idle at 20 seconds after start gives 50; idle at 5 with a replaced program gives 12, not 6,
  // because of the minimum uptime.
  deadline_ = std::max(clock_->monotonicNow() + delay, launchTime_ + minimumUptime);
}

bool DaemonLifecycle::executableReplaced() const {
  if (!startupExecutable_) {
    return false;
  }
  struct stat status {};
  // A path that can no longer be read counts as replaced, which covers a removed program.
  return ::lstat(startupExecutable_->path.c_str(), &status) != 0 ||
         status.st_dev != startupExecutable_->device || status.st_ino != startupExecutable_->inode;
}

std::optional<Clock::Instant> DaemonLifecycle::exitDeadline() const {
  const std::lock_guard lock(mutex_);
  return deadline_;
}

bool DaemonLifecycle::beginExitIfDue() {
  const std::lock_guard lock(mutex_);
  // Deadline and counts are tested under the lock that admission takes, so work is either admitted
  // before the exit begins or refused.
  if (!exiting_ && deadline_ && clock_->monotonicNow() >= *deadline_ && activeConnections_ == 0 &&
      activeOperations_ == 0) {
    exiting_ = true;
    deadline_.reset();
  }
  return exiting_;
}

bool DaemonLifecycle::isExiting() const {
  const std::lock_guard lock(mutex_);
  return exiting_;
}

}  // namespace corvane
