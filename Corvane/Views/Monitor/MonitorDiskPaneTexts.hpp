// What the disk tab shows: one card per mounted volume, in the sampler's order and whatever the
// list's age, and the disk activity card, which shows rates only while the activity reading is 0
// to 15 seconds old.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <MonitorKit/Disks/DiskActivity.hpp>
#include <MonitorKit/Disks/DiskVolume.hpp>
#include <PlatformKit/Clock.hpp>

#include "Views/Monitor/MonitorPaneTexts.hpp"

namespace corvane::MonitorDiskPaneTexts {

using MonitorPaneTexts::Row;

struct VolumeCard {
  std::string id;
  std::string name;
  // The mount point, which the card's menu reveals and copies.
  std::string path;
  // Disk images and network volumes.
  bool isVirtual = false;
  std::string symbol;
  MonitorTint iconTint = MonitorTint::Accent;
  std::string kind;
  bool removable = false;
  // "%.0f%%" of the used fraction.
  std::string percent;
  // Used bytes ÷ total; 0 when total is not above 0 or the figures are not numbers.
  double fraction = 0;
  MonitorTint barTint = MonitorTint::Chart1;
  // Type, path, used / total, free and, with a device name, the device.
  std::vector<Row> rows;
  bool operator==(const VolumeCard&) const = default;
};

[[nodiscard]] VolumeCard volumeCard(const DiskVolume& volume);
// The kind's title, the transport when known and, for "/", the boot text, joined by " · ".
[[nodiscard]] std::string typeLine(const DiskVolume& volume);

struct ActivityProcess {
  std::string id;
  std::string name;
  std::string pid;
  // "↓ 1.0 KB/s   ↑ 2.0 KB/s".
  std::string rate;
  bool operator==(const ActivityProcess&) const = default;
};

struct ActivityCard {
  bool fresh = false;
  // Totals over the machine's disks, "—" when a disk has no rate.
  std::string read;
  std::string write;
  std::vector<ActivityProcess> processes;
  // How many processes could and could not be measured.
  std::string coverage;
};

// Fresh when the reading exists and `now` lies 0 to 15 seconds after it was taken; otherwise only
// `fresh` is set.
[[nodiscard]] ActivityCard activityCard(const std::optional<DiskActivity>& activity,
                                        Clock::WallTime now);

}  // namespace corvane::MonitorDiskPaneTexts
