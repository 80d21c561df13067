// The parallel phase of the interactive scan: running the workers, handing out folders first in,
// first out near the root and last in, first out below, and booking listed folders and mounted
// seeds into the records.

#include <algorithm>
#include <system_error>
#include <thread>

#include <CleanupKit/DiskUsage/Detail/InteractiveWalkCoordinator.hpp>
#include <CleanupKit/DiskUsage/Detail/InteractiveWalkListing.hpp>

namespace corvane::Detail {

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
      lastEmission_(MonotonicClock::now()) {
  DirRecord rootRecord;
  rootRecord.path = root_.path;
  rootRecord.ownAllocatedBytes = root_.allocatedBytes;
  rootRecord.liveAllocatedBytes = root_.allocatedBytes;
  dirRecords_.push_back(std::move(rootRecord));
  shallowQueue_.push_back(DirTask{0, root_.path, 0, root_.identity});
}

DiskUsageSnapshot InteractiveWalkCoordinator::run(MonotonicClock::time_point started) {
  std::vector<std::thread> helpers;
  for (std::int64_t worker = 1; worker < options_.workerCount(); ++worker) {
    try {
      helpers.emplace_back([this] { workerLoop(); });
    } catch (const std::system_error&) {
      break;  // fewer threads than asked for still finish the scan
    }
  }
  workerLoop();
  for (std::thread& helper : helpers) {
    helper.join();
  }
  DiskUsageSnapshot snapshot = buildFinalSnapshot(started);
  emitFinalProgress(snapshot);
  return snapshot;
}

void InteractiveWalkCoordinator::workerLoop() {
  Worker worker;
  while (std::optional<DirTask> task = nextTask()) {
    processDirectory(*task, worker);
  }
}

std::optional<DirTask> InteractiveWalkCoordinator::nextTask() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (cancelled()) {
      wasCancelled_ = true;
      shallowQueue_.clear();
      shallowHead_ = 0;
      deepStack_.clear();
      condition_.notify_all();
      return std::nullopt;
    }
    if (shallowHead_ < shallowQueue_.size()) {
      const std::size_t headBefore = shallowHead_;
      DirTask task = std::move(shallowQueue_[shallowHead_]);
      ++shallowHead_;
      // Consumed tasks are dropped only once they are many and at least half of the queue.
      if (headBefore >= 256 && 2 * shallowHead_ >= shallowQueue_.size()) {
        shallowQueue_.erase(shallowQueue_.begin(),
                            shallowQueue_.begin() + static_cast<std::ptrdiff_t>(shallowHead_));
        shallowHead_ = 0;
      }
      ++inFlight_;
      return task;
    }
    if (!deepStack_.empty()) {
      DirTask task = std::move(deepStack_.back());
      deepStack_.pop_back();
      ++inFlight_;
      return task;
    }
    if (inFlight_ == 0) {
      condition_.notify_all();
      return std::nullopt;
    }
    condition_.wait(lock);
  }
}

void InteractiveWalkCoordinator::bookEmpty(const DirTask& task, Listing& listing,
                                           DiskScanIssueSet issues) {
  listing.reset();
  listing.localIssues = issues;
  finishDirectory(task, listing);
}

void InteractiveWalkCoordinator::addLiveBytes(std::int64_t recordIndex, std::uint64_t allocated,
                                              std::uint64_t logical) {
  for (std::int64_t index = recordIndex; index >= 0; index = dirRecords_[index].parentIndex) {
    dirRecords_[index].liveAllocatedBytes += allocated;
    dirRecords_[index].liveLogicalBytes += logical;
  }
}

bool InteractiveWalkCoordinator::queuesEmpty() const {
  return shallowHead_ >= shallowQueue_.size() && deepStack_.empty();
}

