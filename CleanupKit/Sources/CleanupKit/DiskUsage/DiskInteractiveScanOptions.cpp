/*
 * Builds the settings of an interactive scan: the constructor raises each signed value to its
 * lowest legal one, and both presets go through it, the scope scan asking the system how many
 * processors it may use.
 */
#include <algorithm>
#include <sched.h>
#include <unistd.h>

#include <CleanupKit/DiskUsage/DiskInteractiveScanOptions.hpp>

namespace corvane {
namespace {

// The processors this process may run on: workers beyond them only take turns on the same
// processors and spin while they wait.
std::int64_t usableProcessors() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    return CPU_COUNT(&allowed);
  }
  // Reached when the affinity call fails, for instance because the kernel's mask is wider than
  // cpu_set_t; a -1 from here is still raised by the clamp in scopeScan.
  return ::sysconf(_SC_NPROCESSORS_ONLN);
}

}  // namespace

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
  // 1 usable processor gives 2 workers, 6 give 6 and 32 give 8.
  return {96, 65'536, 3, 24, std::clamp<std::int64_t>(usableProcessors(), 2, 8)};
}

DiskInteractiveScanOptions DiskInteractiveScanOptions::folderRescan() {
  return {6, 0, 4, 512, 4};
}

}  // namespace corvane
