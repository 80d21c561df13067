// The work of a cleanup run that happens off the main thread around the Trash executor: before
// it, checking that the selection still names what the preview recorded, the execution gate and
// the removal of nested paths; after it, the preview of what is left.
#include <algorithm>
#include <unordered_set>
#include <utility>

#include <CleanupKit/Apps/AppInventory.hpp>
#include <CleanupKit/Junk/CleanupService.hpp>
#include <CleanupKit/Model/CleanupRiskPolicy.hpp>
#include <CleanupKit/PathRules/PathGate.hpp>
#include <CleanupKit/PathRules/PathReclaimDeduper.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane {
namespace {

std::set<std::string> keyPaths(const CleanableItem& item) {
  std::set<std::string> keys{PathReclaimDeduper::unitKey(item.path)};
  for (const std::string& extra : item.extraPaths) {
    keys.insert(PathReclaimDeduper::unitKey(extra));
  }
  return keys;
}

bool matchesExpectedTargets(const CleanableItem& item,
                            const CleanupService::ExpectedTargets& expected) {
  const auto found = expected.find(item.id);
  return found != expected.end() && keyPaths(item) == found->second;
}

// The item standing for `paths` (not empty, a subset of its own) only: the first becomes its
// path, its risk and kind are judged again for that path, and the browser details, which named
// the original location, are dropped.
CleanableItem narrowed(const CleanableItem& item, const std::vector<std::string>& paths) {
  CleanableItem result = item;
  result.path = paths.front();
  result.extraPaths.assign(paths.begin() + 1, paths.end());
  result.risk = CleanupRiskPolicy::refine(item.name, result.path, item.category, item.risk);
  result.isDirectory = FileSystem::isDirectory(result.path);
  result.browserKind.reset();
  result.browserDetail.reset();
  result.browserProfile.reset();
  result.isLowRiskBulkEligible = CleanupRiskPolicy::isLowRiskBulkEligible(result);
  result.isSelected = true;
  return result;
}

// `item` kept whole when `kept` holds all of its paths, else narrowed to them; nothing when none.
std::optional<CleanableItem> keepingPaths(const CleanableItem& item,
                                          const std::vector<std::string>& kept,
                                          std::size_t pathCount) {
  if (kept.empty()) {
    return std::nullopt;
  }
  if (kept.size() == pathCount) {
    CleanableItem whole = item;
    whole.isSelected = true;
    return whole;
  }
  return narrowed(item, kept);
}

// The locations a run cleaned (moved or removed), to tell which paths went with them: an item
// inside a cleaned folder is gone with it, whether it was handed to the executor or not.
class CleanedLocations {
 public:
  explicit CleanedLocations(const std::vector<std::string>& succeeded)
      : written_(succeeded.begin(), succeeded.end()) {
    for (const std::string& path : succeeded) {
      keys_.insert(PathReclaimDeduper::unitKey(path));
    }
  }

  // The path was cleaned, or lies inside a cleaned location (whole components compared).
  [[nodiscard]] bool holds(const std::string& path) const {
    if (written_.contains(path)) {
      return true;
    }
    if (keys_.empty()) {
      return false;
    }
    std::string key = PathReclaimDeduper::unitKey(path);
    while (!keys_.contains(key)) {
      if (key == "/") {
        return false;
      }
      key = Path::deletingLastComponent(key);
    }
    return true;
  }

 private:
  std::unordered_set<std::string> written_;
  std::unordered_set<std::string> keys_;
};

std::set<std::string> allPathsOf(const std::vector<CleanableItem>& items) {
  std::set<std::string> paths;
  for (const CleanableItem& item : items) {
    for (std::string& path : item.allPaths()) {
      paths.insert(std::move(path));
    }
  }
  return paths;
}

}  // namespace

std::vector<CleanableItem> CleanupService::gatedExecutableItems(
    const std::vector<CleanableItem>& items, const ExpectedTargets& expectedTargets,
    const std::optional<std::vector<InstalledApp>>& installedApps, const std::string& home,
    const PlatformContext& context) {
  if (items.empty()) {
    return {};
  }
  std::optional<std::vector<InstalledApp>> apps;
  const bool hasOrphans = std::any_of(items.begin(), items.end(), [](const CleanableItem& item) {
    return item.category == CleanupCategory::orphans;
  });
  if (hasOrphans) {
    apps = installedApps ? *installedApps
                         : AppInventory::fetchInstalledApps(true, false, {}, {}, context);
  }
  const std::optional<std::string> gateHome = home;
  const auto allows = [&](const CleanableItem& item, const std::string& path) {
    switch (item.category) {
      case CleanupCategory::orphans:
        return PathGate::isSafeOrphanToTrash(path, apps, gateHome, context);
      case CleanupCategory::trash:
        // The user's own Trash folder, whatever home the caller names.
        return PathGate::isUnderUserTrash(path, std::nullopt, context);
      default:
        return PathGate::isSafeToTrash(path, gateHome, context);
    }
  };

  std::vector<CleanableItem> gated;
  for (const CleanableItem& item : items) {
    if (!matchesExpectedTargets(item, expectedTargets)) {
      continue;
    }
    const std::vector<std::string> paths = item.allPaths();
    std::vector<std::string> allowed;
    std::copy_if(paths.begin(), paths.end(), std::back_inserter(allowed),
                 [&](const std::string& path) { return allows(item, path); });
    if (std::optional<CleanableItem> kept = keepingPaths(item, allowed, paths.size())) {
      gated.push_back(std::move(*kept));
    }
  }
  return gated;
}