void InteractiveWalkCoordinator::finishDirectory(const DirTask& task, Listing& listing) {
  std::optional<DiskUsageProgress> progress;
  {
    const std::lock_guard lock(mutex_);
    totalEntries_ += listing.entriesRead;
    {
      DirRecord& record = dirRecords_[task.recordIndex];
      record.ownAllocatedBytes += listing.ownAllocated;
      record.ownLogicalBytes += listing.ownLogical;
      record.ownHardLinkElsewhere += listing.ownHardLinkElsewhere;
      record.retainedFiles = std::move(listing.files);
      record.childPaths = std::move(listing.childPaths);
      record.visited = true;
      record.hasOmittedSmallChildren = record.hasOmittedSmallChildren || listing.omitted;
      record.issues.formUnion(listing.localIssues);
    }
    if (listing.ownAllocated != 0 || listing.ownLogical != 0) {
      addLiveBytes(task.recordIndex, listing.ownAllocated, listing.ownLogical);
    }
    const std::int64_t childDepth = task.depth + 1;
    bool madeTask = false;
    for (SubdirectoryEntry& subdirectory : listing.subdirs) {
      const auto index = static_cast<std::int64_t>(dirRecords_.size());
      DirRecord child;
      child.path = subdirectory.path;
      child.parentIndex = task.recordIndex;
      child.depth = childDepth;
      child.issues = subdirectory.issues;
      dirRecords_.push_back(std::move(child));
      dirRecords_[task.recordIndex].childDirIndices.push_back(index);
      if (subdirectory.shouldDescend && !wasCancelled_) {
        DirTask next{index, std::move(subdirectory.path), childDepth,
                     subdirectory.expectedIdentity};
        if (childDepth <= shallowQueueDepth) {
          shallowQueue_.push_back(std::move(next));
        } else {
          deepStack_.push_back(std::move(next));
        }
        madeTask = true;
      }
    }
    progress = takeDueProgress(task.path);
    --inFlight_;
    if (madeTask || (inFlight_ == 0 && queuesEmpty())) {
      condition_.notify_all();
    }
  }
  listing.reset();
  deliver(progress);
}

void InteractiveWalkCoordinator::mountSeedDirectory(const DirTask& task,
                                                    const DiskUsageSnapshot& seed,
                                                    const DiskUsageNode& seedRoot) {
  std::optional<DiskUsageProgress> progress;
  {
    const std::lock_guard lock(mutex_);
    totalEntries_ += std::max<std::int64_t>(static_cast<std::int64_t>(seed.nodes.size()), 1);
    DirRecord& record = dirRecords_[task.recordIndex];
    record.ownAllocatedBytes = seedRoot.allocatedBytes;
    record.ownLogicalBytes = seedRoot.logicalBytes;
    record.ownHardLinkElsewhere = seedRoot.hardLinkBytesCountedElsewhere;
    record.visited = true;
    record.hasOmittedSmallChildren = seedRoot.hasOmittedSmallChildren;
    record.issues.formUnion(seedRoot.issues);
    addLiveBytes(task.recordIndex, seedRoot.allocatedBytes, seedRoot.logicalBytes);
    mountedSeeds_.push_back(&seed);
    mountedSeedsByPath_.insert_or_assign(task.path, &seed);
    progress = takeDueProgress(task.path);
    --inFlight_;
    if (inFlight_ == 0 && queuesEmpty()) {
      condition_.notify_all();
    }
  }
  deliver(progress);
}

void InteractiveWalkCoordinator::emitProgressSnapshot(const std::string& currentPath, bool force) {
  std::optional<DiskUsageProgress> progress;
  {
    const std::lock_guard lock(mutex_);
    progress = force ? makeStampedProgress(currentPath) : takeDueProgress(currentPath);
  }
  deliver(progress);
}

std::optional<DiskUsageProgress> InteractiveWalkCoordinator::takeDueProgress(
    const std::string& currentPath) {
  if (MonotonicClock::now() - lastEmission_ < progressSpacing_) {
    return std::nullopt;
  }
  return makeStampedProgress(currentPath);
}

std::optional<DiskUsageProgress> InteractiveWalkCoordinator::makeStampedProgress(
    const std::string& currentPath) {
  std::optional<DiskUsageProgress> progress;
  if (onProgress_) {
    progress = makeLockedProgress(currentPath);
  }
  // Stamped after building: where a report takes longer than the spacing (a huge tree on a slow
  // machine), the workers still get the whole spacing to list folders before the next one.
  lastEmission_ = MonotonicClock::now();
  return progress;
}

void InteractiveWalkCoordinator::deliver(const std::optional<DiskUsageProgress>& progress) const {
  if (progress && onProgress_) {
    onProgress_(*progress);
  }
}

}  // namespace corvane::Detail
