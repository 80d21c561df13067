/*
 * Ties one TimerQueue entry to an object's lifetime: construction adds it, start and pause resume
 * and suspend it, and destruction removes it.
 */
#include <chrono>

#include <MonitorKit/Sampling/Repeater.hpp>

namespace corvane {

// Members initialise in declaration order, so timers_ and the clamped seconds_ are ready when add
// uses them.
Repeater::Repeater(int seconds, std::function<void()> callback, std::shared_ptr<TimerQueue> timers)
    : timers_(std::move(timers)),
      seconds_(seconds < 2 ? 1 : seconds),
      timer_(timers_->add(std::chrono::seconds(seconds_), std::move(callback))) {}

Repeater::~Repeater() {
  timers_->remove(timer_);
}

void Repeater::start() {
  timers_->resume(timer_);
}

void Repeater::pause() {
  timers_->suspend(timer_);
}

Repeater::State Repeater::state() const {
  return timers_->isRunning(timer_) ? State::running : State::paused;
}

}  // namespace corvane
