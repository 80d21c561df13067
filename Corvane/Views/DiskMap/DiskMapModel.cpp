/*
 * Keeps the shown map's derived state, the volume facts and the cache of completed snapshots in
 * step. The snapshot and current path yield the current node, from which the children and
 * presentation are rebuilt. Cached snapshots serve inner folders by extraction and outer scans as
 * seeds, and a newly stored one is merged into cached outer maps that contain it. Change
 * notifications pass through the main queue, drop overlapping cached maps at once, and lead to a
 * rescan either immediately or when the page is next shown.
 */
#include "Views/DiskMap/DiskMapModel.hpp"

#include <algorithm>
#include <utility>

#include <CleanupKit/Execution/CleanupResourceEvents.hpp>
#include <CleanupKit/Execution/ResourceMutationCoordinator.hpp>
#include <PlatformKit/BackgroundTasks.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane {

namespace {

// Cached roots from this many on are trimmed down to `trimmedCacheSize`.
constexpr std::size_t cacheTrimThreshold = 9;
constexpr std::size_t trimmedCacheSize = 6;

// `path` lies strictly under `root`, where everything lies under "/".
bool liesUnder(std::string_view path, std::string_view root) {
  return root == "/" ? path.starts_with('/') && path != "/" : Path::isStrictlyUnder(path, root);
}

}  // namespace

DiskMapEnvironment DiskMapEnvironment::live() {
  return {
      .volumeOverview =
          [](const std::string& path) { return DiskUsageScanner::volumeOverview(path); },
      .mountedLocalVolumes = [] { return DiskUsageScanner::mountedLocalVolumes(); },
      .operatingSystem = [] { return OperatingSystemRelease::read(); },
  };
}

DiskMapModel::DiskMapModel(ScanFunction scan, DiskMapEnvironment environment,
                           DiskScanCoordinator& coordinator, NotificationCenter& notifications,
                           MainQueue& mainQueue, std::shared_ptr<const Clock> clock,
                           const PlatformContext& context)
    : scan_(std::move(scan)),
      environment_(std::move(environment)),
      coordinator_(coordinator),
      mainQueue_(mainQueue),
      clock_(std::move(clock)),
      homePath_(Path::standardize(context.homeDirectory)),
      tasks_(std::make_unique<BackgroundTasks>()) {
  // The scope root starts as "/", so this is the volume of the initial scope.
  volumeOverview_ = environment_.volumeOverview("/");
  mountedVolumes_ = environment_.mountedLocalVolumes();
  // This reader may be left empty; the two volume readers above may not, since calling an empty
  // `std::function` throws.
  if (environment_.operatingSystem) {
    operatingSystem_ = environment_.operatingSystem();
  }
  // Cleanups run on other pages, whose changes the disk map page never sees while hidden.
  resourceObserver_ = notifications.addObserver(
      std::string(CleanupResourceEvents::didChange),
      [main = handle()](const Notification& notification) {
        // The paths are copied out of the notification here, because it is only borrowed for the
        // callback while the posted work runs later.
        main.post([paths = CleanupResourceEvents::paths(notification)](DiskMapModel& model) {
          // Dropped even while the page is hidden, so a scan in the meantime cannot reuse an
          // outdated map; only the rescan waits.
          model.dropCachedSnapshots(paths);
          if (model.pageShown_) {
            model.resourcesChanged(paths);
          } else {
            model.pendingChangedPaths_.insert(model.pendingChangedPaths_.end(), paths.begin(),
                                              paths.end());
          }
        });
      });
}

// Defined here because the header only forward-declares `BackgroundTasks`, and deleting it through
// the unique pointer needs the complete type.
DiskMapModel::~DiskMapModel() = default;

DiskMapModel& DiskMapModel::shared() {
  const PlatformContext& context = PlatformContext::shared();
  static DiskMapModel model(
      [](std::string_view root, const DiskInteractiveScanOptions& options,
         const std::vector<DiskUsageSnapshot>& seeds, const DiskUsageProgressHandler& onProgress,
         const DiskUsageScanner::CancellationPoll& isCancelled) {
        return DiskUsageScanner::scanInteractive(root, options, seeds, onProgress, isCancelled);
      },
      DiskMapEnvironment::live(), DiskScanCoordinator::shared(), NotificationCenter::shared(),
      MainQueue::shared(), context.clock, context);
  return model;
}

DiskMapModel::MainThreadHandle DiskMapModel::handle() {
  return MainThreadHandle(mainQueue_, alive_, *this);
}

// Compares plain text, so `root` must already be standardised like `homePath_`: with a home of
// "/home/user", "/home/user/" would count as custom.
DiskScanScopeKind DiskMapModel::classify(const std::string& root) {
  if (root == "/") {
    return DiskScanScopeKind::wholeDisk;
  }
  if (root == homePath_) {
    return DiskScanScopeKind::home;
  }
  assign(customScopeURL_, std::optional<std::string>(root), Property::customScopeURL);
  return DiskScanScopeKind::custom;
}

