#include <sys/sysmacros.h>

#include <MonitorKit/Detail/KernelFiles.hpp>
#include <MonitorKit/Disks/BlockDevice.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/KernelText.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane {
namespace {

// Device mapper and md arrays stack at most a few levels; the bound only stops a cycle.
constexpr int deepestStack = 8;

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

std::optional<dev_t> deviceNumber(const std::string& folder) {
  const std::optional<std::string> text = KernelFiles::trimmedText(folder + "/dev");
  const std::size_t colon = text ? text->find(':') : std::string::npos;
  if (colon == std::string::npos) {
    return std::nullopt;
  }
  const auto major = KernelText::unsignedNumber(std::string_view(*text).substr(0, colon));
  const auto minor = KernelText::unsignedNumber(std::string_view(*text).substr(colon + 1));
  if (!major || !minor || *major > 0xFFFFFFFF || *minor > 0xFFFFFFFF) {
    return std::nullopt;
  }
  return makedev(static_cast<unsigned int>(*major), static_cast<unsigned int>(*minor));
}

// The disk folder that holds the device folder `folder`: its parent for a partition.
std::string wholeDisk(const std::string& folder) {
  return FileSystem::exists(folder + "/partition") ? Path::deletingLastComponent(folder) : folder;
}

// `folder` below the resolved sys root, so the transport test never sees the fixture's own path.
std::string_view belowRoot(std::string_view folder, std::string_view resolvedRoot) {
  if (folder.starts_with(resolvedRoot) && folder.size() > resolvedRoot.size() &&
      folder[resolvedRoot.size()] == '/') {
    return folder.substr(resolvedRoot.size() + 1);
  }
  return folder;
}

std::optional<BlockDevice> describe(const std::string& linkPath, const SystemRoots& roots) {
  if (!FileSystem::isDirectory(linkPath)) {
    return std::nullopt;
  }
  const std::string sysRoot = FileSystem::resolvingSymlinks(roots.sys);
  const std::string folder = FileSystem::resolvingSymlinks(linkPath);
  BlockDevice device;
  device.kernelName = Path::lastComponent(folder);
  device.number = deviceNumber(folder).value_or(0);

  std::string disk = wholeDisk(folder);
  for (int depth = 0; depth < deepestStack; ++depth) {
    const std::vector<std::string> slaves = KernelFiles::names(disk + "/slaves");
    if (slaves.empty()) {
      break;
    }
    disk = wholeDisk(FileSystem::resolvingSymlinks(disk + "/slaves/" + slaves.front()));
  }
  device.diskName = Path::lastComponent(disk);
  device.transport = DiskTransport::of(belowRoot(disk, sysRoot), device.diskName);
  if (device.transport.protocolName == "SD") {
    // The card slot cannot tell a card from soldered eMMC; the card itself can.
    const std::optional<std::string> card = KernelFiles::trimmedText(disk + "/device/type");
    device.transport.isEjectable = card == "SD";
    if (card == "MMC") {
      device.transport = {"MMC", true, false};
    }
  }
  device.hasRemovableMedia = KernelFiles::integer(disk + "/removable") == 1;
  if (std::optional<std::string> model = KernelFiles::trimmedText(disk + "/device/model");
      model && !model->empty()) {
    device.model = KernelText::repairedUtf8(*model);
  }
  return device;
}

}  // namespace

DiskTransport DiskTransport::of(std::string_view devicePath, std::string_view diskName) {
  if (diskName.starts_with("loop")) {
    return {"Disk Image", std::nullopt, true};
  }
  // Buses a disk hangs off come before the controller they end in (a USB enclosure shows up
  // as a SCSI host below the USB port).
  if (contains(devicePath, "/usb")) {
    return {"USB", false, true};
  }
  if (contains(devicePath, "/nvme")) {
    return {"NVMe", true, false};
  }
  if (contains(devicePath, "/mmc_host/")) {
    return {"SD", std::nullopt, false};
  }
  if (contains(devicePath, "/virtio")) {
    return {"VirtIO", true, false};
  }
  if (contains(devicePath, "/ata")) {
    return {"SATA", true, false};
  }
  if (contains(devicePath, "/host") && contains(devicePath, "/target")) {
    return {"SCSI", true, false};
  }
  return {};
}

std::optional<BlockDevice> BlockDevice::withNumber(dev_t number, const SystemRoots& roots) {
  return describe(roots.sysPath("dev/block/" + std::to_string(major(number)) + ":" +
                                std::to_string(minor(number))),
                  roots);
}

std::optional<BlockDevice> BlockDevice::named(std::string_view kernelName,
                                              const SystemRoots& roots) {
  if (kernelName.empty() || kernelName.find('/') != std::string_view::npos || kernelName == "." ||
      kernelName == "..") {
    return std::nullopt;
  }
  return describe(roots.sysPath("class/block/" + std::string(kernelName)), roots);
}

}  // namespace corvane
