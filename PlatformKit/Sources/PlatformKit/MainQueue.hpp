// The queue of work for the main thread, where all interface state lives. Engines post results
// here from their own threads. The application drains it from its event loop; tests drain it by
// hand and move virtual time forward with a ManualClock.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <PlatformKit/Clock.hpp>

namespace corvane {

class MainQueue {
 public:
  using Task = std::function<void()>;

  // Cancels a delayed task that has not run yet; harmless after it ran.
  class Scheduled {
   public:
    Scheduled() = default;
    void cancel() const;
    [[nodiscard]] bool isCancelled() const;

   private:
    friend class MainQueue;
    explicit Scheduled(std::shared_ptr<std::atomic<bool>> cancelled)
        : cancelled_(std::move(cancelled)) {}
    std::shared_ptr<std::atomic<bool>> cancelled_;
  };

  // Delays are measured on `clock`'s monotonic time.
  explicit MainQueue(std::shared_ptr<const Clock> clock);
  MainQueue(const MainQueue&) = delete;
  MainQueue& operator=(const MainQueue&) = delete;

  // The application's queue, on the system clock.
  [[nodiscard]] static MainQueue& shared();

  // Runs `task` at the next drain, after the tasks posted before it. Any thread.
  void post(Task task);
  // Runs `task` at the first drain at least `delay` after now. Any thread.
  Scheduled postAfter(Clock::Duration delay, Task task);

  // Runs every task that is due, in due-time then posting order, including tasks that become due
  // while it runs; returns how many ran. Call from the main thread only.
  std::size_t drain();

  // Time until the earliest pending task is due (zero when one is due now); nothing when idle.
  [[nodiscard]] std::optional<Clock::Duration> timeUntilNextTask() const;

  // Called, on the posting thread, whenever a task is posted, so the host's event loop can
  // schedule a drain. Set it once before other threads post.
  void setWakeHandler(std::function<void()> handler);

 private:
  struct Entry {
    Clock::Instant due;
    std::uint64_t sequence;
    Task task;
    std::shared_ptr<std::atomic<bool>> cancelled;
  };

  void enqueue(Clock::Duration delay, Task task, std::shared_ptr<std::atomic<bool>> cancelled);
  std::optional<Entry> takeDue();

  std::shared_ptr<const Clock> clock_;
  mutable std::mutex mutex_;
  std::vector<Entry> pending_;
  std::uint64_t nextSequence_ = 0;
  std::function<void()> wakeHandler_;
};

}  // namespace corvane
