/*
 * Runs repeating timers on a monotonic clock, either from a worker thread or whenever the owner
 * calls fireDue. A timer is added suspended; resuming it wakes the worker, which sleeps until the
 * next wake-up and then fires what is due. Queue and worker share one state behind a mutex that is
 * released while a callback runs, so callbacks may add, suspend or remove timers. Destruction
 * marks the state as stopping and wakes the worker before its thread is joined.
 */
#include <algorithm>
#include <pthread.h>
#include <vector>

#include <PlatformKit/LeftoverReaper.hpp>
#include <PlatformKit/TimerQueue.hpp>

namespace corvane {
namespace {

// Keeps every period above zero, since fireDue divides by it.
constexpr Clock::Duration minimumPeriod = std::chrono::milliseconds(1);

}  // namespace

TimerQueue::TimerQueue(std::shared_ptr<const Clock> clock, Drive drive, std::string label,
                       Clock::Duration leeway)
    : state_(std::make_shared<State>()) {
  state_->clock = std::move(clock);
  state_->leeway = std::max(leeway, Clock::Duration::zero());
  if (drive == Drive::ownThread) {
    // Started last, when clock and leeway are set. The worker holds its own reference to the state
    // and not to the queue, so the state lives until runWorker returns. Linux limits a thread name
    // to 15 bytes and a null, hence the shortened label.
    worker_ = std::jthread([state = state_] { runWorker(state); });
    ::pthread_setname_np(worker_.native_handle(), label.substr(0, 15).c_str());
  }
}

TimerQueue::~TimerQueue() {
  {
    // `stopping` is set under the lock, so the worker either sees it before it waits or is woken
    // by the notification.
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
    state_->timers.clear();
  }
  state_->changed.notify_all();
  if (!worker_.joinable()) {
    return;
  }
  // Released from one of its own callbacks: the worker sees `stopping` when that callback returns,
  // and the reaper joins it then.
  if (worker_.get_id() == std::this_thread::get_id()) {
    LeftoverReaper::shared().destroy(std::make_shared<std::jthread>(std::move(worker_)));
  } else {
    // Waits for a callback that is still running on the worker.
    worker_.join();
  }
}

TimerQueue::TimerId TimerQueue::add(Clock::Duration period, Callback callback) {
  std::lock_guard lock(state_->mutex);
  const Clock::Duration step = std::max(period, minimumPeriod);
  const TimerId id = state_->nextId++;
  // The first deadline counts from here, not from resume: a 10 ms timer resumed 35 ms after it was
  // added is due at once, and next at 40 ms.
  state_->timers.emplace(id, Timer{step, state_->clock->monotonicNow() + step, false,
                                   std::make_shared<const Callback>(std::move(callback))});
  return id;
}

void TimerQueue::resume(TimerId timer) {
  {
    std::lock_guard lock(state_->mutex);
    const auto found = state_->timers.find(timer);
    if (found == state_->timers.end() || found->second.running) {
      return;
    }
    found->second.running = true;
  }
  // The worker's current wait took no account of this timer while it was suspended, so it has to
  // work out its wake-up again.
  state_->changed.notify_all();
}

// The worker needs no notification: at worst it wakes, finds nothing due and waits again. A
// callback that fireDue has already picked still runs.
void TimerQueue::suspend(TimerId timer) {
  std::lock_guard lock(state_->mutex);
  if (const auto found = state_->timers.find(timer); found != state_->timers.end()) {
    found->second.running = false;
  }
}

void TimerQueue::remove(TimerId timer) {
  std::lock_guard lock(state_->mutex);
  state_->timers.erase(timer);
}

bool TimerQueue::isRunning(TimerId timer) const {
  std::lock_guard lock(state_->mutex);
  const auto found = state_->timers.find(timer);
  return found != state_->timers.end() && found->second.running;
}

std::size_t TimerQueue::count() const {
  std::lock_guard lock(state_->mutex);
  return state_->timers.size();
}

std::size_t TimerQueue::fireDue() {
  return state_->fireDue();
}

std::optional<Clock::Duration> TimerQueue::timeUntilNextFire() const {
  std::lock_guard lock(state_->mutex);
  std::optional<Clock::Instant> earliest;
  for (const auto& [id, timer] : state_->timers) {
    if (timer.running && (!earliest || timer.due < *earliest)) {
      earliest = timer.due;
    }
  }
  if (!earliest) {
    return std::nullopt;
  }
  // An overdue timer gives zero, not a negative wait. Leeway is not added here, unlike in
  // nextWake.
  return std::max(*earliest - state_->clock->monotonicNow(), Clock::Duration::zero());
}

std::size_t TimerQueue::State::fireDue() {
  std::size_t fired = 0;
  // Each timer fires at most once per call, so a callback slower than its period cannot trap
  // the caller here.
  std::vector<TimerId> done;
  // Every round locks and searches afresh, because the callback before it may have changed the
  // map. Timers already fired are therefore remembered by id, not by iterator.
  for (;;) {
    std::shared_ptr<const Callback> callback;
    {
      std::lock_guard lock(mutex);
      const Clock::Instant now = clock->monotonicNow();
      auto chosen = timers.end();
      for (auto entry = timers.begin(); entry != timers.end(); ++entry) {
        const Timer& timer = entry->second;
        if (!timer.running || timer.due > now ||
            std::find(done.begin(), done.end(), entry->first) != done.end()) {
          continue;
        }
        if (chosen == timers.end() || timer.due < chosen->second.due) {
          chosen = entry;
        }
      }
      // Tested each round, so a callback that destroys the queue ends the loop once it returns.
      if (stopping || chosen == timers.end()) {
        return fired;
      }
      // The deadline moves by whole periods to the first one after `now`: with period 10, due 100
      // and now 135, 35 / 10 + 1 is 4 periods, giving 140.
      Timer& timer = chosen->second;
      // Deadlines missed while suspended or starved collapse into this one firing.
      timer.due += timer.period * ((now - timer.due) / timer.period + 1);
      // This reference keeps the callback alive while it runs unlocked, even if it removes its own
      // timer.
      callback = timer.callback;
      done.push_back(chosen->first);
    }
    (*callback)();
    ++fired;
  }
}

// The caller must hold the mutex, as runWorker does.
std::optional<Clock::Instant> TimerQueue::State::nextWake() const {
  std::vector<Clock::Instant> deadlines;
  for (const auto& [id, timer] : timers) {
    if (timer.running) {
      deadlines.push_back(timer.due);
    }
  }
  if (deadlines.empty()) {
    return std::nullopt;
  }
  std::sort(deadlines.begin(), deadlines.end());
  // Wait for the last deadline within the leeway of the first, so they share one wake-up.
  Clock::Instant wake = deadlines.front();
  // With deadlines 100, 103 and 120 and a leeway of 5, the wake-up is 103: the first timer fires 3
  // late and none fires early.
  for (const Clock::Instant deadline : deadlines) {
    if (deadline > deadlines.front() + leeway) {
      break;
    }
    wake = deadline;
  }
  return wake;
}

void TimerQueue::runWorker(const std::shared_ptr<State>& state) {
  for (;;) {
    {
      std::unique_lock lock(state->mutex);
      if (state->stopping) {
        return;
      }
      if (const std::optional<Clock::Instant> wake = state->nextWake()) {
        const Clock::Duration wait = *wake - state->clock->monotonicNow();
        if (wait > Clock::Duration::zero()) {
          state->changed.wait_for(lock, wait);
          continue;  // woken early by a change, or on time: look again
        }
      } else {
        state->changed.wait(lock);
        continue;
      }
    }
    // Called after the lock's scope has ended, because fireDue takes the same mutex itself.
    state->fireDue();
  }
}

}  // namespace corvane
