// The battery reading: whether the machine has an internal battery, its charge, whether it is
// charging or on external power, and the estimated minutes to empty or to full.
#pragma once

#include <cstdint>
#include <optional>

#include <MonitorKit/Sampling/MonitorTime.hpp>
#include <PlatformKit/Clock.hpp>

namespace corvane {

struct BatteryInfo {
  // The machine has one present internal battery (two or more count as one, see the reader).
  bool isPresent = false;
  // Charge fraction 0.0 to 1.0.
  std::optional<double> charge;
  std::optional<bool> isCharging;
  // True on external power, false on battery power.
  std::optional<bool> isOnACPower;
  std::optional<std::int64_t> timeToEmptyMinutes;
  std::optional<std::int64_t> timeToFullMinutes;
  Clock::WallTime sampledAt = distantPast;
  // Seconds a reader may treat the reading as current.
  double freshnessLimit = 15;

  bool operator==(const BatteryInfo&) const = default;
};

}  // namespace corvane
