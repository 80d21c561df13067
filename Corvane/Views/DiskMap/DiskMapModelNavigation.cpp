// Scope switches, rescans of the shown folder, drilling into folders with the rescan of folders
// whose small children were left out.
#include <algorithm>
#include <utility>

#include <PlatformKit/BackgroundTasks.hpp>
#include <PlatformKit/Path.hpp>

#include "Views/DiskMap/Detail/DiskMapExpansionMerge.hpp"
#include "Views/DiskMap/DiskMapModel.hpp"

namespace corvane {

// Switches the shown scope and drills into folders. A scope change cancels running jobs and
// advances generation_, so callbacks tagged with an older number are dropped; it then shows a
// reusable snapshot, or clears the map and perhaps scans. Drilling in shows the folder at once
// from the current snapshot. If small children were left out there, a background scan of that
// folder is merged into the snapshot later on the main thread.
void DiskMapModel::selectScope(std::string_view path) {
  const std::string root = Path::standardize(path);
  applyScopeSelection(root, classify(root));
}

void DiskMapModel::applyScopeSelection(std::string_view path, DiskScanScopeKind kind) {
  // Read first, because the steps below replace the journey it depends on.
  const bool autoScan = snapshot_ || !completedSnapshots_.empty() ||
                        scanJourney_.status() != ScanJourney::Status::idle;
  const std::string root = Path::standardize(path);
  // Choosing the same scope again from a subfolder does not stop here: with scope /a and current
  // folder /a/b, choosing /a goes on and leads back to /a.
  if (scanScopeURL_ == root && scopeKind_ == kind && currentPath_ == root && !isScanning_) {
    return;
  }
  cancelJobs();
  ++generation_;
  task_.reset();
  assign(isScanning_, false, Property::isScanning);
  assign(isBackgroundRefresh_, false, Property::isBackgroundRefresh);
  assign(scopeKind_, kind, Property::scopeKind);
  assign(scanScopeURL_, root, Property::scanScopeURL);
  requestedRoot_ = root;
  readEnvironment();
  if (std::optional<DiskUsageSnapshot> reusable = reusableSnapshot(root)) {
    const auto nodeCount = static_cast<std::int64_t>(reusable->nodes.size());
    const DiskUsageNode* reusedRoot = reusable->root();
    const std::uint64_t bytes = reusedRoot == nullptr ? 0 : reusedRoot->allocatedBytes;
    assign(snapshot_, Snapshot(std::make_shared<const DiskUsageSnapshot>(std::move(*reusable))),
           Property::snapshot);
    assign(currentPath_, std::optional<std::string>(snapshot_->rootPath), Property::currentPath);
    assign(scannedEntries_, std::max(scannedEntries_, nodeCount), Property::scannedEntries);
    assign(liveScannedBytes_, bytes, Property::liveScannedBytes);
    updateJourney([](ScanJourney& journey) { journey.finish(false); });
    updatePresentation();
    return;
  }
  clearMap();
  assign(scanJourney_, ScanJourney(), Property::scanJourney);
  if (autoScan) {
    scan(scanScopeURL_, false);
  }
}

void DiskMapModel::rescanCurrent() {
  scan(currentPath_ ? *currentPath_ : scanScopeURL_, true);
}

void DiskMapModel::open(const std::string& path) {
  if ((isScanning_ && !isBackgroundRefresh_) || !snapshot_) {
    return;
  }
  // A path the snapshot doesn't hold, or one that is a file, changes nothing.
  const DiskUsageNode* found = snapshot_->nodes.find(path);
  if (found == nullptr || !found->isDirectory) {
    return;
  }
  const bool expand = found->hasOmittedSmallChildren;
  if (expandTask_) {
    expandTask_->request_stop();
  }
  assign(currentPath_, std::optional<std::string>(path), Property::currentPath);
  updatePresentation();
  if (!expand) {
    return;
  }
  // Copies of a stop_source share one state, so a later open() can abandon this job through
  // expandTask_. The walk itself polls the task's own token; an abandoned walk's result is dropped
  // in finishExpansion.
  std::stop_source abandoned;
  expandTask_ = abandoned;
  tasks_->start([main = handle(), scan = scan_, path, generation = generation_,
                 abandoned = abandoned.get_token()](std::stop_token destroyed) {
    DiskUsageSnapshot result = scan(path, DiskInteractiveScanOptions::folderRescan(), {}, {},
                                    [&destroyed] { return destroyed.stop_requested(); });
    main.post([generation, path, abandoned, result = std::move(result)](DiskMapModel& model) {
      model.finishExpansion(generation, path, abandoned, result);
    });
  });
}

void DiskMapModel::finishExpansion(std::int64_t generation, const std::string& path,
                                   const std::stop_token& job, DiskUsageSnapshot result) {
  if (job.stop_requested() || generation != generation_ || !snapshot_) {
    return;
  }
  const DiskUsageNode* shownRoot = snapshot_->root();
  // Taken from the old map, before the merge replaces snapshot_, so that expanding a truncated map
  // doesn't file it among the completed ones.
  const bool shownWasComplete = shownRoot != nullptr && !shownRoot->hasTruncatedWalk();
  const Snapshot merged =
      std::make_shared<const DiskUsageSnapshot>(DiskMapExpansionMerge::merged(*snapshot_, result));
  assign(snapshot_, merged, Property::snapshot);
  if (shownWasComplete) {
    completedSnapshots_[merged->rootPath] = merged;
  }
  // The user may have moved to another folder meanwhile; the merged data is kept, but the view
  // needs rebuilding only for the folder that was expanded.
  if (currentPath_ == path) {
    updatePresentation();
  }
}

}  // namespace corvane
