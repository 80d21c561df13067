// The mounted volumes a user cares about, with the facts the volume sampler classifies them by:
// capacity from statvfs, the name from the file-system label, and a description of the disk
// below each one from sysfs. Mount points come from /proc/self/mountinfo; "/" is always
// considered, and besides it only the folders where removable and extra volumes are mounted
// for the user (see VolumeMountAreas).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <MonitorKit/Sampling/SystemRoots.hpp>
#include <PlatformKit/OperatingSystemRelease.hpp>
#include <PlatformKit/PlatformContext.hpp>

namespace corvane {

// Where the user's volumes are mounted: "/media/USER/…", "/run/media/USER/…" and "/mnt/…" (the
// desktop's and the administrator's places for extra volumes), plus the volume that holds the
// home folder when it is not "/".
struct VolumeMountAreas {
  std::string userName;
  std::optional<std::string> homeMountPoint;

  // `path` lies strictly below /media/USER, /run/media/USER or /mnt.
  [[nodiscard]] bool isUserMountArea(std::string_view path) const;
  // "/", a user mount area, or the home folder's own volume.
  [[nodiscard]] bool accepts(std::string_view path) const;

  bool operator==(const VolumeMountAreas&) const = default;
};

// Figures and flags of one mounted volume; absent where the system gives nothing.
struct VolumeResourceValues {
  std::optional<std::string> volumeName;
  std::optional<double> totalCapacity;
  // Free bytes an unprivileged user may fill (f_bavail).
  std::optional<double> availableCapacityForImportantUsage;
  // Free bytes including the blocks reserved for root (f_bfree).
  std::optional<double> availableCapacity;
  std::optional<bool> isRemovable;
  std::optional<bool> isEjectable;
  std::optional<bool> isLocal;
  std::optional<bool> isRootFileSystem;

  bool operator==(const VolumeResourceValues&) const = default;
};

// What is known about the device under a volume.
struct DiskDescription {
  // The kernel name of the block device ("sdb1", "dm-0").
  std::string bsdName;
  // The transport, when known.
  std::optional<std::string> protocolName;
  std::optional<std::string> model;
  std::optional<bool> isInternal;
  bool isMediaRemovable = false;
  bool isNetworkVolume = false;
  bool isMediaEjectable = false;

  bool operator==(const DiskDescription&) const = default;
};

struct MountedVolume {
  std::string path;
  // Absent when the volume's figures could not be read.
  std::optional<VolumeResourceValues> values;
  // Absent when nothing describes the device (memory and other device-less file systems).
  std::optional<DiskDescription> description;

  bool operator==(const MountedVolume&) const = default;
};

struct MountedVolumeListing {
  VolumeMountAreas areas;
  // The visible mounts the areas accept, in the kernel's order, one per mount point.
  std::vector<MountedVolume> volumes;
  // The installed system, which names an unlabelled root file system.
  OperatingSystemRelease system;
};

// Capacity figures of one file system, in bytes.
struct FileSystemCapacity {
  double total = 0;
  // f_bavail and f_bfree blocks as bytes.
  double available = 0;
  double free = 0;
};

// Where the listing reads from. Tests point every field at fixtures; only machine() names the
// real ones.
struct VolumeSources {
  static constexpr std::string_view machineLabelFolder = "/dev/disk/by-label";

  // proc/self/mountinfo, sys/dev/block and sys/class/block for the devices, etc/os-release.
  SystemRoots roots;
  // The udev links from file-system labels to device nodes.
  std::string labelFolder;
  std::string homeDirectory;
  std::string userName;
  // statvfs of a mount point; nothing when it fails.
  std::function<std::optional<FileSystemCapacity>(const std::string& mountPoint)> capacity;

  // This machine: the real roots and label folder, the home of `context`, the process's user name,
  // statvfs.
  [[nodiscard]] static VolumeSources machine(const PlatformContext& context);
};

// statvfs of `path`, blocks scaled by the fragment size.
[[nodiscard]] std::optional<FileSystemCapacity> fileSystemCapacity(const std::string& path);

// File-system types of network shares ("nfs4", "cifs", "fuse.sshfs", …).
[[nodiscard]] bool isNetworkFileSystem(std::string_view fileSystemType);

// The accepted volumes of the mount table; nothing when the mount table cannot be read. Memory
// and kernel file systems without a block device are left out, except at "/". Capacities are
// asked only of accepted mounts.
[[nodiscard]] std::optional<MountedVolumeListing> listMountedVolumes(const VolumeSources& sources);

}  // namespace corvane
