// One incident rule of the monitor history: a condition trips the rule after it has held for
// 20 seconds and recovers it after it has not held for 20 seconds. An unknown input restarts
// both counts without changing whether the rule is active.
#pragma once

#include <chrono>
#include <optional>

#include <PlatformKit/Clock.hpp>

namespace corvane {

struct SustainedCondition {
  // How long the condition must hold, or not hold, before the rule trips or recovers.
  static constexpr std::chrono::seconds hold{20};

  // When the condition started to hold while the rule was inactive.
  std::optional<Clock::WallTime> since;
  // When the condition stopped holding while the rule was active.
  std::optional<Clock::WallTime> recoverySince;
  bool active = false;

  // Feeds whether the condition holds at `time` (nothing: unknown). Returns true when the rule
  // has just tripped, false when it has just recovered, nothing otherwise.
  std::optional<bool> consume(std::optional<bool> holds, Clock::WallTime time);

  // Back to a new rule: both times cleared, inactive.
  void reset() { *this = SustainedCondition{}; }

  bool operator==(const SustainedCondition&) const = default;
};

}  // namespace corvane
