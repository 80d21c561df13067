/*
 * Hands a single permit from caller to caller. A caller that finds it taken blocks on a future
 * whose promise sits in the line; a release fulfils the oldest promise with the permit, a stop
 * request fulfils the caller's own with nothing. Both remove the entry under the same mutex, so
 * whichever comes first decides the result and no promise is set twice.
 */
#include <algorithm>
#include <stop_token>

#include <CleanupKit/Execution/DiskScanCoordinator.hpp>

namespace corvane {

DiskScanCoordinator& DiskScanCoordinator::shared() {
  static DiskScanCoordinator coordinator;
  return coordinator;
}

bool DiskScanCoordinator::isHeld() const {
  std::lock_guard lock(mutex_);
  return activeToken_.has_value();
}

std::size_t DiskScanCoordinator::waiterCount() const {
  std::lock_guard lock(mutex_);
  return waiters_.size();
}

std::optional<UUID> DiskScanCoordinator::acquire(const CancellationToken& cancellation) {
  const UUID token;
  std::future<std::optional<UUID>> handOver;
  {
    std::lock_guard lock(mutex_);
    if (!activeToken_) {
      activeToken_ = token;
      return token;
    }
    if (cancellation.stop_requested()) {
      return std::nullopt;
    }
    waiters_.push_back(Waiter{token, {}});
    // Taken while the lock is still held: once it is dropped, a release may move this entry out of
    // the line.
    handOver = waiters_.back().handOver.get_future();
  }
  // Runs at once, on this thread, when a stop was requested after the check above.
  const std::stop_callback leaveLine(cancellation, [this, token] { cancelWaiter(token); });
  return handOver.get();
}

void DiskScanCoordinator::cancelWaiter(const UUID& token) {
  std::lock_guard lock(mutex_);
  const auto waiter = std::find_if(waiters_.begin(), waiters_.end(),
                                   [&](const Waiter& entry) { return entry.id == token; });
  if (waiter == waiters_.end()) {
    return;  // already handed the permit: it holds it until its own release
  }
  waiter->handOver.set_value(std::nullopt);
  waiters_.erase(waiter);
}

void DiskScanCoordinator::release(const UUID& token) {
  std::lock_guard lock(mutex_);
  if (activeToken_ != token) {
    return;
  }
  if (waiters_.empty()) {
    activeToken_.reset();
    return;
  }
  Waiter next = std::move(waiters_.front());
  waiters_.pop_front();
  // The permit passes on without looking free in between, so a newcomer cannot overtake the line.
  activeToken_ = next.id;
  next.handOver.set_value(next.id);
}

}  // namespace corvane
