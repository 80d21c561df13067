// What sysfs tells about the block device under a mounted file system: its kernel name and
// number, the disk it belongs to, and how that disk is attached (its transport), which decides
// whether it is internal, removable or a disk image. Mapped devices and arrays (dm, md) are
// followed down to the first disk they are built on.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

#include <MonitorKit/Sampling/SystemRoots.hpp>

namespace corvane {

// How a disk is attached, from the path of its device in sysfs.
struct DiskTransport {
  // "USB", "NVMe", "SATA", "SCSI", "VirtIO", "SD", "Disk Image"; empty when unknown. Never
  // contains "virtual": a virtio disk is a real disk to the machine that runs on it.
  std::string protocolName;
  // Built into the machine (true), plugged in from outside (false), or unknown.
  std::optional<bool> isInternal;
  // The user can eject or detach it (external buses, disk images).
  bool isEjectable = false;

  // `devicePath`: the device's sysfs path below the sys root ("devices/pci0000:00/…/block/sda");
  // `diskName`: its kernel name ("sda", "loop0").
  [[nodiscard]] static DiskTransport of(std::string_view devicePath, std::string_view diskName);

  bool operator==(const DiskTransport&) const = default;
};

struct BlockDevice {
  // The kernel name of the mounted device ("sdb1", "nvme0n1p2", "dm-0").
  std::string kernelName;
  // Its device number, as the entries of /dev/disk/by-label lead to it.
  dev_t number = 0;
  // The disk that carries the data, after partitions, mappings and arrays.
  std::string diskName;
  DiskTransport transport;
  // The disk's medium can be removed (card readers, optical drives, most USB sticks).
  bool hasRemovableMedia = false;
  // The disk's model text, when the driver gives one.
  std::optional<std::string> model;

  // The device with number `number` (sys/dev/block/MAJ:MIN); nothing when sysfs has no such
  // block device (anonymous numbers of btrfs, network and memory file systems).
  [[nodiscard]] static std::optional<BlockDevice> withNumber(dev_t number,
                                                             const SystemRoots& roots);
  // The device with kernel name `kernelName` (sys/class/block/NAME); nothing when unknown.
  [[nodiscard]] static std::optional<BlockDevice> named(std::string_view kernelName,
                                                        const SystemRoots& roots);

  bool operator==(const BlockDevice&) const = default;
};

}  // namespace corvane
