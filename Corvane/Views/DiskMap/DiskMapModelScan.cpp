// Starting, running, stopping and finishing the scope scan, and the live partial maps.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <utility>

#include <PlatformKit/BackgroundTasks.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/UtilityPriority.hpp>

#include "Views/DiskMap/DiskMapModel.hpp"

namespace corvane {

namespace {

// Runs the scope scan as a background job and brings its progress and result back to the main
// thread. scan() settles whether a stored map can be reused, whether the shown map stays up during
// a refresh, or whether a fresh walk starts from seeds; startScanJob() then launches the walk.
// LiveMapPacing decides on the walk's thread which reports carry a full partial map, guided by
// atomics the main thread updates. Each callback carries the generation it was started with and
// does nothing once generation_ has moved on.
constexpr Clock::Duration firstLiveMapDelay = std::chrono::milliseconds(850);
constexpr Clock::Duration liveMapInterval = std::chrono::milliseconds(1800);

std::uint64_t rootBytes(const DiskUsageSnapshot& snapshot) {
  const DiskUsageNode* root = snapshot.root();
  return root == nullptr ? 0 : root->allocatedBytes;
}

// What the main thread tells the walk about the live maps it was sent: the newest one it has
// taken, whether it is still building one and when it finished the last.
struct LiveMapProgress {
  // Sequence number of the newest map taken. Numbers start at 1, so 0 means none was taken yet.
  std::atomic<std::uint64_t> taken{0};
  std::atomic<bool> building{false};
  std::atomic<Clock::Instant::rep> builtAt{0};
};

// Decides, on the walk's thread, which reports become live maps: the first one with bytes after
// a short delay when no map is shown yet, then one per interval counted from when the main thread
// finished building the previous one; none while it builds one, and none for a background
// refresh. While a map still waits for the main thread, every newer report carries its own, so
// the newest map replaces it. The scanner's reports come one at a time.
class LiveMapPacing {
 public:
  // The clock for the first map starts here, before the job is handed to the background, so time
  // spent waiting for a permit counts towards the delay.
  LiveMapPacing(std::shared_ptr<const Clock> clock, bool mapShown, bool enabled)
      : clock_(std::move(clock)),
        mapShown_(mapShown),
        enabled_(enabled),
        last_(clock_->monotonicNow()) {}

  // The sequence number of the map `partial` is to carry; none when it carries none.
  std::optional<std::uint64_t> due(const DiskUsageSnapshot& partial) {
    if (!enabled_) {
      return std::nullopt;
    }
    // A sent map has not been taken yet. With sent_ at 3 and taken at 2, map 3 still waits and
    // this report gets number 4 whatever the interval says.
    const bool waiting = progress_->taken.load() < sent_;
    if (!waiting && progress_->building.load()) {
      return std::nullopt;
    }
    const Clock::Instant now = clock_->monotonicNow();
    // builtAt is 0 until the first build ends, and max keeps the later time. A map sent at 1000 ms
    // and built by 1600 ms makes the next one due at 3400 ms, not 2800 ms, so slow builds don't
    // crowd the main thread.
    last_ = std::max(last_, Clock::Instant(progress_->builtAt.load()));
    // With no map shown, a report at 900 ms whose root still has 0 bytes carries none; the first
    // later one with bytes does.
    const bool scheduled = mapShown_ ? now - last_ >= liveMapInterval
                                     : now - last_ >= firstLiveMapDelay && rootBytes(partial) > 0;
    if (!waiting && !scheduled) {
      return std::nullopt;
    }
    last_ = now;
    // From here on the longer interval applies, even if the first map hasn't been shown yet.
    mapShown_ = true;
    return ++sent_;
  }

  // Shared with the main thread, which reports there what it took and built.
  [[nodiscard]] std::shared_ptr<LiveMapProgress> progress() const { return progress_; }

