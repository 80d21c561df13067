#include <algorithm>
#include <unistd.h>

#include <CleanupKit/DiskUsage/DiskInteractiveScanOptions.hpp>

namespace corvane {

DiskInteractiveScanOptions::DiskInteractiveScanOptions(
    std::int64_t maxDepth, std::uint64_t minRetainedChildBytesAfterShallowDepth,
    std::int64_t shallowFullRetentionDepth, std::int64_t maxRetainedSmallChildrenPerDirectory,
    std::int64_t workerCount)
    : maxDepth_(std::max<std::int64_t>(maxDepth, 0)),
      minRetainedChildBytesAfterShallowDepth_(minRetainedChildBytesAfterShallowDepth),
      shallowFullRetentionDepth_(std::max<std::int64_t>(shallowFullRetentionDepth, 0)),
      maxRetainedSmallChildrenPerDirectory_(
          std::max<std::int64_t>(maxRetainedSmallChildrenPerDirectory, 0)),
      workerCount_(std::max<std::int64_t>(workerCount, 1)) {}

DiskInteractiveScanOptions DiskInteractiveScanOptions::scopeScan() {
  const long processors = ::sysconf(_SC_NPROCESSORS_ONLN);
  return {96, 65'536, 3, 24, std::clamp<std::int64_t>(processors, 2, 8)};
}

DiskInteractiveScanOptions DiskInteractiveScanOptions::folderRescan() {
  return {6, 0, 4, 512, 4};
}

}  // namespace corvane
