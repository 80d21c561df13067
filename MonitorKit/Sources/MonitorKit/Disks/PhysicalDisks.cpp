/*
 * Lists physical disks with their traffic totals by joining two kernel sources. The text of
 * diskstats supplies device numbers, names and sector counts, and sysfs then decides which of
 * those names are whole, non-virtual disks with a medium and supplies the model. A malformed line
 * or a rejected device is skipped, whereas an unreadable diskstats file makes the whole result
 * absent.
 */
#include <array>

#include <sys/sysmacros.h>

#include <MonitorKit/Detail/KernelFiles.hpp>
#include <MonitorKit/Disks/PhysicalDisks.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/KernelText.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane {
namespace {

constexpr std::uint64_t sectorBytes = 512;
constexpr std::size_t sectorsReadField = 5;
constexpr std::size_t sectorsWrittenField = 9;
// Kernel names of virtual block devices, in case one is not filed under devices/virtual.
constexpr std::array<std::string_view, 6> virtualPrefixes = {"loop", "zram", "dm-",
                                                             "md",   "nbd",  "ram"};

bool isPhysicalWholeDisk(const SystemRoots& roots, const std::string& name) {
  for (const std::string_view prefix : virtualPrefixes) {
    if (name.starts_with(prefix)) {
      return false;
    }
  }
  const std::string entry = roots.sysPath("block/" + name);
  // A name containing a slash would make the path reach below another entry, so it is refused
  // before the directory is checked.
  if (name.find('/') != std::string::npos || !FileSystem::isDirectory(entry)) {
    return false;  // partitions have no entry of their own under block/
  }
  // Entries under block/ are symbolic links into the device tree, so both paths are resolved
  // before comparing; the unresolved entry path would not lie under devices/virtual.
  const std::string virtualDevices =
      FileSystem::resolvingSymlinks(roots.sysPath("devices/virtual"));
  if (Path::isEqualOrUnder(FileSystem::resolvingSymlinks(entry), virtualDevices)) {
    return false;
  }
  const std::optional<std::string> size = KernelFiles::trimmedText(entry + "/size");
  const std::optional<std::uint64_t> sectors =
      size ? KernelText::unsignedNumber(*size) : std::nullopt;
  // An unreadable or non-numeric size counts as no medium, the same as size 0.
  return sectors && *sectors > 0;
}

}  // namespace

std::vector<DiskStatsLine> parseDiskStats(std::string_view text) {
  std::vector<DiskStatsLine> lines;
  KernelText::forEachLine(text, [&](std::string_view line) {
    const std::vector<std::string_view> fields = KernelText::fields(line);
    // The highest index used is 9, so a line needs at least 10 fields; shorter ones are dropped
    // before any field is accessed.
    if (fields.size() <= sectorsWrittenField) {
      return;
    }
    const auto major = KernelText::unsignedNumber(fields[0]);
    const auto minor = KernelText::unsignedNumber(fields[1]);
    const auto read = KernelText::unsignedNumber(fields[sectorsReadField]);
    const auto written = KernelText::unsignedNumber(fields[sectorsWrittenField]);
    // The numbers are parsed as 64-bit values, so major and minor are range-checked here; the
    // casts below would otherwise cut off high bits and could name another device.
    if (!major || !minor || !read || !written || *major > UINT32_MAX || *minor > UINT32_MAX) {
      return;
    }
    lines.push_back({static_cast<std::uint32_t>(*major), static_cast<std::uint32_t>(*minor),
                     std::string(fields[2]), *read, *written});
  });
  return lines;
}

std::optional<std::vector<PhysicalDisk>> readPhysicalDisks(const SystemRoots& roots) {
  const std::optional<std::string> text = KernelFiles::text(roots.procPath("diskstats"));
  if (!text) {
    return std::nullopt;
  }
  std::vector<PhysicalDisk> disks;
  for (const DiskStatsLine& line : parseDiskStats(*text)) {
    if (!isPhysicalWholeDisk(roots, line.name)) {
      continue;
    }
    const std::optional<std::string> model =
        KernelFiles::trimmedText(roots.sysPath("block/" + line.name + "/device/model"));
    // Sector counts become bytes here: 2048 sectors read are reported as 2048 * 512 = 1048576. The
    // model text is repaired to valid UTF-8 because it becomes part of the displayed name.
    disks.push_back({static_cast<std::uint64_t>(::makedev(line.major, line.minor)),
                     model ? KernelText::repairedUtf8(*model) + " \u00B7 " + line.name : line.name,
                     line.sectorsRead * sectorBytes, line.sectorsWritten * sectorBytes});
  }
  return disks;
}

}  // namespace corvane
