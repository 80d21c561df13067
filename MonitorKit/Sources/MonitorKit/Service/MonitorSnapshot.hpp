// The one value through which the monitor speaks to the rest of the application: everything it
// knows at one moment, each part with the time it was sampled and a freshness limit, and three
// short chart series. The snapshot never ages anything by itself: readers ask the freshness
// predicates with the current time, and the predicates answer from the stored times, limits and a
// plausibility check of the values.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include <MonitorKit/Disks/DiskActivity.hpp>
#include <MonitorKit/Disks/DiskVolume.hpp>
#include <MonitorKit/Hardware/BatteryInfo.hpp>
#include <MonitorKit/Hardware/GPUInfo.hpp>
#include <MonitorKit/Hardware/HostSummary.hpp>
#include <MonitorKit/Hardware/SensorReading.hpp>
#include <MonitorKit/Memory/RAMUsage.hpp>
#include <MonitorKit/Network/NetworkOverview.hpp>
#include <MonitorKit/Processes/TopProcess.hpp>
#include <MonitorKit/Processor/CPULoad.hpp>
#include <MonitorKit/Sampling/MonitorTime.hpp>
#include <PlatformKit/Clock.hpp>

namespace corvane {

// A plain value, kept in memory only. Default member values are those of the empty snapshot but
// for `updatedAt`, which `empty` stamps.
//
// A part that was never sampled, delivered nothing or was restarted carries the distant past as
// its time, so every predicate on it is false. The snapshot-level limits (`topCPUFreshnessLimit`
// and the like) are set by the writer, each time its part is stored, to `freshnessLimit(interval)`
// of the producing sampler.
struct MonitorSnapshot {
  // How many values each chart series keeps.
  static constexpr std::size_t seriesLimit = 60;

  std::optional<CPULoad> cpu;
  std::optional<CPUAverageLoad> averageLoad;
  std::optional<RAMUsage> ram;
  std::vector<TopProcess> topCPU;
  std::vector<TopProcess> topRAM;
  Clock::WallTime topCPUSampledAt = distantPast;
  Clock::WallTime topRAMSampledAt = distantPast;
  double topCPUFreshnessLimit = 15;
  double topRAMFreshnessLimit = 15;
  std::optional<DiskActivity> diskActivity;
  std::vector<DiskVolume> disks;
  Clock::WallTime disksSampledAt = distantPast;
  double disksFreshnessLimit = 15;
  // Always the interface list of `networkOverview`.
  std::vector<NetworkInterfaceUsage> network;
  NetworkOverview networkOverview = NetworkOverview::empty();
  // The overview's own sampling time, or the distant past when none was delivered.
  Clock::WallTime networkSampledAt = distantPast;
  std::vector<GPUInfo> gpus;
  Clock::WallTime gpusSampledAt = distantPast;
  double gpusFreshnessLimit = 15;
  std::vector<SensorReading> sensors;
  Clock::WallTime sensorsSampledAt = distantPast;
  double sensorsFreshnessLimit = 15;
  std::optional<BatteryInfo> battery;
  // The sensor sampler's availability after its latest publication; kept across its restarts.
  bool sensorsAvailable = true;
  HostSummary host = HostSummary::empty();
  // Recent processor totals, memory fill fractions and first-GPU utilizations for the small
  // charts: oldest first, each value in 0...1, at most `seriesLimit` values.
  std::vector<double> dashCPUSeries;
  std::vector<double> dashRAMSeries;
  std::vector<double> dashGPUSeries;
  // When the snapshot was last published with a change.
  Clock::WallTime updatedAt = distantPast;

  // The snapshot the monitor starts with: nothing sampled, every host label "—", sensors
  // available, stamped `madeAt`.
  [[nodiscard]] static MonitorSnapshot empty(Clock::WallTime madeAt);

  // Freshness as of `at` (callers pass the current time). A stored time is fresh when the limit is
  // finite and above 0 and `at` lies 0 to limit seconds after it, both ends included; values must
  // also be plausible, as each predicate says.

  // cpu present, 0 <= totalUsage <= 1, fresh by its own time and limit.
  [[nodiscard]] bool cpuIsFresh(Clock::WallTime at) const;
  // ram present, total finite and above 0, 0 <= used <= total, fresh by its own time and limit.
  [[nodiscard]] bool ramIsFresh(Clock::WallTime at) const;
  // Processor and memory fresh, the pressure level known and swap figures available.
  [[nodiscard]] bool hasFreshCoreMetrics(Clock::WallTime at) const;
  // The first volume of kind system or mounted at "/" (it alone is judged) has a finite total
  // above 0 and 0 <= free <= total, and the volume list is fresh.
  [[nodiscard]] bool systemDiskIsFresh(Clock::WallTime at) const;
  // hasFreshCoreMetrics and then systemDiskIsFresh.
  [[nodiscard]] bool hasFreshDiagnosticMetrics(Clock::WallTime at) const;
  // The list's time is fresh and every row has a pid above 0 and a finite usage not below 0; an
  // empty list passes.
  [[nodiscard]] bool topCPUIsFresh(Clock::WallTime at) const;
  [[nodiscard]] bool topRAMIsFresh(Clock::WallTime at) const;
  // At least one GPU, the list fresh, and every utilization present lies in 0...1.
  [[nodiscard]] bool gpusAreFresh(Clock::WallTime at) const;
  // Sensors available, at least one reading, every value finite, the list fresh.
  [[nodiscard]] bool sensorsAreFresh(Clock::WallTime at) const;
  // A primary interface with finite rates not below 0; age from networkSampledAt, limit from the
  // overview.
  [[nodiscard]] bool networkIsFresh(Clock::WallTime at) const;
  // battery present, its charge (when given) in 0...1, fresh by its own time and limit; whether a
  // battery is present in the machine is not consulted.
  [[nodiscard]] bool batteryIsFresh(Clock::WallTime at) const;

  // The chart series rule: `value` clamped to 0...1 (NaN gives 0) is appended, and the oldest
  // values are dropped until at most `limit` remain.
  static void pushSeries(std::vector<double>& series, double value,
                         std::size_t limit = seriesLimit);
  // Appends a processor reading's totalUsage to dashCPUSeries.
  void appendToCPUSeries(const CPULoad& load);
  // Appends a memory reading's fill fraction, (total - free) / total or 0 when total is not
  // positive, to dashRAMSeries.
  void appendToRAMSeries(const RAMUsage& usage);
  // Appends the first GPU's utilization to dashGPUSeries when there is one; else nothing.
  void appendToGPUSeries(const std::vector<GPUInfo>& list);

  // Every field, in declaration order. Dates compare exactly and numbers numerically, so a NaN
  // anywhere makes a snapshot unequal to its own copy, and snapshots differing only in updatedAt
  // are unequal.
  bool operator==(const MonitorSnapshot&) const = default;
};

}  // namespace corvane
