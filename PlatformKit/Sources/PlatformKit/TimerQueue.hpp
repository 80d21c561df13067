// Repeating timers on one clock. Each timer has a period and fires on a fixed grid (creation time
// plus whole periods); a timer that was suspended or starved past several deadlines fires once
// and rejoins its grid. A queue either runs its own thread, which sleeps until the next deadline
// on the system clock, or is driven by hand: tests advance a ManualClock and call fireDue().
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <PlatformKit/Clock.hpp>

namespace corvane {

class TimerQueue {
 public:
  using Callback = std::function<void()>;
  using TimerId = std::uint64_t;

  enum class Drive {
    // A worker thread fires the timers; the clock's monotonic time must pass in real time.
    ownThread,
    // Nothing fires until somebody calls fireDue().
    manual,
  };

  // `label` names the worker thread. A thread woken for one deadline also serves timers due
  // within `leeway` after it, so timers close together share one wake-up; no timer ever fires
  // before its deadline.
  TimerQueue(std::shared_ptr<const Clock> clock, Drive drive, std::string label = "corvane.timers",
             Clock::Duration leeway = std::chrono::milliseconds(200));
  TimerQueue(const TimerQueue&) = delete;
  TimerQueue& operator=(const TimerQueue&) = delete;
  // Forgets every timer and stops the worker thread: no callback runs after the destructor
  // returns, except the one that released the queue when that happened inside a callback.
  ~TimerQueue();

  // Adds a suspended timer whose first deadline is `period` from now (a period below one
  // millisecond counts as one millisecond). Any thread.
  [[nodiscard]] TimerId add(Clock::Duration period, Callback callback);
  // Lets the timer fire; a deadline that passed while it was suspended fires at once. Harmless
  // when running or unknown.
  void resume(TimerId timer);
  // Keeps the timer and its grid but lets nothing fire. Harmless when suspended or unknown.
  void suspend(TimerId timer);
  // Forgets the timer. A callback already taken for firing may still finish (or start once), so
  // callbacks hold what they touch weakly.
  void remove(TimerId timer);

  [[nodiscard]] bool isRunning(TimerId timer) const;
  // Number of timers added and not removed.
  [[nodiscard]] std::size_t count() const;

  // Fires every running timer whose deadline has come, earliest first, on the calling thread
  // (no lock is held while a callback runs); returns how many fired.
  std::size_t fireDue();

  // Time until the earliest running timer is due (zero when overdue); nothing when none runs.
  [[nodiscard]] std::optional<Clock::Duration> timeUntilNextFire() const;

  [[nodiscard]] const std::shared_ptr<const Clock>& clock() const { return state_->clock; }

 private:
  struct Timer {
    Clock::Duration period;
    Clock::Instant due;
    bool running = false;
    std::shared_ptr<const Callback> callback;
  };
  // Shared with the worker thread, so a queue released from inside one of its own callbacks
  // can let the worker finish on its own.
  struct State {
    std::shared_ptr<const Clock> clock;
    Clock::Duration leeway;
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::map<TimerId, Timer> timers;
    TimerId nextId = 1;
    bool stopping = false;

    [[nodiscard]] std::optional<Clock::Instant> nextWake() const;  // mutex held
    std::size_t fireDue();
  };

  static void runWorker(const std::shared_ptr<State>& state);

  std::shared_ptr<State> state_;
  std::jthread worker_;
};

}  // namespace corvane
