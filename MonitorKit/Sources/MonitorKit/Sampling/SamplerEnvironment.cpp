/*
 * Builds one clock and one timer queue with its own thread on the first call, then hands each
 * caller a copy that shares both.
 */
#include <string>

#include <MonitorKit/Sampling/SamplerEnvironment.hpp>

namespace corvane {

SamplerEnvironment SamplerEnvironment::machine() {
  static const SamplerEnvironment environment = [] {
    auto clock = std::make_shared<SystemClock>();
    auto timers =
        std::make_shared<TimerQueue>(clock, TimerQueue::Drive::ownThread, std::string(timerLabel));
    return SamplerEnvironment{std::move(clock), std::move(timers)};
  }();
  return environment;
}

}  // namespace corvane
