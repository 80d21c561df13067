// The disk activity reading: read and write rates per physical whole disk and the processes that
// read and wrote the most since the previous reading, with how many processes could and could
// not be measured. DiskActivitySampler builds it; history frames copy its process rows and
// total.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <MonitorKit/Processes/MonitoredProcessIdentity.hpp>
#include <MonitorKit/Sampling/IORate.hpp>
#include <MonitorKit/Sampling/MonitorTime.hpp>
#include <PlatformKit/Clock.hpp>
#include <PlatformKit/PlatformError.hpp>

namespace corvane {

struct DeviceDiskActivity {
  // The disk's 64-bit device number (major and minor).
  std::uint64_t id = 0;
  // The disk's model, " · " and its kernel name ("Samsung SSD 980 · nvme0n1"); the kernel name
  // alone when the disk reports no model (virtio disks).
  std::string name;
  // Bytes per second since the previous reading; absent on the first reading of the disk, after
  // a counter reset or after a gap over 30 seconds.
  std::optional<IORate> rate;

  bool operator==(const DeviceDiskActivity&) const = default;
};

struct ProcessDiskActivity {
  MonitoredProcessIdentity identity;
  // Bytes per second the process read from and wrote to storage since the previous reading.
  IORate rate;

  bool operator==(const ProcessDiskActivity&) const = default;
};

struct DiskActivity {
  // When the process part of the reading finished.
  Clock::WallTime sampledAt = distantPast;
  // Ascending by id.
  std::vector<DeviceDiskActivity> devices;
  // At most 8, highest read + write first.
  std::vector<ProcessDiskActivity> processes;
  // Processes whose counters were read and whose identity held during the read.
  int readableProcesses = 0;
  // Processes whose identity or counters could not be read, or whose identity changed.
  int unavailableProcesses = 0;

  bool operator==(const DiskActivity&) const = default;

  // The sums of the device rates; absent without devices or when any device has no rate.
  [[nodiscard]] std::optional<IORate> total() const;
  // `at` lies 0 to 15 seconds (both included) after sampledAt.
  [[nodiscard]] bool isFresh(Clock::WallTime at) const;

  // {"sampledAt" (seconds since 2001-01-01 UTC), "devices", "processes", "readableProcesses",
  // "unavailableProcesses"}, all required when reading. Device rows omit "rate" when absent.
  [[nodiscard]] std::string jsonText() const;
  [[nodiscard]] static Result<DiskActivity> fromJSON(std::string_view text);
};

}  // namespace corvane
