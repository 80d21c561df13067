// Starting, running, stopping and finishing the scope scan, and the live partial maps.
#include <algorithm>
#include <chrono>
#include <utility>

#include <PlatformKit/BackgroundTasks.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/UtilityPriority.hpp>

#include "Views/DiskMap/DiskMapModel.hpp"

namespace corvane {

namespace {

constexpr Clock::Duration firstLiveMapDelay = std::chrono::milliseconds(850);
constexpr Clock::Duration liveMapInterval = std::chrono::milliseconds(1800);

std::uint64_t rootBytes(const DiskUsageSnapshot& snapshot) {
  const DiskUsageNode* root = snapshot.root();
  return root == nullptr ? 0 : root->allocatedBytes;
}

}  // namespace

void DiskMapModel::scan(std::string_view path, bool forceFullRescan) {
  cancelJobs();
  const std::int64_t generation = ++generation_;
  const std::string root = Path::standardize(path);
  assign(scopeKind_, classify(root), Property::scopeKind);
  requestedRoot_ = root;
  assign(scanScopeURL_, root, Property::scanScopeURL);
  readEnvironment();

  std::vector<DiskUsageSnapshot> seeds;
  bool backgroundRefresh = false;
  if (forceFullRescan && snapshot_ && snapshot_->rootPath == root) {
    backgroundRefresh = true;
  } else if (!forceFullRescan) {
    if (std::optional<DiskUsageSnapshot> reusable = reusableSnapshot(root)) {
      assign(snapshot_, Snapshot(std::make_shared<const DiskUsageSnapshot>(std::move(*reusable))),
             Property::snapshot);
      assign(currentPath_, std::optional<std::string>(snapshot_->rootPath), Property::currentPath);
      assign(isScanning_, false, Property::isScanning);
      assign(isBackgroundRefresh_, false, Property::isBackgroundRefresh);
      updateJourney([](ScanJourney& journey) { journey.finish(false); });
      updatePresentation();
      return;
    }
    seeds = availableSeedSubtrees(root);
  }
  if (!backgroundRefresh) {
    std::stable_sort(seeds.begin(), seeds.end(),
                     [](const DiskUsageSnapshot& a, const DiskUsageSnapshot& b) {
                       return rootBytes(a) > rootBytes(b);
                     });
    if (!seeds.empty()) {
      assign(liveScannedBytes_, rootBytes(seeds.front()), Property::liveScannedBytes);
      assign(scannedEntries_, static_cast<std::int64_t>(seeds.front().nodes.size()),
             Property::scannedEntries);
    } else {
      clearMap();
    }
  }
  assign(isBackgroundRefresh_, backgroundRefresh, Property::isBackgroundRefresh);
  coldScanStartedAt_ = clock_->monotonicNow();
  lastLiveMapRender_ = coldScanStartedAt_;
  updateJourney([&](ScanJourney& journey) {
    journey.begin({std::string(stageFileMetadata), std::string(stageSpaceMap)}, false,
                  clock_->now());
  });
  assign(isScanning_, true, Property::isScanning);
  startScanJob(generation, std::move(seeds));
}

void DiskMapModel::startScanJob(std::int64_t generation, std::vector<DiskUsageSnapshot> seeds) {
  liveProgress_ = std::make_unique<SnapshotRelay<DiskUsageProgress>>(
      mainQueue_, clock_, Clock::Duration::zero(),
      [this, generation](std::shared_ptr<const DiskUsageProgress> progress) {
        applyProgress(generation, progress);
      });
  task_ = tasks_->start([main = handle(), scan = scan_, coordinator = &coordinator_,
                         publish = liveProgress_->publisher(), root = scanScopeURL_,
                         seeds = std::move(seeds), generation](std::stop_token stop) {
    std::optional<DiskUsageSnapshot> result =
        coordinator->withPermit(true, stop, [&]() -> DiskUsageSnapshot {
          main.post(
              [generation](DiskMapModel& model) { model.beginFileMetadataStage(generation); });
          lowerCurrentThreadPriority();
          const DiskUsageProgressHandler onProgress =
              [&publish](const DiskUsageProgress& progress) {
                publish(std::make_shared<const DiskUsageProgress>(progress));
              };
          return scan(root, DiskInteractiveScanOptions::scopeScan(), seeds, onProgress,
                      [&stop] { return stop.stop_requested(); });
        });
    main.post([generation, result = std::move(result), stop](DiskMapModel& model) mutable {
      model.finishScan(generation, std::move(result), stop);
    });
  });
}

void DiskMapModel::beginFileMetadataStage(std::int64_t generation) {
  if (generation == generation_) {
    updateJourney([](ScanJourney& journey) { journey.start(stageFileMetadata); });
  }
}

void DiskMapModel::applyProgress(std::int64_t generation,
                                 const std::shared_ptr<const DiskUsageProgress>& report) {
  const DiskUsageProgress& progress = *report;
  if (generation != generation_ || !isScanning_ ||
      scanJourney_.status() != ScanJourney::Status::running) {
    return;
  }
  assign(scannedEntries_, progress.entries, Property::scannedEntries);
  if (const DiskUsageNode* root = progress.snapshot.root()) {
    assign(liveScannedBytes_, root->allocatedBytes, Property::liveScannedBytes);
  }
  if (isBackgroundRefresh_) {
    return;
  }
  const Clock::Instant now = clock_->monotonicNow();
  const DiskUsageNode* partialRoot = progress.snapshot.root();
  const bool show = snapshot_ ? now - lastLiveMapRender_ >= liveMapInterval
                              : now - coldScanStartedAt_ >= firstLiveMapDelay &&
                                    partialRoot != nullptr && partialRoot->allocatedBytes > 0;
  if (!show) {
    return;
  }
  lastLiveMapRender_ = now;
  // Shares the report's snapshot rather than copying it.
  assign(snapshot_, Snapshot(report, &report->snapshot), Property::snapshot);
  assign(currentPath_, std::optional<std::string>(snapshot_->rootPath), Property::currentPath);
  updatePresentation();
}

void DiskMapModel::finishScan(std::int64_t generation, std::optional<DiskUsageSnapshot> result,
                              const std::stop_token& job) {
  if (generation != generation_) {
    return;
  }
  readEnvironment();
  const bool cancelled = job.stop_requested();
  bool truncatedRoot = false;
  if (!result) {
    assign(isScanning_, false, Property::isScanning);
    assign(isBackgroundRefresh_, false, Property::isBackgroundRefresh);
  } else {
    const Snapshot shown = std::make_shared<const DiskUsageSnapshot>(std::move(*result));
    const DiskUsageNode* root = shown->root();
    truncatedRoot = root != nullptr && root->hasTruncatedWalk();
    assign(scannedEntries_,
           std::max(scannedEntries_, static_cast<std::int64_t>(shown->nodes.size()) - 1),
           Property::scannedEntries);
    if (root != nullptr) {
      assign(liveScannedBytes_, root->allocatedBytes, Property::liveScannedBytes);
    }
    assign(snapshot_, shown, Property::snapshot);
    if (!(isBackgroundRefresh_ && currentPath_ && shown->nodes.contains(*currentPath_))) {
      assign(currentPath_, std::optional<std::string>(shown->rootPath), Property::currentPath);
    }
    assign(isScanning_, false, Property::isScanning);
    assign(isBackgroundRefresh_, false, Property::isBackgroundRefresh);
    if (!cancelled && root != nullptr && !truncatedRoot) {
      storeCompletedSnapshot(shown);
    }
    if (!cancelled) {
      const std::optional<std::uint64_t> bytes =
          root == nullptr ? std::nullopt : std::optional<std::uint64_t>(root->allocatedBytes);
      updateJourney([&](ScanJourney& journey) {
        journey.complete(stageFileMetadata, scannedEntries_, bytes, truncatedRoot);
        journey.start(stageSpaceMap);
      });
    }
    updatePresentation();
  }
  if (cancelled) {
    updateJourney([](ScanJourney& journey) { journey.stop(); });
  } else {
    const auto count =
        static_cast<std::int64_t>(children_.size()) + (presentation_.unaccountedBytes > 0 ? 1 : 0);
    updateJourney([&](ScanJourney& journey) {
      journey.complete(stageSpaceMap, count, std::nullopt, false);
      journey.finish(truncatedRoot);
    });
  }
  task_.reset();
}

void DiskMapModel::stop() {
  updateJourney([](ScanJourney& journey) { journey.stop(); });
  cancelJobs();
  assign(isScanning_, false, Property::isScanning);
  assign(isBackgroundRefresh_, false, Property::isBackgroundRefresh);
}

}  // namespace corvane
