// The machine's physical whole disks and their cumulative traffic, from /proc/diskstats and
// /sys/block: a disk is listed when the kernel shows it as a whole block device that is not
// virtual (loop, zram, device-mapper, md, nbd and the like live under /sys/devices/virtual) and
// that holds a medium (an empty card reader or optical drive has size 0).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <MonitorKit/Sampling/SystemRoots.hpp>

namespace corvane {

// One line of /proc/diskstats; sectors are always 512 bytes there.
struct DiskStatsLine {
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::string name;
  std::uint64_t sectorsRead = 0;
  std::uint64_t sectorsWritten = 0;

  bool operator==(const DiskStatsLine&) const = default;
};

struct PhysicalDisk {
  // The 64-bit device number of major and minor.
  std::uint64_t id = 0;
  // The model, " · " and the kernel name; the kernel name alone without a model.
  std::string name;
  std::uint64_t bytesRead = 0;
  std::uint64_t bytesWritten = 0;

  bool operator==(const PhysicalDisk&) const = default;
};

// Malformed lines are left out.
[[nodiscard]] std::vector<DiskStatsLine> parseDiskStats(std::string_view text);

// The physical whole disks in /proc/diskstats order; nothing when diskstats cannot be read.
[[nodiscard]] std::optional<std::vector<PhysicalDisk>> readPhysicalDisks(const SystemRoots& roots);

}  // namespace corvane
