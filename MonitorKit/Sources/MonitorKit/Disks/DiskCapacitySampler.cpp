/*
 * Turns the mounted volumes into a sorted list with capacity, free space and a kind such as
 * system, external or network. Each read lists the mounts, and volumes drops those that are
 * unaccepted, repeated or without usable sizes. It then names and classifies the rest, and the
 * result is published. Apart from read, the steps work on their arguments alone and keep no state
 * between reads.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include <MonitorKit/Disks/DiskCapacitySampler.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/Text.hpp>
#include <PlatformKit/VolumeName.hpp>

namespace corvane {
namespace {

bool containsIgnoringCase(std::string_view text, std::string_view part) {
  return Text::lowercased(text).find(Text::lowercased(part)) != std::string::npos;
}

// An unknown flag counts as false.
bool isTrue(const std::optional<bool>& flag) {
  return flag.value_or(false);
}

}  // namespace

DiskCapacitySampler::DiskCapacitySampler(int interval, std::string queueLabel, Callback callback,
                                         SamplerEnvironment environment, VolumeSources sources)
    : Sampler(interval, std::move(queueLabel), std::move(callback), std::move(environment)),
      sources_(std::move(sources)) {}

// Takes the first candidate that lies within 0 to total, trying important before basic. With total
// 500, important 620 and basic 120, the first is larger than the disk, so the result is 120. Zero
// free is a valid answer; nothing is returned when neither fits.
std::optional<double> DiskCapacitySampler::validFreeCapacity(double total,
                                                             std::optional<double> important,
                                                             std::optional<double> basic) {
  if (!std::isfinite(total) || !(total > 0)) {
    return std::nullopt;
  }
  for (const std::optional<double>& candidate : {important, basic}) {
    if (candidate && std::isfinite(*candidate) && *candidate >= 0 && *candidate <= total) {
      return candidate;
    }
  }
  return std::nullopt;
}

// Decides by protocol first, then by the mount folder's name. The protocol test precedes the root
// test, so a root file system on a disk image still counts as one, while a root is never judged by
// its name.
bool DiskCapacitySampler::isLikelyDiskImageMount(std::string_view path,
                                                 std::string_view protocolName,
                                                 const VolumeMountAreas& areas) {
  if (containsIgnoringCase(protocolName, "Disk Image")) {
    return true;
  }
  if (path == "/") {
    return false;
  }
  const std::string name = Text::lowercased(Path::lastComponent(path));
  static constexpr std::array<std::string_view, 5> tokens = {"install ", "installer", ".dmg",
                                                             "macOS ", "macos download"};
  // The tokens are lowercased like the name, since "macOS " could not match otherwise.
  const bool mentionsInstaller = std::any_of(tokens.begin(), tokens.end(), [&](auto token) {
    return name.find(Text::lowercased(token)) != std::string::npos;
  });
  // The name is only a hint, so it counts only inside a user mount area; a folder called
  // "installer" elsewhere is not taken for an image.
  if (!mentionsInstaller || !areas.isUserMountArea(path)) {
    return false;
  }
  return name.find("install") != std::string::npos || name.find("macos") != std::string::npos;
}

// Gathers the flags from both sources, then picks the kind by the first case that applies, so the
// order of the cases matters. Without a description only the resource values and the path decide.
DiskCapacitySampler::Classification DiskCapacitySampler::classify(
    std::string_view path, const VolumeResourceValues& values,
    const std::optional<DiskDescription>& description, const VolumeMountAreas& areas) {
  Classification result;
  std::optional<bool> internal;
  bool mediaRemovable = false;
  bool networkVolume = false;
  bool mediaEjectable = false;
  if (description) {
    result.bsdName = description->bsdName;
    result.protocolName = description->protocolName.value_or("");
    // The model is consulted only when no protocol is given, and the replacement text makes the
    // disk image case below apply.
    if (result.protocolName.empty() && description->model &&
        containsIgnoringCase(*description->model, "Disk Image")) {
      result.protocolName = "Disk Image";
    }
    internal = description->isInternal;
    mediaRemovable = description->isMediaRemovable;
    networkVolume = description->isNetworkVolume;
    mediaEjectable = description->isMediaEjectable;
  }
  // One source saying yes is enough. The flag is also returned by itself, so a network or system
  // volume can be removable too.
  result.removable =
      mediaRemovable || mediaEjectable || isTrue(values.isRemovable) || isTrue(values.isEjectable);
  const bool root = path == "/" || isTrue(values.isRootFileSystem);

  // "virtio" does not contain "virtual", so a VirtIO disk passes the disk image test and goes on
  // to the later cases.
  const std::string protocol = Text::lowercased(result.protocolName);
  // Comparing with false means an unknown isLocal does not make a volume a network one.
  if (networkVolume || values.isLocal == false) {
    result.kind = DiskVolumeKind::network;
  } else if (protocol.find("disk image") != std::string::npos ||
             protocol.find("virtual") != std::string::npos) {
    result.kind = DiskVolumeKind::diskImage;
  } else if (isLikelyDiskImageMount(path, result.protocolName, areas)) {
    result.kind = DiskVolumeKind::diskImage;
  } else if (root) {
    // Tested before removable, so a system running from a USB disk is still the system volume.
    result.kind = DiskVolumeKind::system;
  } else if (result.removable) {
    // Only a definite true makes removable media internal; a card whose isInternal is unknown
    // becomes external.
    result.kind = internal == true ? DiskVolumeKind::internalVol : DiskVolumeKind::external;
  } else {
    // Without any removable or ejectable flag the volume counts as internal, even when isInternal
    // is unknown.
    result.kind = DiskVolumeKind::internalVol;
  }
  return result;
}

std::vector<DiskVolume> DiskCapacitySampler::volumes(const MountedVolumeListing& listing) {
  std::vector<DiskVolume> result;
  std::set<std::string> seen;
  for (const MountedVolume& mounted : listing.volumes) {
    // The path is recorded before the capacity checks, so the first accepted entry for a path
    // decides, even if it is dropped below.
    if (!listing.areas.accepts(mounted.path) || !seen.insert(mounted.path).second) {
      continue;
    }
    // Written as a negated comparison so that NaN is rejected along with totals under 1.
    if (!mounted.values || !mounted.values->totalCapacity ||
        !(*mounted.values->totalCapacity >= 1)) {
      continue;
    }
    const VolumeResourceValues& values = *mounted.values;
    const double total = *values.totalCapacity;
    const std::optional<double> free = validFreeCapacity(
        total, values.availableCapacityForImportantUsage, values.availableCapacity);
    // A volume without a believable free figure is left out, not shown as full.
    if (!free) {
      continue;
    }
    std::string name = VolumeName::of(
        {.label = values.volumeName,
         .mountPoint = mounted.path,
         .isRootFileSystem = mounted.path == "/",
         .deviceName = mounted.description ? mounted.description->bsdName : std::string()},
        listing.system);
    Classification classification =
        classify(mounted.path, values, mounted.description, listing.areas);
    result.push_back(DiskVolume{std::move(name), mounted.path, std::move(classification.bsdName),
                                total, *free, classification.removable, classification.kind,
                                std::move(classification.protocolName)});
  }
  // Orders by the rank of the kind, then fullest first: of two volumes with equal rank, usage 0.9
  // comes before 0.4. Equal usage keeps the listing order.
  std::stable_sort(result.begin(), result.end(), [](const DiskVolume& a, const DiskVolume& b) {
    if (sortRank(a.kind) != sortRank(b.kind)) {
      return sortRank(a.kind) < sortRank(b.kind);
    }
    return a.usage() > b.usage();
  });
  return result;
}

void DiskCapacitySampler::read() {
  const std::optional<MountedVolumeListing> listing = listMountedVolumes(sources_);
  // A failed listing is published as an empty list, so receivers see the same as with no volumes.
  publish(listing ? volumes(*listing) : std::vector<DiskVolume>{});
}

}  // namespace corvane