std::vector<CleanableItem> CleanupService::dedupeItemsForExecution(
    const std::vector<CleanableItem>& items) {
  std::vector<std::string> everyPath;
  for (const CleanableItem& item : items) {
    for (std::string& path : item.allPaths()) {
      everyPath.push_back(std::move(path));
    }
  }
  const std::vector<std::string> outermost = PathReclaimDeduper::nonOverlappingPaths(everyPath);
  const std::unordered_set<std::string> kept(outermost.begin(), outermost.end());

  std::vector<CleanableItem> deduplicated;
  for (const CleanableItem& item : items) {
    const std::vector<std::string> paths = item.allPaths();
    std::vector<std::string> retained;
    std::copy_if(
        paths.begin(), paths.end(), std::back_inserter(retained),
        [&](const std::string& path) { return kept.contains(PathReclaimDeduper::unitKey(path)); });
    if (std::optional<CleanableItem> survivor = keepingPaths(item, retained, paths.size())) {
      deduplicated.push_back(std::move(*survivor));
    }
  }
  return deduplicated;
}

std::optional<CleanupService::GateOutcome> CleanupService::gateWork(
    const std::vector<CleanableItem>& selected, const ExpectedTargets& expectedTargets,
    const CleanupPreviewIndex& preview, const PlatformContext& context,
    const CancellationToken& cancellation) {
  std::vector<std::string> ids;
  for (const CleanableItem& item : selected) {
    if (cancellation.stop_requested()) {
      return GateOutcome{};
    }
    if (!matchesExpectedTargets(item, expectedTargets)) {
      return std::nullopt;
    }
    ids.push_back(item.id);
  }
  // A location replaced since the preview, even by a new folder of the same name, is not what
  // the user confirmed.
  if (!preview.hasUnchangedLocations(ids, cancellation)) {
    return cancellation.stop_requested() ? std::optional(GateOutcome{}) : std::nullopt;
  }
  const std::vector<CleanableItem> gated =
      gatedExecutableItems(selected, expectedTargets, std::nullopt, context.homeDirectory, context);
  GateOutcome outcome;
  std::set<std::string> rejected = allPathsOf(selected);
  for (const std::string& path : allPathsOf(gated)) {
    rejected.erase(path);
  }
  outcome.rejected.assign(rejected.begin(), rejected.end());
  outcome.items = dedupeItemsForExecution(gated);
  return outcome;
}

std::optional<CleanupPreviewIndex::Prepared> CleanupService::remainingPreview(
    const std::vector<CleanupCategoryGroup>& groups, const CleanupResult& result,
    const CancellationToken& cancellation) {
  const CleanedLocations cleaned(result.succeededPaths);
  const std::unordered_set<std::string> failed(result.failedPaths.begin(),
                                               result.failedPaths.end());
  std::vector<CleanupCategoryGroup> remaining;
  for (const CleanupCategoryGroup& group : groups) {
    if (cancellation.stop_requested()) {
      return std::nullopt;
    }
    CleanupCategoryGroup left{group.category, {}, group.isPartial};
    for (const CleanableItem& item : group.items) {
      const std::vector<std::string> paths = item.allPaths();
      std::vector<std::string> present;
      std::copy_if(paths.begin(), paths.end(), std::back_inserter(present),
                   [&](const std::string& path) { return !cleaned.holds(path); });
      if (present.empty()) {
        continue;
      }
      const bool failedInPart =
          std::any_of(present.begin(), present.end(),
                      [&](const std::string& path) { return failed.contains(path); });
      if (present.size() == paths.size()) {
        CleanableItem kept = item;
        kept.isSelected = kept.isSelected && !failedInPart;
        left.items.push_back(std::move(kept));
      } else {
        // What is left of it was never measured.
        CleanableItem rest = narrowed(item, present);
        rest.bytes = 0;
        rest.sizeIsLowerBound = true;
        rest.isSelected = false;
        left.items.push_back(std::move(rest));
      }
    }
    if (!left.items.empty() || left.isPartial) {
      remaining.push_back(std::move(left));
    }
  }
  return CleanupPreviewIndex::prepare(remaining, {}, cancellation);
}

}  // namespace corvane
