// Disk usage measurement: the parallel interactive scan behind the disk map, the single-threaded
// budgeted walk and the allocated-size sums that other scanners use, and the capacity and names
// of mounted volumes. Walks never follow symbolic links, open every folder
// relative to a checked descriptor, never enter another volume and count each hard-linked file
// once. Nothing here fails: what could not be measured becomes `DiskScanIssue` values or an
// incomplete sum.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <CleanupKit/DiskUsage/DiskInteractiveScanOptions.hpp>
#include <CleanupKit/DiskUsage/DiskScanBudget.hpp>
#include <CleanupKit/DiskUsage/DiskUsageProgress.hpp>
#include <CleanupKit/DiskUsage/DiskUsageSnapshot.hpp>
#include <CleanupKit/DiskUsage/DiskVolumeSpaceOverview.hpp>
#include <CleanupKit/DiskUsage/FileIdentity.hpp>
#include <CleanupKit/DiskUsage/MeasuredFolders.hpp>
#include <PlatformKit/MountTable.hpp>
#include <PlatformKit/OperatingSystemRelease.hpp>

namespace corvane::DiskUsageScanner {

// Polled before every entry; true stops the walk.
using CancellationPoll = std::function<bool()>;

// ---- Size sums -------------------------------------------------------------------------------

struct AllocatedSum {
  // Allocated bytes counted; a lower bound when the sum is incomplete.
  std::uint64_t allocatedBytes = 0;
  bool isComplete = false;
  friend bool operator==(const AllocatedSum&, const AllocatedSum&) = default;
};

struct CountedAllocatedSum {
  std::uint64_t allocatedBytes = 0;
  bool isComplete = false;
  // Directory entries read ("." and ".." not counted).
  std::int64_t entriesVisited = 0;
  friend bool operator==(const CountedAllocatedSum&, const CountedAllocatedSum&) = default;
};

// Adds up the allocated bytes of the file or tree at `root` within `budget`, on the calling
// thread. The root is examined without following a link; folders are entered on the root's
// volume only; every folder's own blocks count. Incomplete when anything was left uncounted: an
// entry that cannot be examined or lies on another volume, a folder that cannot be opened or
// changed identity, a placeholder, a used-up budget or a cancellation. A root that cannot be
// examined gives (0, false, 0).
[[nodiscard]] CountedAllocatedSum sumAllocatedBytesCountingEntries(
    std::string_view root, const DiskScanBudget& budget, const CancellationPoll& isCancelled,
    const DatalessProbe& isDataless = {});

// The same walk; when it completes over a folder and meets no file with a second hard link, the
// folder's figures go into `measured` for later walks of the same scan.
[[nodiscard]] CountedAllocatedSum sumAllocatedBytesRecording(std::string_view root,
                                                             const DiskScanBudget& budget,
                                                             const CancellationPoll& isCancelled,
                                                             MeasuredFolders& measured);

// The same walk without the entry count.
[[nodiscard]] AllocatedSum sumAllocatedBytes(std::string_view root, const DiskScanBudget& budget,
                                             const CancellationPoll& isCancelled,
                                             const DatalessProbe& isDataless = {});

// ---- Change times ----------------------------------------------------------------------------

// What `changedSince` found.
enum class ChangeFinding { changed, unchanged, unknown };

// Whether anything in the file or tree at `root` changed at `since` or later, within `budget`, on
// the calling thread: the root or an entry whose modification or status change time is that
// recent, or whose access time is, unless it is a folder (listing a folder, as this walk does,
// sets the folder's access time, so a folder's own says nothing about its use). `changed` at the
// first such entry; `unchanged` once everything was examined; `unknown` when the walk could not
// examine everything: the root or an entry cannot be examined, a folder cannot be opened or
// changed identity, an entry lies on another volume, the budget is used up or the walk is
// cancelled. Links are examined themselves, never followed.
[[nodiscard]] ChangeFinding changedSince(std::string_view root,
                                         std::chrono::system_clock::time_point since,
                                         const DiskScanBudget& budget,
                                         const CancellationPoll& isCancelled);

// ---- Budgeted walk ---------------------------------------------------------------------------

// Measures the tree at `root` depth first on the calling thread within `budget` and returns one
// node per entry reached. A directory's sizes and issues include those of everything below it,
// so the root's issues are empty only when the whole walk completed. `onProgress` gets an initial
// and a final report and, every 128 entries at most every 0.25 seconds, one in between, each
// holding the root and up to 512 of its children with running totals.
[[nodiscard]] DiskUsageSnapshot scan(std::string_view root, const DiskScanBudget& budget,
                                     const DiskUsageProgressHandler& onProgress,
                                     const CancellationPoll& isCancelled,
                                     const DatalessProbe& isDataless = {});

// The walk without progress reports.
[[nodiscard]] DiskUsageSnapshot scan(std::string_view root, const DiskScanBudget& budget,
                                     const CancellationPoll& isCancelled);

// The walk without progress reports, taking the figures of every folder below the root that
// `measured` holds unchanged instead of listing it, where listing it would have stayed within
// the budget: the folder's sizes, and nodes for the files directly inside that the record names
// (`hasOmittedSmallChildren` stands for the rest). Every figure and issue of the nodes above such
// a folder is the one the plain walk gives for the folder as recorded.
[[nodiscard]] DiskUsageSnapshot scan(std::string_view root, const DiskScanBudget& budget,
                                     const CancellationPoll& isCancelled,
                                     const MeasuredFolders& measured);

// ---- Interactive scan ------------------------------------------------------------------------

// The full paths that a scan never lists and never records: the kernel's virtual file systems.
[[nodiscard]] const std::vector<std::string>& syntheticSkippedPaths();

// Measures the whole tree at `root` with `options.workerCount()` workers in parallel (the
// calling thread is one of them) and blocks until it is complete, cancelled or failed at the
// root. Below the shallow depth only notable files and folders become nodes. `seedSubtrees` are
// snapshots of earlier scans of folders inside `root`; a seed that is complete (no truncating
// issue on its root node) is used instead of listing its folder again. `onProgress` receives
// live partial snapshots, at least 0.25 seconds apart, from any worker thread, plus an initial
// and a final report. Always returns a snapshot with a node for its root path.
[[nodiscard]] DiskUsageSnapshot scanInteractive(std::string_view root,
                                                const DiskInteractiveScanOptions& options,
                                                const std::vector<DiskUsageSnapshot>& seedSubtrees,
                                                const DiskUsageProgressHandler& onProgress,
                                                const CancellationPoll& isCancelled,
                                                const DatalessProbe& isDataless = {});

// ---- Volumes ---------------------------------------------------------------------------------

// Where the volume facts come from; tests point these at fixture files and folders.
struct DiskVolumeSources {
  std::string mountInfoPath{MountTable::processMountInfo};
  std::string labelFolder{MountTable::deviceLabelFolder};
  // Where os-release is, which names an unlabelled root file system.
  std::string etcFolder{"/etc"};
};

// What the system reports about one volume; absent values were not available.
struct DiskVolumeResourceValues {
  std::optional<std::string> volumeName;
  std::optional<std::string> mountPath;
  std::optional<std::int64_t> totalCapacity;
  std::optional<std::int64_t> availableCapacity;
  std::optional<std::int64_t> availableCapacityForImportantUsage;
  std::optional<bool> isRootFileSystem;
  // The kernel name of the volume's block device ("vda").
  std::optional<std::string> deviceName;
};

// The overview made from reported values: nothing without a total of at least 1; otherwise the
// larger of the two available figures (capped at the total) is free, the difference between the
// two is purgeable, the rest used, and the name is `VolumeName::of` the values, an unlabelled
// root file system taking the name of `system`.
[[nodiscard]] std::optional<DiskVolumeSpaceOverview> volumeOverview(
    const DiskVolumeResourceValues& values, const OperatingSystemRelease& system = {});

// The capacity of the volume that holds `path`, or of its nearest existing ancestor. Nothing when
// the file system cannot be asked or reports no capacity.
[[nodiscard]] std::optional<DiskVolumeSpaceOverview> volumeOverview(
    std::string_view path, const DiskVolumeSources& sources = {});

// The mounted volumes that hold user files, the root file system first, the others by name in
// file-browser order; each mount point once. Holds the root volume alone when nothing else can be
// described.
[[nodiscard]] std::vector<DiskVolumeSpaceOverview> mountedLocalVolumes(
    const DiskVolumeSources& sources = {});

}  // namespace corvane::DiskUsageScanner
