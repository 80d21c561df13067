/*
 * Turns the kernel's mount table into the list of volumes a user would recognise.
 * listMountedVolumes first fills in the mount areas, then walks the visible mounts, drops those
 * outside the areas, and attaches a device description and, where the figures can be read,
 * capacity and label. The areas must be complete before the walk because the filter consults them.
 * An unreadable mount table yields no listing at all, while unreadable figures leave that one
 * volume listed without values.
 */
#include <array>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <unordered_map>

#include <sys/statvfs.h>

#include <MonitorKit/Disks/BlockDevice.hpp>
#include <MonitorKit/Disks/MountedVolumes.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/MountTable.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/PlatformContext.hpp>

namespace corvane {
namespace {

// The size test demands a character after the slash and also keeps the index in range: with folder
// "/mnt", both "/mnt" and "/mnt/" fail and "/mnt/a" passes. The slash test keeps out siblings such
// as "/mnt2/a".
bool isStrictlyUnder(std::string_view path, std::string_view folder) {
  return path.size() > folder.size() + 1 && path.starts_with(folder) && path[folder.size()] == '/';
}

std::string userNameOfProcess() {
  std::array<char, 4096> buffer{};
  passwd entry{};
  passwd* found = nullptr;
  // getpwuid_r returns 0 with a null result when the user has no entry, so both are checked.
  // pw_name points into the local buffer, and returning it as a string copies it before the buffer
  // goes away.
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
      found != nullptr && found->pw_name != nullptr) {
    return found->pw_name;
  }
  const char* fromEnvironment = std::getenv("USER");
  return fromEnvironment != nullptr ? fromEnvironment : "";
}

// The device under a mount: by the mount's device number, else (file systems such as btrfs
// report an anonymous number) by the kernel name in its "/dev/NAME" source.
std::optional<BlockDevice> blockDeviceOf(const MountEntry& mount, const SystemRoots& roots) {
  if (std::optional<BlockDevice> device = BlockDevice::withNumber(mount.device, roots)) {
    return device;
  }
  if (mount.source.starts_with("/dev/")) {
    return BlockDevice::named(Path::lastComponent(mount.source), roots);
  }
  return std::nullopt;
}

DiskDescription describe(const BlockDevice& device) {
  DiskDescription description;
  description.bsdName = device.kernelName;
  // An empty transport name leaves the optional unset, so readers see "unknown" and not an empty
  // protocol.
  if (!device.transport.protocolName.empty()) {
    description.protocolName = device.transport.protocolName;
  }
  description.model = device.model;
  description.isInternal = device.transport.isInternal;
  description.isMediaRemovable = device.hasRemovableMedia;
  description.isMediaEjectable = device.transport.isEjectable;
  return description;
}

// The mounts nothing later covers: of several mounts on one point only the last is visible.
std::vector<const MountEntry*> visibleMounts(const MountTable& table) {
  // Two passes keep the kernel's order: for mounts on /mnt/a, /mnt/b, /mnt/a the last index of
  // /mnt/a is 2, so entries 1 and 2 remain. The keys and the returned pointers refer into the
  // table, which must outlive them.
  std::unordered_map<std::string_view, std::size_t> lastIndex;
  const std::vector<MountEntry>& entries = table.entries();
  for (std::size_t index = 0; index < entries.size(); ++index) {
    lastIndex[entries[index].mountPoint] = index;
  }
  std::vector<const MountEntry*> visible;
  for (std::size_t index = 0; index < entries.size(); ++index) {
    if (lastIndex[entries[index].mountPoint] == index) {
      visible.push_back(&entries[index]);
    }
  }
  return visible;
}

}  // namespace

bool VolumeMountAreas::isUserMountArea(std::string_view path) const {
  if (isStrictlyUnder(path, "/mnt")) {
    return true;
  }
  return !userName.empty() && (isStrictlyUnder(path, "/media/" + userName) ||
                               isStrictlyUnder(path, "/run/media/" + userName));
}

bool VolumeMountAreas::accepts(std::string_view path) const {
  return path == "/" || isUserMountArea(path) || (homeMountPoint && path == *homeMountPoint);
}

