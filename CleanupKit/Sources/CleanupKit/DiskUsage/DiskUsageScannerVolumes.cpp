// Volume capacities from statvfs and the kernel's mount table, and the names of the volumes.

#include <algorithm>

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <CleanupKit/DiskUsage/DiskUsageScanner.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/Text.hpp>
#include <PlatformKit/VolumeName.hpp>

namespace corvane::DiskUsageScanner {
namespace {

// The trailing slash limits the match to mounts below this folder: "/System/Volumes/Data" is left
// out of the volume list, "/System/Volumes" itself would not be.
constexpr std::string_view hiddenSystemVolumes = "/System/Volumes/";

// Clamps before the cast, so a value above INT64_MAX becomes INT64_MAX and not a negative
// capacity, which volumeOverview would reject.
std::int64_t toInt64(unsigned long long value) {
  constexpr auto limit = static_cast<unsigned long long>(INT64_MAX);
  return static_cast<std::int64_t>(std::min(value, limit));
}

// The path itself when it exists (links followed), else its nearest existing ancestor.
std::string nearestExistingPath(std::string_view path) {
  std::string probe = Path::standardize(path);
  // With only "/data" present, "/data/new/file" is tried first, then "/data/new", then "/data",
  // which is returned. A path not created yet thus still gets the figures of the volume that would
  // hold it.
  while (probe != "/" && !FileSystem::exists(probe)) {
    const std::string parent = Path::deletingLastComponent(probe);
    // A path that is its own parent can't get shorter; without this check the loop would never
    // end.
    if (parent == probe) {
      break;
    }
    probe = parent;
  }
  return probe;
}

}  // namespace

std::optional<DiskVolumeSpaceOverview> volumeOverview(const DiskVolumeResourceValues& values,
                                                      const OperatingSystemRelease& system) {
  if (!values.totalCapacity || *values.totalCapacity < 1) {
    return std::nullopt;
  }
  const auto total = static_cast<std::uint64_t>(*values.totalCapacity);
  // A missing, zero or negative figure counts as 0, so the unsigned arithmetic below never sees a
  // converted negative number.
  const auto positive = [](const std::optional<std::int64_t>& value) -> std::uint64_t {
    return value && *value >= 1 ? static_cast<std::uint64_t>(*value) : 0;
  };
  const std::uint64_t available = positive(values.availableCapacity);
  const std::uint64_t important = positive(values.availableCapacityForImportantUsage);
  // Taking the larger figure and capping it at the total keeps both subtractions below from
  // wrapping. With total 1000, available 200 and important 300, effective is 300, so purgeable is
  // 100, used is 700, and the three parts add up to 1000.
  const std::uint64_t effective = std::min(std::max(available, important), total);

  DiskVolumeSpaceOverview overview;
  overview.totalBytes = total;
  overview.availableBytes = std::min(available, total);
  overview.purgeableBytes = effective - overview.availableBytes;
  overview.usedBytes = total - effective;
  overview.mountPath = values.mountPath.value_or("/");
  // Without a mount path the default "/" also makes this the root volume, unless the values say
  // otherwise.
  overview.isRootFileSystem = values.isRootFileSystem.value_or(overview.mountPath == "/");
  overview.volumeName = VolumeName::of({.label = values.volumeName,
                                        .mountPoint = overview.mountPath,
                                        .isRootFileSystem = overview.isRootFileSystem,
                                        .deviceName = values.deviceName.value_or("")},
                                       system);
  return overview;
}

std::optional<DiskVolumeSpaceOverview> volumeOverview(std::string_view path,
                                                      const DiskVolumeSources& sources) {
  // statvfs fails on a path that doesn't exist, so an existing ancestor is asked instead.
  const std::string probe = nearestExistingPath(path);
  struct statvfs capacity {};
  if (::statvfs(probe.c_str(), &capacity) != 0) {
    return std::nullopt;
  }
  DiskVolumeResourceValues values;
  // Both block counts are in units of f_frsize. f_bavail leaves out blocks reserved for privileged
  // users, so those end up in the used bytes.
  values.totalCapacity =
      toInt64(static_cast<unsigned long long>(capacity.f_blocks) * capacity.f_frsize);
  values.availableCapacity =
      toInt64(static_cast<unsigned long long>(capacity.f_bavail) * capacity.f_frsize);
  // Linux keeps no purgeable space, so there is no larger "available for important use" figure.
  if (const Result<MountTable> table = MountTable::read(sources.mountInfoPath)) {
    // statvfs follows links, so the mount is looked up for the resolved path too; otherwise a link
    // into another volume would pair one volume's capacity with another's name.
    if (const MountEntry* mount = table->containing(FileSystem::resolvingSymlinks(probe))) {
      values.mountPath = mount->mountPoint;
      values.isRootFileSystem = mount->mountPoint == "/";
      values.volumeName = fileSystemLabel(mount->device, sources.labelFolder);
      // Sources outside "/dev/", such as a network share, leave the device name empty.
      if (mount->source.starts_with("/dev/")) {
        values.deviceName = Path::lastComponent(mount->source);
      }
    }
  }
  // Only the root file system can be named after the operating system.
  const bool root = values.isRootFileSystem.value_or(true);
  return volumeOverview(
      values, root ? OperatingSystemRelease::read(sources.etcFolder) : OperatingSystemRelease{});
}

std::vector<DiskVolumeSpaceOverview> mountedLocalVolumes(const DiskVolumeSources& sources) {
  std::vector<std::string> mountPoints;
  if (const Result<MountTable> table = MountTable::read(sources.mountInfoPath)) {
    for (const MountEntry& mount : table->entries()) {
      if (!MountTable::isPseudoFileSystem(mount.fileSystemType)) {
        mountPoints.push_back(mount.mountPoint);
      }
    }
  } else {
    // Without a mount table the root is the one volume that can still be measured.
    mountPoints.emplace_back("/");
  }
  std::vector<DiskVolumeSpaceOverview> volumes;
  for (const std::string& mountPoint : mountPoints) {
    std::optional<DiskVolumeSpaceOverview> overview = volumeOverview(mountPoint, sources);
    // Mounts stacked on one mount point appear several times in the table; the first one measured
    // is kept.
    if (!overview || overview->mountPath.starts_with(hiddenSystemVolumes) ||
        std::any_of(volumes.begin(), volumes.end(), [&](const DiskVolumeSpaceOverview& kept) {
          return kept.mountPath == overview->mountPath;
        })) {
      continue;
    }
    volumes.push_back(std::move(*overview));
  }
  // Also covers a table whose entries were all filtered out or could not be measured.
  if (volumes.empty()) {
    if (std::optional<DiskVolumeSpaceOverview> root = volumeOverview("/", sources)) {
      volumes.push_back(std::move(*root));
    }
  }
  // The root comes first, the others by name; equal names keep the order of the mount table.
  std::stable_sort(volumes.begin(), volumes.end(),
                   [](const DiskVolumeSpaceOverview& a, const DiskVolumeSpaceOverview& b) {
                     if (a.isRootFileSystem != b.isRootFileSystem) {
                       return a.isRootFileSystem;
                     }
                     return Text::localizedStandardCompare(a.volumeName, b.volumeName) < 0;
                   });
  return volumes;
}

}  // namespace corvane::DiskUsageScanner
