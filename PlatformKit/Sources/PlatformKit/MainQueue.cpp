/*
 * Holds posted tasks in an unsorted list under one mutex and runs them on the thread that calls
 * drain. Both ways of posting meet in enqueue, which stamps a due time and a sequence number;
 * drain then takes one entry at a time through takeDue. Cancelling only sets a flag shared with
 * the entry, which stays in the list until it is due.
 */
#include <algorithm>

#include <PlatformKit/MainQueue.hpp>

namespace corvane {

void MainQueue::Scheduled::cancel() const {
  if (cancelled_) {
    cancelled_->store(true);
  }
}

bool MainQueue::Scheduled::isCancelled() const {
  return cancelled_ && cancelled_->load();
}

MainQueue::MainQueue(std::shared_ptr<const Clock> clock) : clock_(std::move(clock)) {}

MainQueue& MainQueue::shared() {
  static MainQueue queue(std::make_shared<SystemClock>());
  return queue;
}

void MainQueue::post(Task task) {
  enqueue(Clock::Duration::zero(), std::move(task), nullptr);
}

MainQueue::Scheduled MainQueue::postAfter(Clock::Duration delay, Task task) {
  auto cancelled = std::make_shared<std::atomic<bool>>(false);
  // A negative delay counts as zero; otherwise the task would be due in the past and overtake
  // tasks posted before it.
  enqueue(std::max(delay, Clock::Duration::zero()), std::move(task), cancelled);
  return Scheduled(std::move(cancelled));
}

void MainQueue::enqueue(Clock::Duration delay, Task task,
                        std::shared_ptr<std::atomic<bool>> cancelled) {
  std::function<void()> wake;
  {
    std::lock_guard lock(mutex_);
    pending_.push_back(Entry{clock_->monotonicNow() + delay, nextSequence_++, std::move(task),
                             std::move(cancelled)});
    wake = wakeHandler_;
  }
  // Called on a copy after the lock is released, because the mutex is not recursive and the
  // handler may use the queue.
  if (wake) {
    wake();
  }
}

std::optional<MainQueue::Entry> MainQueue::takeDue() {
  std::lock_guard lock(mutex_);
  const Clock::Instant now = clock_->monotonicNow();
  auto earliest = pending_.end();
  for (auto entry = pending_.begin(); entry != pending_.end(); ++entry) {
    if (entry->due > now) {
      continue;
    }
    // The sequence number settles equal due times: of entries due at 5, 3 and 3 with sequences 0,
    // 1 and 2, sequence 1 goes first.
    if (earliest == pending_.end() || entry->due < earliest->due ||
        (entry->due == earliest->due && entry->sequence < earliest->sequence)) {
      earliest = entry;
    }
  }
  if (earliest == pending_.end()) {
    return std::nullopt;
  }
  Entry taken = std::move(*earliest);
  pending_.erase(earliest);
  return taken;
}

std::size_t MainQueue::drain() {
  std::size_t ran = 0;
  while (std::optional<Entry> entry = takeDue()) {
    // The entry has already left the list, so skipping it discards the task uncounted.
    if (entry->cancelled && entry->cancelled->load()) {
      continue;
    }
    entry->task();
    ++ran;
  }
  return ran;
}

// Cancelled entries still count here until a drain removes them.
std::optional<Clock::Duration> MainQueue::timeUntilNextTask() const {
  std::lock_guard lock(mutex_);
  if (pending_.empty()) {
    return std::nullopt;
  }
  const auto earliest =
      std::min_element(pending_.begin(), pending_.end(),
                       [](const Entry& left, const Entry& right) { return left.due < right.due; });
  return std::max(earliest->due - clock_->monotonicNow(), Clock::Duration::zero());
}

void MainQueue::setWakeHandler(std::function<void()> handler) {
  std::lock_guard lock(mutex_);
  wakeHandler_ = std::move(handler);
}

}  // namespace corvane
