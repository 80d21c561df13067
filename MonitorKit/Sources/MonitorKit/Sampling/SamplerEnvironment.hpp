// What every sampler needs from its surroundings besides its own source: the clock that stamps
// its readings and measures counter rates, and the timer queue its repeaters run on. Tests pass a
// ManualClock and a hand-driven TimerQueue, so sampling runs on virtual time.
#pragma once

#include <memory>
#include <string_view>

#include <PlatformKit/Clock.hpp>
#include <PlatformKit/TimerQueue.hpp>

namespace corvane {

struct SamplerEnvironment {
  // Name of the thread that fires every sampler's timer on a real machine.
  static constexpr std::string_view timerLabel = "com.corvane.MonitorKit.Repeater";
  // Queue label of most samplers (each still gets a queue of its own).
  static constexpr std::string_view samplerQueueLabel = "com.corvane.MonitorKit.Sampler";

  std::shared_ptr<const Clock> clock;
  std::shared_ptr<TimerQueue> timers;

  // The system clock and the monitor's one timer thread, both created on first use and shared by
  // every sampler of the process.
  [[nodiscard]] static SamplerEnvironment machine();
};

}  // namespace corvane
