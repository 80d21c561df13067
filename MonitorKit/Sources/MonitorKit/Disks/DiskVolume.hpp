// A mounted volume as the monitor lists it: where it is mounted, how large and how full it is,
// and what sort of volume it is. DiskCapacitySampler builds the list; the disk pane, the host
// summary and the health scan read it.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include <PlatformKit/RawRepresentable.hpp>

namespace corvane {

// Cases in this order, which is also the order of allCases. The raw values are the case names.
enum class DiskVolumeKind { system, internalVol, external, diskImage, network, other };

template <>
struct RawValues<DiskVolumeKind> {
  static constexpr std::array<std::string_view, 6> values = {"system",    "internalVol", "external",
                                                             "diskImage", "network",     "other"};
};

// The built-in Simplified Chinese label of a kind ("系统盘", "本机卷", …).
[[nodiscard]] std::string_view label(DiskVolumeKind kind);
// Where a kind sorts in the volume list, smallest first: system 0, internalVol 1, external 2,
// other 3, diskImage 4, network 5 (so other sorts before the virtual kinds).
[[nodiscard]] int sortRank(DiskVolumeKind kind);
// Disk images and network volumes, which the disk pane sets apart from real disks.
[[nodiscard]] bool isVirtual(DiskVolumeKind kind);

struct DiskVolume {
  // What the user calls the volume: its file-system label, else a fallback (see the sampler).
  std::string name;
  // The mount point.
  std::string path;
  // The kernel name of the block device ("sda1", "nvme0n1p2"); empty without one.
  std::string bsdName;
  // Capacity in bytes, at least 1 when built by the sampler.
  double total = 0;
  // Free bytes, between 0 and total when built by the sampler.
  double free = 0;
  // Removable or ejectable media.
  bool removable = false;
  DiskVolumeKind kind = DiskVolumeKind::other;
  // The disk's transport ("USB", "NVMe", "Disk Image"); empty when unknown.
  std::string protocolName;

  // bsdName + ":" + path, or path alone without a block device.
  [[nodiscard]] std::string id() const;
  // total - free, never below 0.
  [[nodiscard]] double used() const;
  // used / total; 0 when total is not positive.
  [[nodiscard]] double usage() const;
  [[nodiscard]] std::string_view kindLabel() const { return label(kind); }

  bool operator==(const DiskVolume&) const = default;
};

}  // namespace corvane
