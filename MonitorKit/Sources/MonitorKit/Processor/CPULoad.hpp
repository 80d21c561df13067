// The processor readings: the share of processor time per state over the last interval, for the
// machine and per processor, and the system's load averages.
#pragma once

#include <optional>
#include <vector>

#include <MonitorKit/Sampling/MonitorTime.hpp>
#include <PlatformKit/Clock.hpp>

namespace corvane {

// One processor load reading. Fractions run from 0 to 1.
struct CPULoad {
  // When the reading was taken; the distant past for a reading that was never taken.
  Clock::WallTime sampledAt = distantPast;
  // Seconds a reader may treat the reading as current.
  double freshnessLimit = 15;
  // userLoad + systemLoad.
  double totalUsage = 0;
  // Busy share of each processor, threads of one core next to each other (or one entry per
  // core when the sampler averages them).
  std::vector<double> usagePerCore;
  // Core-group shares; no sampler fills them.
  std::optional<double> usageECores;
  std::optional<double> usagePCores;
  std::optional<double> usageSCores;
  double systemLoad = 0;
  // User and nice time together.
  double userLoad = 0;
  double idleLoad = 0;

  bool operator==(const CPULoad&) const = default;
};

// The run-queue load averaged over 1, 5 and 15 minutes, as the kernel reports it (not a fraction).
struct CPUAverageLoad {
  double load1 = 0;
  double load5 = 0;
  double load15 = 0;

  bool operator==(const CPUAverageLoad&) const = default;
};

}  // namespace corvane
