// The state of one interactive disk usage scan: directory records, the queues of folders waiting
// for a worker, the sets that list each folder once and count each hard-linked file once, and
// the mounted seed snapshots. Workers list folders in parallel; everything they share is guarded
// by one condition lock, except the two identity sets, which have a lock each.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <CleanupKit/Detail/DiskScanSupport.hpp>
#include <CleanupKit/DiskUsage/Detail/DirectoryEntryReader.hpp>
#include <CleanupKit/DiskUsage/DiskUsageScanner.hpp>

namespace corvane::Detail {

// One directory met by the scan; index 0 is the root.
struct DirRecord {
  std::string path;
  std::int64_t parentIndex = -1;
  std::int64_t depth = 0;
  // Sizes of the directory's own non-directory entries (for the root also its own blocks, for a
  // mounted seed the seed root's figures).
  std::uint64_t ownAllocatedBytes = 0;
  std::uint64_t ownLogicalBytes = 0;
  std::uint64_t ownHardLinkElsewhere = 0;
  // Running totals of the whole subtree booked so far, for live reports.
  std::uint64_t liveAllocatedBytes = 0;
  std::uint64_t liveLogicalBytes = 0;
  std::vector<std::int64_t> childDirIndices;
  // The nodes of the directory's retained non-directory entries, already in the form of final map
  // entries so that the final snapshot only relinks them; built by the worker that listed it.
  DiskUsageNodeMap retainedFiles;
  // The paths of the child records in `childDirIndices` order, then those of the retained files in
  // the order they were retained.
  std::vector<std::string> childPaths;
  DiskScanIssueSet issues;
  bool hasOmittedSmallChildren = false;
  // Booked: listed, skipped as a duplicate, failed, or mounted from a seed.
  bool visited = false;
};

// One directory waiting for a worker.
struct DirTask {
  std::int64_t recordIndex = 0;
  std::string path;
  std::int64_t depth = 0;
  // What the directory must still be when it is opened.
  std::optional<FileIdentity> expectedIdentity;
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
  // Directories down to this depth are listed first in, first out; deeper ones last in, first
  // out.
  static constexpr std::int64_t shallowQueueDepth = 4;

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
  // passed since the last one.
  void emitProgressSnapshot(const std::string& currentPath, bool force);

 private:
  struct Listing;
  struct Worker;

  void workerLoop();
  [[nodiscard]] std::optional<DirTask> nextTask();
  void processDirectory(const DirTask& task, Worker& worker);
  void listEntries(const DirTask& task, dev_t device, std::vector<ParsedEntry>& entries,
                   Listing& listing);
  void addDirectoryEntry(const DirTask& task, dev_t device, const ParsedEntry& entry,
                         Listing& listing);
  void addOtherEntry(const DirTask& task, dev_t device, const ParsedEntry& entry, Listing& listing);
  void bookEmpty(const DirTask& task, Listing& listing, DiskScanIssueSet issues);
  // Books the listing into the task's record and leaves `listing` empty for the next folder.
  void finishDirectory(const DirTask& task, Listing& listing);
  void mountSeedDirectory(const DirTask& task, const DiskUsageSnapshot& seed,
                          const DiskUsageNode& seedRoot);
  void addLiveBytes(std::int64_t recordIndex, std::uint64_t allocated, std::uint64_t logical);
  [[nodiscard]] bool queuesEmpty() const;
  [[nodiscard]] bool cancelled() const { return isCancelled_ && isCancelled_(); }
  [[nodiscard]] bool isDatalessEntry(const ParsedEntry& entry) const;

  // Live and final snapshots.
  // With the lock held: a report when the spacing has passed since the last one.
  [[nodiscard]] std::optional<DiskUsageProgress> takeDueProgress(const std::string& currentPath);
  // With the lock held: a report now (none without a handler), and the emission time.
  [[nodiscard]] std::optional<DiskUsageProgress> makeStampedProgress(
      const std::string& currentPath);
  [[nodiscard]] DiskUsageProgress makeLockedProgress(const std::string& currentPath) const;
  void buildLiveSubtree(std::int64_t recordIndex, DiskUsageNodeMap& nodes) const;
  static void copyShallowSeedSubtree(const DiskUsageSnapshot& seed, const std::string& path,
                                     std::int64_t remainingDepth, DiskUsageNodeMap& nodes);
  [[nodiscard]] DiskUsageSnapshot buildFinalSnapshot(MonotonicClock::time_point started);
  void emitFinalProgress(DiskUsageSnapshot& snapshot);
  void deliver(const std::optional<DiskUsageProgress>& progress) const;

  // Fixed after set-up; read without a lock.
  const Root root_;
  const DiskInteractiveScanOptions options_;
  const std::unordered_map<std::string, const DiskUsageSnapshot*> seedByRootPath_;
  const DiskUsageProgressHandler& onProgress_;
  const DiskUsageScanner::CancellationPoll& isCancelled_;
  const DatalessProbe& isDataless_;
  const DirectoryEntryReader reader_;
  const MonotonicClock::duration progressSpacing_;

  // Guarded by mutex_.
  mutable std::mutex mutex_;
  std::condition_variable condition_;
  std::vector<DirTask> shallowQueue_;
  std::size_t shallowHead_ = 0;
  std::vector<DirTask> deepStack_;
  std::int64_t inFlight_ = 0;
  bool wasCancelled_ = false;
  // A deque, so records never move while the list grows under the lock.
  std::deque<DirRecord> dirRecords_;
  std::vector<const DiskUsageSnapshot*> mountedSeeds_;
  std::unordered_map<std::string, const DiskUsageSnapshot*> mountedSeedsByPath_;
  std::int64_t totalEntries_ = 0;
  MonotonicClock::time_point lastEmission_;
  mutable std::size_t lastLiveNodeCount_ = 0;

  std::mutex visitedDirsLock_;
  std::unordered_set<FileIdentity> visitedDirectories_;
  std::mutex hardLinkLock_;
  std::unordered_set<FileIdentity> visitedHardLinks_;
};

}  // namespace corvane::Detail
