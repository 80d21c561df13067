// A pausable repeating timer with a period in whole seconds, on a TimerQueue. It is created
// paused; its first tick comes one period after its creation and later ticks follow on that grid
// (a tick missed while paused fires once on resuming). Samplers create their repeaters with a
// callback that holds the sampler weakly, so a tick in flight never keeps a sampler alive.
#pragma once

#include <functional>
#include <memory>

#include <PlatformKit/TimerQueue.hpp>

namespace corvane {

class Repeater {
 public:
  enum class State { paused, running };

  // `seconds` below 2 means 1. `callback` runs on the queue's thread (or in its fireDue()).
  Repeater(int seconds, std::function<void()> callback, std::shared_ptr<TimerQueue> timers);
  Repeater(const Repeater&) = delete;
  Repeater& operator=(const Repeater&) = delete;
  // Cancels the timer; a tick already taken for firing may still run its callback once.
  ~Repeater();

  // Both are harmless when repeated.
  void start();
  void pause();

  [[nodiscard]] State state() const;
  [[nodiscard]] int seconds() const { return seconds_; }

 private:
  std::shared_ptr<TimerQueue> timers_;
  int seconds_;
  TimerQueue::TimerId timer_;
};

}  // namespace corvane
