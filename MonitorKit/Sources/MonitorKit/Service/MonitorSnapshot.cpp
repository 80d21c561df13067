/*
 * Judges whether each part of a snapshot can count as current, and keeps the short load series for
 * drawing. A part passes when its values are plausible and its sample date is within its own limit
 * at the instant the caller gives, so the same snapshot can pass now and fail later with no write
 * in between. The core check builds on the CPU and RAM checks, and the diagnostic check adds the
 * system disk. New series points all go through one function that bounds both value and length.
 */
#include <algorithm>
#include <cmath>
#include <iterator>

#include <MonitorKit/Service/MonitorSnapshot.hpp>

namespace corvane {
namespace {

// NaN fails both comparisons.
bool isFraction(double value) {
  return value >= 0 && value <= 1;
}

// -0 passes; NaN and both infinities fail.
bool isFiniteAndNotNegative(double value) {
  return std::isfinite(value) && value >= 0;
}

// Usage has no upper bound here: 250 passes, while pid 0 or a usage of -1 fails.
bool isPlausibleRow(const TopProcess& row) {
  return row.pid > 0 && isFiniteAndNotNegative(row.usage);
}

// With a total of 500, free space of 0 or 500 passes and 501 fails. The finite test on the total
// matters because infinity would pass every comparison.
bool isPlausibleVolume(const DiskVolume& volume) {
  return std::isfinite(volume.total) && volume.total > 0 && std::isfinite(volume.free) &&
         volume.free >= 0 && volume.free <= volume.total;
}

}  // namespace

MonitorSnapshot MonitorSnapshot::empty(Clock::WallTime madeAt) {
  MonitorSnapshot snapshot;
  snapshot.updatedAt = madeAt;
  return snapshot;
}

bool MonitorSnapshot::cpuIsFresh(Clock::WallTime at) const {
  return cpu && isFraction(cpu->totalUsage) &&
         isWithinLimit(cpu->sampledAt, cpu->freshnessLimit, at);
}

bool MonitorSnapshot::ramIsFresh(Clock::WallTime at) const {
  return ram && std::isfinite(ram->total) && ram->total > 0 && std::isfinite(ram->used) &&
         ram->used >= 0 && ram->used <= ram->total &&
         isWithinLimit(ram->sampledAt, ram->freshnessLimit, at);
}

// The order matters: `ramIsFresh` proves that `ram` holds a value before the pressure and swap are
// read through it.
bool MonitorSnapshot::hasFreshCoreMetrics(Clock::WallTime at) const {
  return cpuIsFresh(at) && ramIsFresh(at) && ram->pressure.value != MemoryPressure::unknown &&
         ram->swap.isAvailable;
}

bool MonitorSnapshot::systemDiskIsFresh(Clock::WallTime at) const {
  // Takes the first match only; if that volume is implausible, a later match is not tried.
  const auto system = std::find_if(disks.begin(), disks.end(), [](const DiskVolume& volume) {
    return volume.kind == DiskVolumeKind::system || volume.path == "/";
  });
  return system != disks.end() && isPlausibleVolume(*system) &&
         isWithinLimit(disksSampledAt, disksFreshnessLimit, at);
}

bool MonitorSnapshot::hasFreshDiagnosticMetrics(Clock::WallTime at) const {
  return hasFreshCoreMetrics(at) && systemDiskIsFresh(at);
}

// An empty list with a recent date is fresh, since `all_of` is true for no rows. One implausible
// row rejects the whole list.
bool MonitorSnapshot::topCPUIsFresh(Clock::WallTime at) const {
  return isWithinLimit(topCPUSampledAt, topCPUFreshnessLimit, at) &&
         std::all_of(topCPU.begin(), topCPU.end(), isPlausibleRow);
}

bool MonitorSnapshot::topRAMIsFresh(Clock::WallTime at) const {
  return isWithinLimit(topRAMSampledAt, topRAMFreshnessLimit, at) &&
         std::all_of(topRAM.begin(), topRAM.end(), isPlausibleRow);
}

bool MonitorSnapshot::gpusAreFresh(Clock::WallTime at) const {
  // A GPU without a utilization reading does not spoil the list, but an empty list is never fresh.
  return !gpus.empty() && isWithinLimit(gpusSampledAt, gpusFreshnessLimit, at) &&
         std::all_of(gpus.begin(), gpus.end(), [](const GPUInfo& gpu) {
           return !gpu.utilization || isFraction(*gpu.utilization);
         });
}

bool MonitorSnapshot::sensorsAreFresh(Clock::WallTime at) const {
  // Readings need only be finite, so -5 passes.
  return sensorsAvailable && !sensors.empty() &&
         std::all_of(sensors.begin(), sensors.end(),
                     [](const SensorReading& reading) { return std::isfinite(reading.value); }) &&
         isWithinLimit(sensorsSampledAt, sensorsFreshnessLimit, at);
}

// Rates of zero pass, so an idle interface still counts as fresh.
bool MonitorSnapshot::networkIsFresh(Clock::WallTime at) const {
  const std::optional<NetworkInterfaceUsage>& primary = networkOverview.primary;
  return primary && isFiniteAndNotNegative(primary->bytesInPerSec) &&
         isFiniteAndNotNegative(primary->bytesOutPerSec) &&
         isWithinLimit(networkSampledAt, networkOverview.freshnessLimit, at);
}

bool MonitorSnapshot::batteryIsFresh(Clock::WallTime at) const {
  return battery && (!battery->charge || isFraction(*battery->charge)) &&
         isWithinLimit(battery->sampledAt, battery->freshnessLimit, at);
}

void MonitorSnapshot::pushSeries(std::vector<double>& series, double value, std::size_t limit) {
  // NaN is replaced first because `std::clamp` would hand it back unchanged; 1.7 becomes 1 and
  // -0.2 becomes 0.
  series.push_back(std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0));
  // Without this test a short series would compute an iterator before its beginning. With a limit
  // of 60, the 61st point drops the oldest one.
  if (series.size() > limit) {
    series.erase(series.begin(), series.end() - static_cast<std::ptrdiff_t>(limit));
  }
}

void MonitorSnapshot::appendToCPUSeries(const CPULoad& load) {
  pushSeries(dashCPUSeries, load.totalUsage);
}

void MonitorSnapshot::appendToRAMSeries(const RAMUsage& usage) {
  pushSeries(dashRAMSeries, usage.usage());
}

void MonitorSnapshot::appendToGPUSeries(const std::vector<GPUInfo>& list) {
  // Only the first GPU is charted. When it has no reading no point is added, so this series can be
  // shorter than the other two.
  if (!list.empty() && list.front().utilization) {
    pushSeries(dashGPUSeries, *list.front().utilization);
  }
}

}  // namespace corvane
