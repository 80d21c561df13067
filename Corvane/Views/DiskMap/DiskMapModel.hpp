// The state behind the disk map: it scans one scope root (the whole disk, the home folder or a
// chosen folder) under the process-wide scan permit, shows live partial maps while a cold scan
// runs, caches complete snapshots so that the same, an inner or an outer folder needs little or no
// scanning, derives the shown folder's children and presentation, lets the user drill into
// folders (rescanning those whose small children were left out) and keeps the volume and access
// facts. It also drops cached maps that a cleanup anywhere in the application touched.
//
// Bound to the main thread: every member is called there and every assignment of a published
// field is announced through `changed()`. Walks run on threads of the model's own and report
// through the main queue with the generation they were started under; results of an overtaken
// generation are dropped. Destroying the model stops and joins its walks.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include <CleanupKit/DiskUsage/DiskInteractiveScanOptions.hpp>
#include <CleanupKit/DiskUsage/DiskUsageProgress.hpp>
#include <CleanupKit/DiskUsage/DiskUsageScanner.hpp>
#include <CleanupKit/DiskUsage/DiskUsageSnapshot.hpp>
#include <CleanupKit/Execution/DiskScanCoordinator.hpp>
#include <CleanupKit/Model/ScanJourney.hpp>
#include <PlatformKit/Clock.hpp>
#include <PlatformKit/MainQueue.hpp>
#include <PlatformKit/MainThreadHandle.hpp>
#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/PlatformContext.hpp>
#include <PlatformKit/Signal.hpp>
#include <PlatformKit/SnapshotRelay.hpp>

#include "Views/DiskMap/DiskMapEnvironment.hpp"
#include "Views/DiskMap/DiskMapPresentation.hpp"
#include "Views/DiskMap/DiskScanScopeKind.hpp"

namespace corvane {

class BackgroundTasks;

class DiskMapModel {
 public:
  // The published fields, named in `changed()` whenever one is assigned.
  enum class Property {
    snapshot,
    currentPath,
    isScanning,
    isBackgroundRefresh,
    children,
    presentation,
    scanJourney,
    scannedEntries,
    liveScannedBytes,
    scopeKind,
    scanScopeURL,
    customScopeURL,
    volumeOverview,
    mountedVolumes,
  };

  using Snapshot = std::shared_ptr<const DiskUsageSnapshot>;
  // `DiskUsageScanner::scanInteractive`'s shape: blocks its thread until the walk of `root` ends.
  using ScanFunction = std::function<DiskUsageSnapshot(
      std::string_view root, const DiskInteractiveScanOptions& options,
      const std::vector<DiskUsageSnapshot>& seedSubtrees,
      const DiskUsageProgressHandler& onProgress,
      const DiskUsageScanner::CancellationPoll& isCancelled)>;

  static constexpr std::string_view stageFileMetadata = "scan.stage.file_metadata";
  static constexpr std::string_view stageSpaceMap = "scan.stage.space_map";
  // Used volume space the scan did not find is shown from this many bytes on.
  static constexpr std::uint64_t minimumUnaccountedBytes = 64ull * 1024 * 1024;

  // `mainQueue`, `coordinator` and `notifications` must outlive the model; `mainQueue` runs on
  // `clock`. `context` gives the home folder.
  DiskMapModel(ScanFunction scan, DiskMapEnvironment environment, DiskScanCoordinator& coordinator,
               NotificationCenter& notifications, MainQueue& mainQueue,
               std::shared_ptr<const Clock> clock, const PlatformContext& context);
  DiskMapModel(const DiskMapModel&) = delete;
  DiskMapModel& operator=(const DiskMapModel&) = delete;
  ~DiskMapModel();

  // The application's model over the real scanner, volumes, permit and queues. Created on first
  // use, which must be on the main thread.
  [[nodiscard]] static DiskMapModel& shared();

  [[nodiscard]] Signal<Property>& changed() { return changed_; }

  // The map shown: a complete result, a live partial one, or one from the cache.
  [[nodiscard]] const Snapshot& snapshot() const { return snapshot_; }
  // The folder shown; normally a key of the snapshot's nodes.
  [[nodiscard]] const std::optional<std::string>& currentPath() const { return currentPath_; }
  [[nodiscard]] bool isScanning() const { return isScanning_; }
  // The running scan is a forced rescan of the root shown, which stays until the result arrives.
  [[nodiscard]] bool isBackgroundRefresh() const { return isBackgroundRefresh_; }
  [[nodiscard]] const std::vector<DiskUsageNode>& children() const { return children_; }
  [[nodiscard]] const DiskMapPresentation& presentation() const { return presentation_; }
  [[nodiscard]] const ScanJourney& scanJourney() const { return scanJourney_; }
  [[nodiscard]] std::int64_t scannedEntries() const { return scannedEntries_; }
  [[nodiscard]] std::uint64_t liveScannedBytes() const { return liveScannedBytes_; }
  [[nodiscard]] DiskScanScopeKind scopeKind() const { return scopeKind_; }
  // The standardised scope root.
  [[nodiscard]] const std::string& scanScopeURL() const { return scanScopeURL_; }
  // The last folder classified as a custom scope (standardised); kept across other scopes.
  [[nodiscard]] const std::optional<std::string>& customScopeURL() const { return customScopeURL_; }
  [[nodiscard]] const std::optional<DiskVolumeSpaceOverview>& volumeOverview() const {
    return volumeOverview_;
  }
  [[nodiscard]] const std::vector<DiskVolumeSpaceOverview>& mountedVolumes() const {
    return mountedVolumes_;
  }
  // The installed system, read once.
  [[nodiscard]] const OperatingSystemRelease& operatingSystem() const { return operatingSystem_; }

