/*
 * Picks the system volume from a list and formats numbers with printf-style patterns.
 */
#include "Views/Monitor/MonitorReadings.hpp"

#include <algorithm>
#include <cstdio>

namespace corvane::MonitorReadings {

std::optional<DiskVolume> systemVolume(const std::vector<DiskVolume>& volumes) {
  // The first match in list order wins, whether by kind or by path, and a copy is returned.
  const auto found = std::find_if(volumes.begin(), volumes.end(), [](const DiskVolume& volume) {
    return volume.kind == DiskVolumeKind::system || volume.path == "/";
  });
  return found == volumes.end() ? std::nullopt : std::optional<DiskVolume>(*found);
}

std::string plain(const char* format, double value) {
  // The C locale's full stop, whatever the process locale says.
  char text[64];
  // snprintf cuts the text at 63 characters rather than overrun the buffer.
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string percent(double value) {
  return plain("%.0f%%", value);
}

}  // namespace corvane::MonitorReadings
