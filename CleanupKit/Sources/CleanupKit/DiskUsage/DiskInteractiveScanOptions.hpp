// How the interactive disk usage scan bounds its depth, which files it keeps as nodes and how
// many workers list folders in parallel. Immutable; the constructor clamps.
#pragma once

#include <cstdint>

namespace corvane {

class DiskInteractiveScanOptions {
 public:
  // Negative depths and counts become 0, a worker count below 1 becomes 1.
  DiskInteractiveScanOptions(std::int64_t maxDepth,
                             std::uint64_t minRetainedChildBytesAfterShallowDepth,
                             std::int64_t shallowFullRetentionDepth,
                             std::int64_t maxRetainedSmallChildrenPerDirectory,
                             std::int64_t workerCount);

  // The disk map's full scan of a scope: depth 96, 64 KiB, depth 3, 24 small files, one worker
  // per processor the process may run on, but 2 to 8.
  [[nodiscard]] static DiskInteractiveScanOptions scopeScan();
  // The disk map's rescan of one opened folder: depth 6, every file kept to depth 4, 512 small
  // files, 4 workers.
  [[nodiscard]] static DiskInteractiveScanOptions folderRescan();

  // The root is at depth 0; a folder found in a folder at depth d is listed only when
  // d < maxDepth, else it is recorded with `depthLimit`.
  [[nodiscard]] std::int64_t maxDepth() const { return maxDepth_; }
  // Below the shallow depth, files smaller than this compete for a place as a node, and clean
  // folder trees smaller than this are left out of the result.
  [[nodiscard]] std::uint64_t minRetainedChildBytesAfterShallowDepth() const {
    return minRetainedChildBytesAfterShallowDepth_;
  }
  // Every file of a folder at depth <= this is a node; every folder at depth <= this + 1 stays.
  [[nodiscard]] std::int64_t shallowFullRetentionDepth() const {
    return shallowFullRetentionDepth_;
  }
  // Small files kept per folder at depth 4 or less, the largest first; deeper folders keep none.
  [[nodiscard]] std::int64_t maxRetainedSmallChildrenPerDirectory() const {
    return maxRetainedSmallChildrenPerDirectory_;
  }
  [[nodiscard]] std::int64_t workerCount() const { return workerCount_; }

  friend bool operator==(const DiskInteractiveScanOptions&,
                         const DiskInteractiveScanOptions&) = default;

 private:
  std::int64_t maxDepth_;
  std::uint64_t minRetainedChildBytesAfterShallowDepth_;
  std::int64_t shallowFullRetentionDepth_;
  std::int64_t maxRetainedSmallChildrenPerDirectory_;
  std::int64_t workerCount_;
};

}  // namespace corvane
