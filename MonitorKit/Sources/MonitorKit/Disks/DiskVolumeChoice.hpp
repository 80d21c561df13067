// The two volume choices that the host summary, the health scan, the software assistant and the
// monitor's status line make on a list of volumes.
#pragma once

#include <optional>
#include <vector>

#include <MonitorKit/Disks/DiskVolume.hpp>

namespace corvane::DiskVolumes {

// The main volume: the first of kind system, else the first mounted at exactly "/", else the
// first that is neither a disk image nor a network volume; nothing otherwise.
[[nodiscard]] std::optional<DiskVolume> primary(const std::vector<DiskVolume>& volumes);

// Every volume that is neither a disk image nor a network volume, in list order.
[[nodiscard]] std::vector<DiskVolume> physical(const std::vector<DiskVolume>& volumes);

}  // namespace corvane::DiskVolumes
