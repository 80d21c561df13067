// The state of one interactive disk usage scan: directory records, the scheduler that hands
// folders to the workers, the sets that list each folder once and count each hard-linked file
// once, and the mounted seed snapshots. Workers list and book folders in parallel without a
// common lock: each record is written by the worker that books it and then published, the live
// totals are atomic counters, and a progress report is built by one worker at a time from what
// has been published.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include <CleanupKit/Detail/DiskScanSupport.hpp>
#include <CleanupKit/DiskUsage/Detail/AppendOnlyTable.hpp>
#include <CleanupKit/DiskUsage/Detail/ConcurrentIdentitySet.hpp>
#include <CleanupKit/DiskUsage/Detail/DirectoryEntryReader.hpp>
#include <CleanupKit/DiskUsage/Detail/InteractiveWalkScheduler.hpp>
#include <CleanupKit/DiskUsage/DiskUsageScanner.hpp>

namespace corvane::Detail {

// One directory met by the scan; index 0 is the root. `path`, `parentIndex`, `depth` and
// `liveAnchorIndex` are fixed by the booking of the parent; the rest is written by the worker that
// books this directory before it sets `visited` with release order, and live reports read it only
// after seeing `visited`. The live totals are atomic counters that the bookings below add to.
struct DirRecord {
  std::string path;
  std::int64_t parentIndex = -1;
  std::int64_t depth = 0;
  // The nearest record, this one included, whose live totals the live reports read.
  std::int64_t liveAnchorIndex = 0;
  DiskScanIssueSet issues;
  // Sizes of the directory's own non-directory entries (for the root also its own blocks, for a
  // mounted seed the seed root's figures).
  std::uint64_t ownAllocatedBytes = 0;
  std::uint64_t ownLogicalBytes = 0;
  std::uint64_t ownHardLinkElsewhere = 0;
  // Running totals of the whole subtree booked so far, for live reports; kept down to the live
  // depth only, where a deeper booking adds to its anchor and the anchor's ancestors.
  std::uint64_t liveAllocatedBytes = 0;
  std::uint64_t liveLogicalBytes = 0;
  // The child records, claimed together: indices `firstChildIndex` up to before
  // `firstChildIndex + childDirCount`.
  std::int64_t firstChildIndex = 0;
  std::int64_t childDirCount = 0;
  // The nodes of the directory's retained non-directory entries, in the order of their paths in
  // `childPaths`; built by the worker that listed it, and taken over whole by the final snapshot.
  std::vector<DiskUsageNode> retainedFiles;
  // The paths of the child records in index order, then those of the retained files in
  // the order they were retained.
  DiskUsageChildPaths childPaths;
  // The seed that stands in for the directory, when one was mounted here.
  const DiskUsageSnapshot* mountedSeed = nullptr;
  bool hasOmittedSmallChildren = false;
  // Booked: listed, skipped as a duplicate, failed, or mounted from a seed.
  bool visited = false;
};

// A subdirectory found while listing a directory, handed to the booking.
struct SubdirectoryEntry {
  std::string path;
  FileIdentity expectedIdentity;
  DiskScanIssueSet issues;
  bool shouldDescend = false;
};

class InteractiveWalkCoordinator {
 public:
  static constexpr std::size_t bufferSize = 65'536;
  // Records shallower than this show their children in live reports, so live totals are kept for
  // records down to this depth only.
  static constexpr std::int64_t liveDepth = 4;

  struct Root {
    std::string path;
    dev_t device = 0;
    FileIdentity identity;
    std::uint64_t allocatedBytes = 0;
  };

  static constexpr MonotonicClock::duration defaultProgressSpacing = std::chrono::milliseconds(250);

  // `seedByRootPath` maps accepted seed paths to snapshots, and the callbacks are references:
  // all must outlive the coordinator. Running reports are at least `progressSpacing` apart.
  InteractiveWalkCoordinator(
      Root root, const DiskInteractiveScanOptions& options,
      std::unordered_map<std::string, const DiskUsageSnapshot*> seedByRootPath,
      const DiskUsageProgressHandler& onProgress,
      const DiskUsageScanner::CancellationPoll& isCancelled, const DatalessProbe& isDataless,
      MonotonicClock::duration progressSpacing = defaultProgressSpacing);

