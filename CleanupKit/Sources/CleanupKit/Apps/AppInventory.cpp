/*
 * Builds the list of installed applications in two passes, first the bundles under the application
 * roots and then the desktop's own catalog. Both passes share one set of seen identifiers, so the
 * order of the passes decides which record wins. Progress batches go out in discovery order while
 * the list grows, and sorting by name happens once at the end. A cancelled bundle pass skips the
 * catalog but still returns a sorted partial list.
 */
#include <algorithm>

#include <CleanupKit/Apps/AppInventory.hpp>
#include <CleanupKit/Apps/ApplicationRoots.hpp>
#include <CleanupKit/Apps/LinuxAppCatalog.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Text.hpp>
#include <PlatformKit/UserDefaults.hpp>

namespace corvane::AppInventory {
namespace {

// This product's own entries: its identifier and the identifiers of its development builds.
bool isProductIdentifier(std::string_view identifier) {
  // The added dot limits the prefix match to identifiers below the product's own, so one that
  // merely continues the last word is not taken for it.
  return identifier == PlatformContext::bundleIdentifier ||
         identifier.starts_with(std::string(PlatformContext::bundleIdentifier) + ".");
}

void sortByName(std::vector<InstalledApp>& apps) {
  std::stable_sort(apps.begin(), apps.end(),
                   [](const InstalledApp& left, const InstalledApp& right) {
                     return Text::localizedCaseInsensitiveCompare(left.name, right.name) < 0;
                   });
}

}  // namespace

std::vector<InstalledApp> fetchInstalledApps(bool includeSystemApps, bool computeSize,
                                             const BatchHandler& onBatch,
                                             const CancellationCheck& isCancelled,
                                             const PlatformContext& context) {
  const std::string systemPrefix = context.systemPath("/System");
  const SizeEnvironment environment = SizeEnvironment::forContext(context);
  std::vector<InstalledApp> apps;
  std::unordered_set<std::string> seenIdentifiers;
  bool cancelled = false;
  for (const ApplicationRoots::Root& root :
       ApplicationRoots::searchRoots(context, includeSystemApps)) {
    if (!FileSystem::exists(root.path)) {
      continue;
    }
    ApplicationRoots::enumerate(root, [&](const std::string& path) {
      if (isCancelled && isCancelled()) {
        // Stopping the visit ends this root only; the flag carries the decision to the outer loop
        // and past the catalog pass.
        cancelled = true;
        return ApplicationRoots::Visit::stop;
      }
      if (!ApplicationRoots::hasAppExtension(path) ||
          (!includeSystemApps && path.starts_with(systemPrefix))) {
        return ApplicationRoots::Visit::next;
      }
      std::optional<InstalledApp> app =
          loadApp(path, computeSize, listingSizeTimeLimit, environment, isCancelled, context);
      // The identifier is claimed only after the bundle has loaded, so a copy that fails to load
      // does not block a good one found later.
      if (!app || app->bundleIdentifier == PlatformContext::bundleIdentifier ||
          !seenIdentifiers.insert(app->bundleIdentifier).second) {
        return ApplicationRoots::Visit::next;
      }
      apps.push_back(std::move(*app));
      // With 20 applications the handler runs at 8 and at 16; the last four reach the caller only
      // through the returned list.
      if (apps.size() % batchSize == 0 && onBatch) {
        onBatch(apps);
      }
      return ApplicationRoots::Visit::next;
    });
    if (cancelled) {
      break;
    }
  }
  if (!cancelled) {
    // The desktop's own applications after the bundles, which keep their identifiers.
    const LinuxAppCatalog::Sources sources =
        LinuxAppCatalog::Sources::forContext(context, UserDefaults::standard());
    for (InstalledApp& app : LinuxAppCatalog::applications(sources, isCancelled, context)) {
      if (isProductIdentifier(app.bundleIdentifier) ||
          !seenIdentifiers.insert(app.bundleIdentifier).second) {
        continue;
      }
      apps.push_back(std::move(app));
      if (apps.size() % batchSize == 0 && onBatch) {
        onBatch(apps);
      }
    }
  }
  sortByName(apps);
  return apps;
}

}  // namespace corvane::AppInventory
