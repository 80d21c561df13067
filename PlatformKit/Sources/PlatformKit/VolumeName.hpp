// The name a volume is shown under, the same on every screen: the label of its file system, and
// for an unlabelled root file system the name of the operating system installed on it. Engines
// that list volumes and pages that title them all ask here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <PlatformKit/OperatingSystemRelease.hpp>

namespace corvane::VolumeName {

// What is known about one volume for its name.
struct Facts {
  // The file system's label, as read.
  std::optional<std::string> label;
  std::string mountPoint;
  bool isRootFileSystem = false;
  // The kernel name of its block device ("vda", "nvme0n1p2"); empty when it has none.
  std::string deviceName;
};

// The root file system's name when it has no label: the operating system's short name, else its
// device's kernel name, else "Linux".
[[nodiscard]] std::string unlabelledRoot(const OperatingSystemRelease& system,
                                         std::string_view deviceName = {});

// The label without blanks and line ends around it, when anything remains; else
// `unlabelledRoot` for the root file system; else the last component of the mount point.
[[nodiscard]] std::string of(const Facts& volume, const OperatingSystemRelease& system);

}  // namespace corvane::VolumeName