 private:
  std::shared_ptr<const Clock> clock_;
  bool mapShown_;
  bool enabled_;
  Clock::Instant last_;
  std::uint64_t sent_ = 0;
  std::shared_ptr<LiveMapProgress> progress_ = std::make_shared<LiveMapProgress>();
};

// The report without its partial map: the counts and the root alone.
DiskUsageProgress withoutMap(const DiskUsageProgress& progress) {
  // Keeps frequent reports cheap: copying the whole node table for each would cost more the
  // further the walk gets.
  DiskUsageProgress light{.entries = progress.entries, .currentPath = progress.currentPath};
  light.snapshot.rootPath = progress.snapshot.rootPath;
  if (const DiskUsageNode* root = progress.snapshot.root()) {
    // The root node stays in because applyProgress reads the running byte total from it.
    light.snapshot.nodes[root->path] = *root;
  }
  return light;
}

}  // namespace

void DiskMapModel::scan(std::string_view path, bool forceFullRescan) {
  cancelJobs();
  // Callbacks from earlier jobs that are already queued hold a smaller number and are ignored when
  // they arrive.
  const std::int64_t generation = ++generation_;
  const std::string root = Path::standardize(path);
  assign(scopeKind_, classify(root), Property::scopeKind);
  requestedRoot_ = root;
  assign(scanScopeURL_, root, Property::scanScopeURL);
  readEnvironment();

  std::vector<DiskUsageSnapshot> seeds;
  bool backgroundRefresh = false;
  // Only a forced rescan of the root already on screen keeps its map up. With /a shown, forcing
  // /a/b runs in the foreground without seeds and clears the map first.
  if (forceFullRescan && snapshot_ && snapshot_->rootPath == root) {
    backgroundRefresh = true;
  } else if (!forceFullRescan) {
    // A reusable snapshot answers the request without a walk, so the journey is finished at once
    // and no job starts.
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
    // Largest first, so that the front seed gives the starting byte and entry counts; seeds of
    // equal size keep their order.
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
  updateJourney([&](ScanJourney& journey) {
    journey.begin({std::string(stageFileMetadata), std::string(stageSpaceMap)}, false,
                  clock_->now());
  });
  // Set before the job starts, since applyProgress drops reports while this is false.
  assign(isScanning_, true, Property::isScanning);
  startScanJob(generation, std::move(seeds));
}

void DiskMapModel::startScanJob(std::int64_t generation, std::vector<DiskUsageSnapshot> seeds) {
  // Reads snapshot_ and isBackgroundRefresh_ as scan() left them: a map on screen selects the long
  // interval from the start, and a background refresh turns live maps off.
  LiveMapPacing pacing(clock_, snapshot_ != nullptr, !isBackgroundRefresh_);
  // The handler takes its share of the progress object here, before pacing is moved into the job
  // below; both sides then use the same atomics.
  liveProgress_ = std::make_unique<SnapshotRelay<LiveReport>>(
      mainQueue_, clock_, Clock::Duration::zero(),
      [this, generation, progress = pacing.progress()](std::shared_ptr<const LiveReport> report) {
        if (!report->map) {
          applyProgress(generation, report);
          return;
        }
        // Building before taken, so the walk never sees a map neither waiting nor building.
        progress->building.store(true);
        progress->taken.store(*report->map);
        applyProgress(generation, report);
        // Stored before building is cleared, so a walk that sees the build ended also sees when it
        // ended and counts the interval from there.
        progress->builtAt.store(clock_->monotonicNow().count());
        progress->building.store(false);
      });
  task_ = tasks_->start([main = handle(), scan = scan_, coordinator = &coordinator_,
                         publish = liveProgress_->publisher(), pacing = std::move(pacing),
                         root = scanScopeURL_, seeds = std::move(seeds),
                         generation](std::stop_token stop) mutable {
    std::optional<DiskUsageSnapshot> result =
        coordinator->withPermit(true, stop, [&]() -> DiskUsageSnapshot {
          // Posted from inside the permit, so the stage starts when the walk gets its turn and not
          // while it is queued.
          main.post(
              [generation](DiskMapModel& model) { model.beginFileMetadataStage(generation); });
          lowerCurrentThreadPriority();
          const DiskUsageProgressHandler onProgress = [&publish,
                                                       &pacing](const DiskUsageProgress& progress) {
            // pacing and publish live in the job's closure and are captured by reference, which
            // holds because the scan call returns before the closure ends.
            const std::optional<std::uint64_t> map = pacing.due(progress.snapshot);
            publish(std::make_shared<const LiveReport>(
                LiveReport{map ? progress : withoutMap(progress), map}));
          };
          return scan(root, DiskInteractiveScanOptions::scopeScan(), seeds, onProgress,
                      [&stop] { return stop.stop_requested(); });
        });
    // The stop token travels with the result, so that finishScan can tell a stopped walk from one
    // that ran to its end.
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
                                 const std::shared_ptr<const LiveReport>& report) {
  const DiskUsageProgress& progress = report->progress;
  // A report can arrive after the scan was stopped or replaced; it must not change the counts or
  // bring back a partial map.
  if (generation != generation_ || !isScanning_ ||
      scanJourney_.status() != ScanJourney::Status::running) {
    return;
  }
  assign(scannedEntries_, progress.entries, Property::scannedEntries);
  // Light reports pass here too, so the byte total moves on between live maps.
  if (const DiskUsageNode* root = progress.snapshot.root()) {
    assign(liveScannedBytes_, root->allocatedBytes, Property::liveScannedBytes);
  }
  if (isBackgroundRefresh_ || !report->map) {
    return;
  }
  // Shares the report's snapshot rather than copying it.
  assign(snapshot_, Snapshot(report, &report->progress.snapshot), Property::snapshot);
  assign(currentPath_, std::optional<std::string>(snapshot_->rootPath), Property::currentPath);
  updatePresentation();
}

void DiskMapModel::finishScan(std::int64_t generation, std::optional<DiskUsageSnapshot> result,
                              const std::stop_token& job) {
  // Returns before task_ is touched, because by now it may belong to a newer scan.
  if (generation != generation_) {
    return;
  }
  readEnvironment();
  // A stopped walk that still returned a snapshot has it shown, but the snapshot isn't stored as
  // completed and the journey ends as stopped.
  const bool cancelled = job.stop_requested();
  bool truncatedRoot = false;
  if (!result) {
    assign(isScanning_, false, Property::isScanning);
    assign(isBackgroundRefresh_, false, Property::isBackgroundRefresh);
  } else {
    const Snapshot shown = std::make_shared<const DiskUsageSnapshot>(std::move(*result));
    const DiskUsageNode* root = shown->root();
    truncatedRoot = root != nullptr && root->hasTruncatedWalk();
    // Never lets the count drop at the end: 501 nodes give 500, but 620 entries already reported
    // stay 620.
    assign(scannedEntries_,
           std::max(scannedEntries_, static_cast<std::int64_t>(shown->nodes.size()) - 1),
           Property::scannedEntries);
    if (root != nullptr) {
      assign(liveScannedBytes_, root->allocatedBytes, Property::liveScannedBytes);
    }
    assign(snapshot_, shown, Property::snapshot);
    // A background refresh leaves the user in the open folder if the new map still contains it;
    // otherwise the view returns to the root.
    if (!(isBackgroundRefresh_ && currentPath_ && shown->nodes.contains(*currentPath_))) {
      assign(currentPath_, std::optional<std::string>(shown->rootPath), Property::currentPath);
    }
    assign(isScanning_, false, Property::isScanning);
    assign(isBackgroundRefresh_, false, Property::isBackgroundRefresh);
    // Only whole maps are stored, as a truncated or stopped one would later pass for the full
    // picture.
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
    // Comes before the count below, which reads the presentation of the final map.
    updatePresentation();
  }
  if (cancelled) {
    updateJourney([](ScanJourney& journey) { journey.stop(); });
  } else {
    // Space that no child accounts for counts as one more item: 12 children and some unaccounted
    // bytes give 13.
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
  // The journey leaves the running state and isScanning_ is cleared, and either is enough for
  // applyProgress to ignore reports still on their way.
  updateJourney([](ScanJourney& journey) { journey.stop(); });
  cancelJobs();
  assign(isScanning_, false, Property::isScanning);
  assign(isBackgroundRefresh_, false, Property::isBackgroundRefresh);
}

}  // namespace corvane
