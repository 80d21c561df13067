// The kernel's table of mounted file systems (/proc/self/mountinfo) and the labels of block
// devices, so engines can tell which volume holds a path and what the user calls it. The sources
// are parameters: tests feed fixture files instead of the machine's own.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

#include <PlatformKit/PlatformError.hpp>

namespace corvane {

// One line of a mountinfo file, with the octal escapes of its texts decoded.
struct MountEntry {
  int mountId = 0;
  int parentId = 0;
  // The st_dev of files on this mount (major:minor of the mountinfo line).
  dev_t device = 0;
  // The folder of the file system that is mounted here ("/" unless it is a bind mount).
  std::string root;
  std::string mountPoint;
  std::string fileSystemType;
  // The mount source, usually a device path ("/dev/sda2") or a name ("tmpfs").
  std::string source;

  friend bool operator==(const MountEntry&, const MountEntry&) = default;
};

class MountTable {
 public:
  static constexpr std::string_view processMountInfo = "/proc/self/mountinfo";
  static constexpr std::string_view deviceLabelFolder = "/dev/disk/by-label";

  MountTable() = default;
  explicit MountTable(std::vector<MountEntry> entries) : entries_(std::move(entries)) {}

  // Parses mountinfo text; lines that do not have the mountinfo shape are skipped.
  [[nodiscard]] static MountTable parse(std::string_view text);
  // Reads and parses the mountinfo file at `path`.
  [[nodiscard]] static Result<MountTable> read(std::string_view path = processMountInfo);

  // The entries in the kernel's order (later mounts over the same point come later).
  [[nodiscard]] const std::vector<MountEntry>& entries() const { return entries_; }

  // The mount that holds the standardised absolute `path`: the entry with the longest mount
  // point equal to `path` or above it, the latest one among equals (it hides the others).
  // Nothing when no entry qualifies, which a table holding "/" never answers.
  [[nodiscard]] const MountEntry* containing(std::string_view path) const;

  // Some file system is mounted at the standardised absolute `path` or anywhere below it.
  [[nodiscard]] bool hasMountPointAtOrUnder(std::string_view path) const;

  // A file system the kernel provides for itself (proc, sysfs, cgroups, tmpfs and the like),
  // never a volume the user stores files on.
  [[nodiscard]] static bool isPseudoFileSystem(std::string_view fileSystemType);

 private:
  std::vector<MountEntry> entries_;
};

// The label of the file system on block device `device`, from the links that udev keeps in
// `labelFolder` (their names escape unsafe bytes as "\xHH"). Nothing when no link there leads
// to that device.
[[nodiscard]] std::optional<std::string> fileSystemLabel(
    dev_t device, std::string_view labelFolder = MountTable::deviceLabelFolder);

}  // namespace corvane