  InteractiveWalkCoordinator(const InteractiveWalkCoordinator&) = delete;
  InteractiveWalkCoordinator& operator=(const InteractiveWalkCoordinator&) = delete;

  // Runs the workers until every directory is booked or the scan is cancelled, then builds the
  // final snapshot and delivers the final report. `started` is the monotonic start of the call.
  [[nodiscard]] DiskUsageSnapshot run(MonotonicClock::time_point started);

  // Builds and delivers a report now (the initial one, with `force`), or when the spacing has
  // passed since the last one and no other worker is building one.
  void emitProgressSnapshot(const std::string& currentPath, bool force);

 private:
  struct Listing;
  struct Worker;

  void workerLoop(std::size_t workerIndex);
  void processDirectory(const DirTask& task, Worker& worker);
  void listEntries(const DirTask& task, dev_t device, std::vector<ParsedEntry>& entries,
                   Listing& listing);
  void addDirectoryEntry(const DirTask& task, dev_t device, const ParsedEntry& entry,
                         Listing& listing);
  void addOtherEntry(const DirTask& task, dev_t device, const ParsedEntry& entry, Listing& listing);
  void bookEmpty(const DirTask& task, Worker& worker, DiskScanIssueSet issues);
  // Books the worker's listing into the task's record, queues the subfolders to list and leaves
  // the listing empty for the next folder.
  void finishDirectory(const DirTask& task, Worker& worker);
  void mountSeedDirectory(const DirTask& task, Worker& worker, const DiskUsageSnapshot& seed,
                          const DiskUsageNode& seedRoot);
  // Publishes the booked record, hands the worker's new tasks to the scheduler and reports when
  // a report is due.
  void completeBooking(const DirTask& task, DirRecord& record, Worker& worker);
  void addLiveBytes(const DirRecord& record, std::uint64_t allocated, std::uint64_t logical);
  [[nodiscard]] bool cancelled() const { return isCancelled_ && isCancelled_(); }
  [[nodiscard]] bool isDatalessEntry(const ParsedEntry& entry) const;

  // Live and final snapshots.
  // A report when the spacing has passed since the last one and no other is being built.
  [[nodiscard]] std::optional<DiskUsageProgress> takeDueProgress(const std::string& currentPath);
  // A report now (none without a handler), and the emission time.
  [[nodiscard]] std::optional<DiskUsageProgress> makeStampedProgress(
      const std::string& currentPath);
  [[nodiscard]] DiskUsageProgress makeLiveProgress(const std::string& currentPath);
  void buildLiveSubtree(std::int64_t recordIndex, DiskUsageNodeMap& nodes);
  static void copyShallowSeedSubtree(const DiskUsageSnapshot& seed, const std::string& path,
                                     std::int64_t remainingDepth, DiskUsageNodeMap& nodes);
  [[nodiscard]] DiskUsageSnapshot buildFinalSnapshot(MonotonicClock::time_point started);
  void emitFinalProgress(DiskUsageSnapshot& snapshot);
  void deliver(const std::optional<DiskUsageProgress>& progress) const;

  // Fixed after set-up; read without a lock.
  const Root root_;
  const DiskInteractiveScanOptions options_;
  const std::unordered_map<std::string, const DiskUsageSnapshot*> seedByRootPath_;
  // Copies, so a caller may pass temporaries (an empty probe written `{}`).
  const DiskUsageProgressHandler onProgress_;
  const DiskUsageScanner::CancellationPoll isCancelled_;
  const DatalessProbe isDataless_;
  const DirectoryEntryReader reader_;
  const MonotonicClock::duration progressSpacing_;

  InteractiveWalkScheduler scheduler_;
  AppendOnlyTable<DirRecord> dirRecords_;
  std::atomic<std::int64_t> totalEntries_ = 0;
  std::atomic<MonotonicClock::rep> lastEmission_;
  // Set while a worker builds a running report.
  std::atomic<bool> emitting_ = false;
  std::atomic<std::size_t> lastLiveNodeCount_ = 0;
  ConcurrentIdentitySet visitedDirectories_;
  ConcurrentIdentitySet visitedHardLinks_;
};

}  // namespace corvane::Detail