void DiskMapModel::readEnvironment() {
  assign(mountedVolumes_, environment_.mountedLocalVolumes(), Property::mountedVolumes);
  assign(volumeOverview_, environment_.volumeOverview(scanScopeURL_), Property::volumeOverview);
}

void DiskMapModel::refreshEnvironment() {
  readEnvironment();
  // The unaccounted bytes depend on the volume just read, so a map on show has to be rebuilt.
  if (snapshot_ && currentPath_) {
    updatePresentation();
  }
}

// Resets only what is shown. The cached snapshots and the scope stay, so a folder can still be
// served from the cache afterwards.
void DiskMapModel::clearMap() {
  assign(snapshot_, Snapshot(), Property::snapshot);
  assign(currentPath_, std::optional<std::string>(), Property::currentPath);
  assign(children_, std::vector<DiskUsageNode>(), Property::children);
  assign(presentation_, DiskMapPresentation::empty(), Property::presentation);
  assign(scannedEntries_, std::int64_t{0}, Property::scannedEntries);
  assign(liveScannedBytes_, std::uint64_t{0}, Property::liveScannedBytes);
}

// Only requests the stop and returns without waiting for either task to end.
void DiskMapModel::cancelJobs() {
  if (task_) {
    task_->request_stop();
  }
  if (expandTask_) {
    expandTask_->request_stop();
  }
}

// Returns a copy, which stays valid when `snapshot_` is replaced.
std::optional<DiskUsageNode> DiskMapModel::current() const {
  if (!snapshot_ || !currentPath_) {
    return std::nullopt;
  }
  const DiskUsageNode* found = snapshot_->nodes.find(*currentPath_);
  if (found == nullptr) {
    return std::nullopt;
  }
  return *found;
}

// Climbs from the current path to the root, then reverses the list. With root "/a" and current
// path "/a/b/c" it collects "/a/b/c", "/a/b", "/a" and returns them from "/a" down.
std::vector<std::string> DiskMapModel::breadcrumbs() const {
  if (!snapshot_ || !currentPath_) {
    return {};
  }
  const std::string& root = snapshot_->rootPath;
  // The trailing slash keeps "/ab" from passing as a folder inside "/a"; "/" already ends in one.
  const std::string rootPrefix = root == "/" ? root : root + "/";
  std::vector<std::string> crumbs = {*currentPath_};
  while (crumbs.back() != root) {
    std::string parent = Path::deletingLastComponent(crumbs.back());
    // A path that is its own parent cannot be climbed further, and without this stop the loop
    // would not end.
    if (parent == crumbs.back()) {
      break;
    }
    if (parent == root) {
      crumbs.push_back(std::move(parent));
      break;
    }
    if (!parent.starts_with(rootPrefix)) {
      break;
    }
    crumbs.push_back(std::move(parent));
  }
  std::reverse(crumbs.begin(), crumbs.end());
  return crumbs;
}

void DiskMapModel::updatePresentation() {
  const std::optional<DiskUsageNode> node = current();
  // Without a node for the current path both derived fields are emptied, so the tiles of an
  // earlier folder do not linger.
  if (!node) {
    assign(children_, std::vector<DiskUsageNode>(), Property::children);
    assign(presentation_, DiskMapPresentation::empty(), Property::presentation);
    return;
  }
  // Must come before the presentation is made, which reads `children_`.
  assign(children_, snapshot_->children(node->path), Property::children);
  assign(
      presentation_,
      DiskMapPresentation::make(*node, children_, *snapshot_, computeUnaccountedVolumeBytes(*node)),
      Property::presentation);
}

std::uint64_t DiskMapModel::computeUnaccountedVolumeBytes(const DiskUsageNode& node) const {
  // The gap is meaningful only when the node is the volume's mount point and its walk is neither
  // running nor cancelled. A background refresh is let through because the earlier result is still
  // on show. The last test also keeps the unsigned subtraction below from wrapping.
  if ((isScanning_ && !isBackgroundRefresh_) || node.issues.contains(DiskScanIssue::cancelled) ||
      node.issues.contains(DiskScanIssue::inProgress) || !volumeOverview_ ||
      Path::standardize(node.path) != Path::standardize(volumeOverview_->mountPath) ||
      volumeOverview_->usedBytes <= node.allocatedBytes) {
    return 0;
  }
  const std::uint64_t difference = volumeOverview_->usedBytes - node.allocatedBytes;
  // A gap of 50 MiB is reported as 0, one of exactly 64 MiB in full.
  return difference < minimumUnaccountedBytes ? 0 : difference;
}

