// The parallel phase of the interactive scan: running the workers, and booking listed folders
// and mounted seeds into the records.

#include <algorithm>
#include <system_error>
#include <thread>

#include <CleanupKit/DiskUsage/Detail/InteractiveWalkCoordinator.hpp>
#include <CleanupKit/DiskUsage/Detail/InteractiveWalkListing.hpp>

namespace corvane::Detail {

// Members are initialised in the order of their declaration, so the first task must read `root_`:
// the parameter `root` has been moved from by then. The scheduler is given at least one worker
// even when the options ask for none. Starting `lastEmission_` at the present time makes the first
// running report wait a whole spacing.
InteractiveWalkCoordinator::InteractiveWalkCoordinator(
    Root root, const DiskInteractiveScanOptions& options,
    std::unordered_map<std::string, const DiskUsageSnapshot*> seedByRootPath,
    const DiskUsageProgressHandler& onProgress,
    const DiskUsageScanner::CancellationPoll& isCancelled, const DatalessProbe& isDataless,
    MonotonicClock::duration progressSpacing)
    : root_(std::move(root)),
      options_(options),
      seedByRootPath_(std::move(seedByRootPath)),
      onProgress_(onProgress),
      isCancelled_(isCancelled),
      isDataless_(isDataless),
      reader_([this] { return cancelled(); }),
      progressSpacing_(progressSpacing),
      scheduler_(static_cast<std::size_t>(std::max<std::int64_t>(options_.workerCount(), 1)),
                 DirTask{0, root_.path, 0, root_.identity}, [this] { return cancelled(); }),
      lastEmission_(MonotonicClock::now().time_since_epoch().count()) {
  // This must be the first claim, since the first task names record 0. The root's own blocks are
  // entered here because its listing covers only what lies below it.
  dirRecords_.construct(dirRecords_.claim(1),
                        DirRecord{.path = root_.path,
                                  .ownAllocatedBytes = root_.allocatedBytes,
                                  .liveAllocatedBytes = root_.allocatedBytes});
}

// The calling thread works as worker 0, so a worker count of 4 starts three helpers. The final
// snapshot is built after every helper has been joined, when no worker is writing records any
// more.
DiskUsageSnapshot InteractiveWalkCoordinator::run(MonotonicClock::time_point started) {
  std::vector<std::thread> helpers;
  for (std::int64_t worker = 1; worker < options_.workerCount(); ++worker) {
    try {
      helpers.emplace_back([this, worker] { workerLoop(static_cast<std::size_t>(worker)); });
    } catch (const std::system_error&) {
      break;  // fewer threads than asked for still finish the scan
    }
  }
  workerLoop(0);
  for (std::thread& helper : helpers) {
    helper.join();
  }
  DiskUsageSnapshot snapshot = buildFinalSnapshot(started);
  emitFinalProgress(snapshot);
  return snapshot;
}

void InteractiveWalkCoordinator::workerLoop(std::size_t workerIndex) {
  Worker worker;
  worker.index = workerIndex;
  while (std::optional<DirTask> task = scheduler_.nextTask(workerIndex)) {
    processDirectory(*task, worker);
  }
}

// Books a folder without any listing. Going through `finishDirectory` still publishes the record
// and reports the task to the scheduler as finished.
void InteractiveWalkCoordinator::bookEmpty(const DirTask& task, Worker& worker,
                                           DiskScanIssueSet issues) {
  worker.listing.reset();
  worker.listing.localIssues = issues;
  finishDirectory(task, worker);
}

// Adds to the anchor and then follows the parent indices up to the root, whose parent is -1. With
// a live depth of 4, a folder at depth 6 starts at its ancestor of depth 4, so five records
// change. The additions are atomic because workers in different branches share ancestors.
void InteractiveWalkCoordinator::addLiveBytes(const DirRecord& record, std::uint64_t allocated,
                                              std::uint64_t logical) {
  // Only reports read live totals, and only down to the live depth.
  if (!onProgress_ || (allocated == 0 && logical == 0)) {
    return;
  }
  for (std::int64_t index = record.liveAnchorIndex; index >= 0;
       index = dirRecords_[static_cast<std::size_t>(index)].parentIndex) {
    DirRecord& ancestor = dirRecords_[static_cast<std::size_t>(index)];
    std::atomic_ref(ancestor.liveAllocatedBytes).fetch_add(allocated, std::memory_order_relaxed);
    std::atomic_ref(ancestor.liveLogicalBytes).fetch_add(logical, std::memory_order_relaxed);
  }
}

void InteractiveWalkCoordinator::finishDirectory(const DirTask& task, Worker& worker) {
  Listing& listing = worker.listing;
  totalEntries_.fetch_add(listing.entriesRead, std::memory_order_relaxed);
  const auto recordIndex = static_cast<std::size_t>(task.recordIndex);
  DirRecord& record = dirRecords_[recordIndex];
  // Added rather than assigned, because the root's record already holds its own blocks.
  record.ownAllocatedBytes += listing.ownAllocated;
  record.ownLogicalBytes += listing.ownLogical;
  record.ownHardLinkElsewhere += listing.ownHardLinkElsewhere;
  record.retainedFiles = std::move(listing.files);
  record.childPaths = listing.childPaths;
  record.hasOmittedSmallChildren = record.hasOmittedSmallChildren || listing.omitted;
  record.issues.formUnion(listing.localIssues);

  const std::int64_t childDepth = task.depth + 1;
  // After a cancellation the child records are still constructed, as the table demands for every
  // claimed index, but no more tasks are made.
  const bool makeTasks = !scheduler_.wasCancelled();
  // One claim for all children keeps their indices consecutive, so a start and a count describe
  // them: three subfolders claimed at 10 get 10, 11 and 12. `record` stays valid because table
  // elements never move.
  const std::size_t firstChild = dirRecords_.claim(listing.subdirs.size());
  record.firstChildIndex = static_cast<std::int64_t>(firstChild);
  record.childDirCount = static_cast<std::int64_t>(listing.subdirs.size());
  for (std::size_t position = 0; position < listing.subdirs.size(); ++position) {
    SubdirectoryEntry& subdirectory = listing.subdirs[position];
    const std::size_t index = firstChild + position;
    const auto signedIndex = static_cast<std::int64_t>(index);
    // The path is copied here and moved into the task below, so the record must be constructed
    // first. A child at depth 4 is its own anchor; one at depth 5 takes over its parent's.
    dirRecords_.construct(
        index,
        DirRecord{.path = subdirectory.path,
                  .parentIndex = task.recordIndex,
                  .depth = childDepth,
                  .liveAnchorIndex = childDepth <= liveDepth ? signedIndex : record.liveAnchorIndex,
                  .issues = subdirectory.issues});
    if (subdirectory.shouldDescend && makeTasks) {
      worker.madeTasks.push_back(DirTask{signedIndex, std::move(subdirectory.path), childDepth,
                                         subdirectory.expectedIdentity});
    }
  }
  // Passes the listing's sums and not the record's, which for the root include its own blocks;
  // those were put into the live totals at construction and would count twice.
  addLiveBytes(record, listing.ownAllocated, listing.ownLogical);
  listing.reset();
  completeBooking(task, record, worker);
}

// Books a folder from an earlier snapshot instead of listing it. No child records are claimed; the
// record keeps a pointer to the seed, which must therefore outlive the scan.
void InteractiveWalkCoordinator::mountSeedDirectory(const DirTask& task, Worker& worker,
                                                    const DiskUsageSnapshot& seed,
                                                    const DiskUsageNode& seedRoot) {
  // A seed without nodes still counts as one entry.
  totalEntries_.fetch_add(std::max<std::int64_t>(static_cast<std::int64_t>(seed.nodes.size()), 1),
                          std::memory_order_relaxed);
  DirRecord& record = dirRecords_[static_cast<std::size_t>(task.recordIndex)];
  record.ownAllocatedBytes = seedRoot.allocatedBytes;
  record.ownLogicalBytes = seedRoot.logicalBytes;
  record.ownHardLinkElsewhere = seedRoot.hardLinkBytesCountedElsewhere;
  record.hasOmittedSmallChildren = seedRoot.hasOmittedSmallChildren;
  record.issues.formUnion(seedRoot.issues);
  record.mountedSeed = &seed;
  addLiveBytes(record, seedRoot.allocatedBytes, seedRoot.logicalBytes);
  completeBooking(task, record, worker);
}

void InteractiveWalkCoordinator::completeBooking(const DirTask& task, DirRecord& record,
                                                 Worker& worker) {
  // The release store publishes every field written before it to a reader that sees the flag with
  // acquire order, so the booking must be complete by now. It also comes before the subfolder
  // tasks are handed over.
  std::atomic_ref(record.visited).store(true, std::memory_order_release);
  scheduler_.finishTask(worker.index, worker.madeTasks);
  // Comes last, so other workers can already take the new tasks while this one builds a report and
  // runs the handler.
  deliver(takeDueProgress(task.path));
}

void InteractiveWalkCoordinator::emitProgressSnapshot(const std::string& currentPath, bool force) {
  deliver(force ? makeStampedProgress(currentPath) : takeDueProgress(currentPath));
}

std::optional<DiskUsageProgress> InteractiveWalkCoordinator::takeDueProgress(
    const std::string& currentPath) {
  const auto due = [&] {
    const MonotonicClock::time_point last(
        MonotonicClock::duration(lastEmission_.load(std::memory_order_acquire)));
    return MonotonicClock::now() - last >= progressSpacing_;
  };
  // The flag is tried only when a report is due, and a worker that finds it taken goes back to
  // listing instead of waiting.
  if (!due() || emitting_.exchange(true, std::memory_order_acquire)) {
    return std::nullopt;
  }
  // Another worker may have reported between the first look and the claim.
  std::optional<DiskUsageProgress> progress;
  // With a spacing of 250 ms, two workers may both see 260 ms passed. The first reports and renews
  // the stamp; the second then gets the flag, sees only a few milliseconds and leaves without a
  // report.
  if (due()) {
    progress = makeStampedProgress(currentPath);
  }
  emitting_.store(false, std::memory_order_release);
  return progress;
}

// The time is stamped even without a handler, so `takeDueProgress` still turns most calls away at
// its first look.
std::optional<DiskUsageProgress> InteractiveWalkCoordinator::makeStampedProgress(
    const std::string& currentPath) {
  std::optional<DiskUsageProgress> progress;
  if (onProgress_) {
    progress = makeLiveProgress(currentPath);
  }
  // Stamped after building: where a report takes longer than the spacing (a huge tree on a slow
  // machine), the workers still get the whole spacing to list folders before the next one.
  lastEmission_.store(MonotonicClock::now().time_since_epoch().count(), std::memory_order_release);
  return progress;
}

void InteractiveWalkCoordinator::deliver(const std::optional<DiskUsageProgress>& progress) const {
  if (progress && onProgress_) {
    onProgress_(*progress);
  }
}

}  // namespace corvane::Detail
