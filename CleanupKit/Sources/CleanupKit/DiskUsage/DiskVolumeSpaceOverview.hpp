// The capacity of one mounted volume as the disk map shows it. As produced by the scanner,
// used + available + purgeable = total, and total is at least 1.
#pragma once

#include <cstdint>
#include <string>

namespace corvane {

struct DiskVolumeSpaceOverview {
  // Display name: the file-system label, else a default.
  std::string volumeName;
  std::string mountPath;
  std::uint64_t totalBytes = 0;
  std::uint64_t usedBytes = 0;
  std::uint64_t availableBytes = 0;
  // Space the system can free on demand; Linux has none.
  std::uint64_t purgeableBytes = 0;
  // The volume mounted at "/".
  bool isRootFileSystem = false;

  friend bool operator==(const DiskVolumeSpaceOverview&, const DiskVolumeSpaceOverview&) = default;
};

}  // namespace corvane