VolumeSources VolumeSources::machine(const PlatformContext& context) {
  VolumeSources sources;
  sources.roots = SystemRoots::machine();
  sources.labelFolder = std::string(machineLabelFolder);
  sources.homeDirectory = context.homeDirectory;
  sources.userName = userNameOfProcess();
  sources.capacity = fileSystemCapacity;
  return sources;
}

std::optional<FileSystemCapacity> fileSystemCapacity(const std::string& path) {
  struct statvfs figures {};
  if (::statvfs(path.c_str(), &figures) != 0) {
    return std::nullopt;
  }
  // statvfs counts blocks in units of f_frsize; f_bsize stands in when that is 0. Converting to
  // double before multiplying avoids integer overflow, and 1000 blocks of 4096 bytes give 4096000.
  const double block =
      static_cast<double>(figures.f_frsize != 0 ? figures.f_frsize : figures.f_bsize);
  return FileSystemCapacity{static_cast<double>(figures.f_blocks) * block,
                            static_cast<double>(figures.f_bavail) * block,
                            static_cast<double>(figures.f_bfree) * block};
}

bool isNetworkFileSystem(std::string_view fileSystemType) {
  static constexpr std::array<std::string_view, 16> network = {
      "nfs",         "nfs4",      "cifs",        "smb3",          "smbfs", "ncpfs",
      "afs",         "ceph",      "9p",          "glusterfs",     "davfs", "fuse.sshfs",
      "fuse.rclone", "fuse.s3fs", "fuse.davfs2", "fuse.glusterfs"};
  for (const std::string_view type : network) {
    if (type == fileSystemType) {
      return true;
    }
  }
  return false;
}

std::optional<MountedVolumeListing> listMountedVolumes(const VolumeSources& sources) {
  const Result<MountTable> table = MountTable::read(sources.roots.procPath("self/mountinfo"));
  if (!table) {
    return std::nullopt;
  }
  MountedVolumeListing listing;
  listing.areas.userName = sources.userName;
  listing.system = OperatingSystemRelease::read(sources.roots.etc);
  // Symbolic links are resolved first so that a linked home folder is matched to the mount that
  // really holds it. A home on "/" is not recorded, since "/" is accepted anyway.
  if (!sources.homeDirectory.empty()) {
    const MountEntry* home =
        table->containing(FileSystem::resolvingSymlinks(sources.homeDirectory));
    if (home != nullptr && home->mountPoint != "/") {
      listing.areas.homeMountPoint = home->mountPoint;
    }
  }

  for (const MountEntry* mount : visibleMounts(*table)) {
    if (!listing.areas.accepts(mount->mountPoint)) {
      continue;
    }
    // Network shares skip the block device lookup; their description below carries nothing but the
    // network flag.
    const bool network = isNetworkFileSystem(mount->fileSystemType);
    const std::optional<BlockDevice> device =
        network ? std::nullopt : blockDeviceOf(*mount, sources.roots);
    // A failed device lookup alone does not hide a volume: its type must also be a pseudo file
    // system.
    if (!device && !network && mount->mountPoint != "/" &&
        MountTable::isPseudoFileSystem(mount->fileSystemType)) {
      continue;
    }
    MountedVolume volume;
    volume.path = mount->mountPoint;
    if (device) {
      volume.description = describe(*device);
    } else if (network) {
      volume.description = DiskDescription{.isNetworkVolume = true};
    }
    // An empty std::function would throw when called, so a missing capacity source counts as
    // unreadable figures.
    const std::optional<FileSystemCapacity> capacity =
        sources.capacity ? sources.capacity(mount->mountPoint) : std::nullopt;
    if (capacity) {
      VolumeResourceValues values;
      // The label is looked up by device number, so a volume without a block device keeps an unset
      // name.
      if (device) {
        values.volumeName = fileSystemLabel(device->number, sources.labelFolder);
      }
      values.totalCapacity = capacity->total;
      values.availableCapacityForImportantUsage = capacity->available;
      values.availableCapacity = capacity->free;
      values.isLocal = !network;
      values.isRootFileSystem = mount->mountPoint == "/";
      volume.values = std::move(values);
    }
    listing.volumes.push_back(std::move(volume));
  }
  return listing;
}

}  // namespace corvane
