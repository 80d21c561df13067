// Small readings that the monitor's status line and its dashboard share: the system volume of a
// snapshot and the plain percentage text.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <MonitorKit/Disks/DiskVolume.hpp>

namespace corvane::MonitorReadings {

// The first volume of kind system or mounted at "/".
[[nodiscard]] std::optional<DiskVolume> systemVolume(const std::vector<DiskVolume>& volumes);

// "%.0f%%" without a locale: 87.4 gives "87%".
[[nodiscard]] std::string percent(double value);

// `format` (one printf double directive) filled without a locale.
[[nodiscard]] std::string plain(const char* format, double value);

}  // namespace corvane::MonitorReadings