  // The node of `currentPath` in the snapshot; none without one.
  [[nodiscard]] std::optional<DiskUsageNode> current() const;
  // The paths from the snapshot's root down to `currentPath`; only `currentPath` when it lies
  // outside the root; empty without a snapshot or current path.
  [[nodiscard]] std::vector<std::string> breadcrumbs() const;

  // Scans the folder at `path`; unforced, a cached snapshot covering it is shown instead.
  void scan(std::string_view path, bool forceFullRescan);
  // Stops the running scan; its partial result is still shown, not cached.
  void stop();
  // Re-reads the volumes, the scope's volume and the access probe.
  void refreshEnvironment();
  // A forced rescan of the requested root when one of `paths` overlaps it or the shown root.
  void resourcesChanged(const std::vector<std::string>& paths);
  // Tells the model whether its page is on screen. Changes noticed while hidden are weighed once
  // when it is shown again.
  void setPageShown(bool shown);

  // Switches to the scope of the folder at `path`.
  void selectScope(std::string_view path);
  // Switches to `path` as a scope of `kind` (the scope switcher's choice).
  void applyScopeSelection(std::string_view path, DiskScanScopeKind kind);
  // A forced rescan of the shown folder (or of the scope without one).
  void rescanCurrent();
  // Shows the folder at `path`; one whose small children were left out is walked again.
  void open(const std::string& path);

  // The cached complete snapshots by root, for inspection.
  [[nodiscard]] const std::map<std::string, Snapshot, std::less<>>& completedSnapshots() const {
    return completedSnapshots_;
  }
  // A cached snapshot of `path` or one extracted from a cached outer snapshot; none otherwise.
  [[nodiscard]] std::optional<DiskUsageSnapshot> reusableSnapshot(const std::string& path) const;

 private:
  using MainThreadHandle = corvane::MainThreadHandle<DiskMapModel>;
  struct ScanJob;
  // A progress report; only those due to be drawn carry their partial snapshot, numbered, so the
  // walk copies a snapshot no more often than a live map is shown.
  struct LiveReport {
    DiskUsageProgress progress;
    std::optional<std::uint64_t> map;
  };

  [[nodiscard]] MainThreadHandle handle();
  void emit(Property property) { changed_.emit(property); }
  template <typename Value>
  void assign(Value& member, Value value, Property property) {
    member = std::move(value);
    emit(property);
  }
  template <typename Mutation>
  void updateJourney(Mutation&& mutation) {
    const ScanJourney before = scanJourney_;
    mutation(scanJourney_);
    if (scanJourney_ != before) {
      emit(Property::scanJourney);
    }
  }

  // Scope classification; a custom root also becomes `customScopeURL`.
  DiskScanScopeKind classify(const std::string& root);
  void readEnvironment();
  void clearMap();
  void cancelJobs();
  void updatePresentation();
  [[nodiscard]] std::uint64_t computeUnaccountedVolumeBytes(const DiskUsageNode& node) const;
  [[nodiscard]] std::vector<DiskUsageSnapshot> availableSeedSubtrees(const std::string& root) const;
  void storeCompletedSnapshot(const Snapshot& snapshot);
  void dropCachedSnapshots(const std::vector<std::string>& paths);

  // Scan job (DiskMapModelScan.cpp).
  void startScanJob(std::int64_t generation, std::vector<DiskUsageSnapshot> seeds);
  void beginFileMetadataStage(std::int64_t generation);
  void applyProgress(std::int64_t generation, const std::shared_ptr<const LiveReport>& report);
  void finishScan(std::int64_t generation, std::optional<DiskUsageSnapshot> result,
                  const std::stop_token& job);
  void finishExpansion(std::int64_t generation, const std::string& path, const std::stop_token& job,
                       DiskUsageSnapshot result);

  ScanFunction scan_;
  DiskMapEnvironment environment_;
  DiskScanCoordinator& coordinator_;
  MainQueue& mainQueue_;
  std::shared_ptr<const Clock> clock_;
  std::string homePath_;
  Signal<Property> changed_;
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);

  Snapshot snapshot_;
  std::optional<std::string> currentPath_;
  bool isScanning_ = false;
  bool isBackgroundRefresh_ = false;
  std::vector<DiskUsageNode> children_;
  DiskMapPresentation presentation_;
  ScanJourney scanJourney_;
  std::int64_t scannedEntries_ = 0;
  std::uint64_t liveScannedBytes_ = 0;
  DiskScanScopeKind scopeKind_ = DiskScanScopeKind::wholeDisk;
  std::string scanScopeURL_ = "/";
  std::optional<std::string> customScopeURL_;
  std::optional<DiskVolumeSpaceOverview> volumeOverview_;
  std::vector<DiskVolumeSpaceOverview> mountedVolumes_;
  OperatingSystemRelease operatingSystem_;

  std::map<std::string, Snapshot, std::less<>> completedSnapshots_;
  std::optional<std::stop_source> task_;
  // The running scan's newest progress report: reports that arrive while the main thread is still
  // drawing the previous live map replace the one waiting, so at most one waits.
  std::unique_ptr<SnapshotRelay<LiveReport>> liveProgress_;
  // Only marks the expansion as abandoned: its walk runs to its end.
  std::optional<std::stop_source> expandTask_;
  std::int64_t generation_ = 0;
  std::optional<std::string> requestedRoot_;
  bool pageShown_ = false;
  // Changed paths noticed while the page was hidden, weighed when it is shown.
  std::vector<std::string> pendingChangedPaths_;
  Connection resourceObserver_;
  // Last, so its threads are stopped and joined before anything else goes.
  std::unique_ptr<BackgroundTasks> tasks_;
};

}  // namespace corvane