std::optional<DiskUsageSnapshot> DiskMapModel::reusableSnapshot(const std::string& path) const {
  if (const auto found = completedSnapshots_.find(path); found != completedSnapshots_.end()) {
    return *found->second;
  }
  std::vector<const Snapshot*> outer;
  for (const auto& [root, cached] : completedSnapshots_) {
    outer.push_back(&cached);
  }
  // Shortest root first, so for "/a/b/c" a cached "/" is tried before "/a". If extraction from one
  // map yields nothing, the next is tried.
  std::stable_sort(outer.begin(), outer.end(), [](const Snapshot* a, const Snapshot* b) {
    return (*a)->rootPath.size() < (*b)->rootPath.size();
  });
  for (const Snapshot* cached : outer) {
    if (liesUnder(path, (*cached)->rootPath)) {
      if (std::optional<DiskUsageSnapshot> extracted = (*cached)->extractingSubtree(path)) {
        return extracted;
      }
    }
  }
  return std::nullopt;
}

std::vector<DiskUsageSnapshot> DiskMapModel::availableSeedSubtrees(const std::string& root) const {
  std::vector<DiskUsageSnapshot> seeds;
  for (const auto& [key, cached] : completedSnapshots_) {
    const std::string cachedRoot = Path::standardize(cached->rootPath);
    const DiskUsageNode* node = cached->root();
    // For a scan of "/a" a cached "/a/b" qualifies, but not "/a" itself, nor a map whose root node
    // is missing or reports a truncated walk.
    if (cachedRoot != root && node != nullptr && !node->hasTruncatedWalk() &&
        liesUnder(cachedRoot, root)) {
      seeds.push_back(*cached);
    }
  }
  return seeds;
}

// Stores the snapshot under its standardised root, replacing an earlier one, then updates the
// outer maps and trims the cache.
void DiskMapModel::storeCompletedSnapshot(const Snapshot& snapshot) {
  const std::string key = Path::standardize(snapshot->rootPath);
  completedSnapshots_[key] = snapshot;
  for (auto& [cachedRoot, cached] : completedSnapshots_) {
    if (cachedRoot != key && liesUnder(key, cachedRoot) && cached->nodes.contains(key)) {
      // Snapshots are shared and const, so the merge makes a new one; a holder of the old pointer,
      // such as `snapshot_`, keeps its map unchanged.
      cached = std::make_shared<const DiskUsageSnapshot>(cached->mergingExpandedSubtree(*snapshot));
    }
  }
  if (completedSnapshots_.size() < cacheTrimThreshold) {
    return;
  }
  // Erases in path order, not by age: nine cached roots lose the first three unprotected ones. At
  // most three are protected (the disk, the home folder and the one just stored), so the target
  // size can be reached.
  for (auto entry = completedSnapshots_.begin();
       entry != completedSnapshots_.end() && completedSnapshots_.size() > trimmedCacheSize;) {
    const bool isProtected =
        entry->first == "/" || entry->first == homePath_ || entry->first == key;
    entry = isProtected ? std::next(entry) : completedSnapshots_.erase(entry);
  }
}

void DiskMapModel::dropCachedSnapshots(const std::vector<std::string>& paths) {
  std::erase_if(completedSnapshots_, [&](const auto& entry) {
    return std::ranges::any_of(paths, [&](const std::string& path) {
      // The keys were standardised when stored, so only the incoming path needs it here.
      return ResourceMutationCoordinator::overlaps(entry.first, Path::standardize(path));
    });
  });
}

void DiskMapModel::setPageShown(bool shown) {
  pageShown_ = shown;
  if (shown && !pendingChangedPaths_.empty()) {
    // The exchange empties the list before the call, so the waiting paths are weighed once.
    resourcesChanged(std::exchange(pendingChangedPaths_, {}));
  }
}

void DiskMapModel::resourcesChanged(const std::vector<std::string>& paths) {
  // Read even when no map is watched, since a change elsewhere can still alter the used space.
  assign(volumeOverview_, environment_.volumeOverview(scanScopeURL_), Property::volumeOverview);
  std::vector<std::string> watched;
  if (requestedRoot_) {
    watched.push_back(*requestedRoot_);
  }
  if (snapshot_) {
    watched.push_back(snapshot_->rootPath);
  }
  if (watched.empty()) {
    return;
  }
  // The requested root takes precedence over the shown one. Without it `snapshot_` is set, because
  // `watched` is not empty.
  const std::string rescanRoot = requestedRoot_ ? *requestedRoot_ : snapshot_->rootPath;
  for (const std::string& path : paths) {
    const std::string changed = Path::standardize(path);
    for (const std::string& root : watched) {
      if (ResourceMutationCoordinator::overlaps(root, changed)) {
        // One overlap is enough; returning here keeps several changed paths from starting several
        // rescans.
        scan(rescanRoot, true);
        return;
      }
    }
  }
}

}  // namespace corvane
