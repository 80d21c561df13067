// The whole orphan scan: the four passes, their merge and the removal of duplicate locations.
#include <algorithm>
#include <set>

#include <CleanupKit/Apps/ContainerOwnershipScanner.hpp>
#include <CleanupKit/Apps/OrphanScanner.hpp>
#include <CleanupKit/CliTools/CliToolInventory.hpp>
#include <CleanupKit/PathRules/PathGate.hpp>

namespace corvane::OrphanScanner {
namespace {

// Runs the passes one after another, joins their items and then reduces them to one item per
// location. Both public overloads end here once the tool inventory is known.
std::vector<CleanableItem> scanTools(const std::vector<InstalledApp>& installed,
                                     const std::vector<CliTool>& tools,
                                     const ProgressHandler& onProgress,
                                     const CancellationCheck& isCancelled,
                                     const PlatformContext& context) {
  const std::string& home = context.homeDirectory;
  // Must come before both passes that read it: the Library pass looks for a record matching an
  // entry's name, the container pass offers the recorded containers themselves.
  const std::vector<ContainerOwnership> containers =
      ContainerOwnershipScanner::scan(home, installed, isCancelled, context);
  const SizeMeasure measure = standardSizeMeasure(isCancelled);
  std::vector<CleanableItem> items =
      scanLibraryOrphans(installed, tools, containers, home, onProgress, measure, isCancelled);
  std::vector<CleanableItem> containerItems =
      scanContainerOrphans(installed, home, containers, onProgress, measure, isCancelled, context);
  // This pass takes no cancellation check of its own; cancelling reaches it through `measure`,
  // which was built around `isCancelled`.
  std::vector<CleanableItem> toolItems = scanCLIDataOrphans(tools, home, measure, context);
  std::vector<CleanableItem> sandboxedItems =
      scanSandboxedOrphans(home, FlatpakInstallations::readAll(context),
                           SnapInstallations::read(context), onProgress, measure, isCancelled);
  // The order of these appends decides which item comes first among equal sizes, since the sort
  // below is stable.
  std::move(containerItems.begin(), containerItems.end(), std::back_inserter(items));
  std::move(toolItems.begin(), toolItems.end(), std::back_inserter(items));
  std::move(sandboxedItems.begin(), sandboxedItems.end(), std::back_inserter(items));

  std::stable_sort(items.begin(), items.end(),
                   [](const CleanableItem& left, const CleanableItem& right) {
                     return left.bytes > right.bytes;
                   });
  // Works on the sorted list, so when two items share a normalized location the larger one stays.
  // With sizes 70 and 50 for one folder, the 70 is met first and the 50 is dropped; at equal sizes
  // the earlier pass wins.
  std::set<std::string> kept;
  std::vector<CleanableItem> unique;
  for (CleanableItem& item : items) {
    // `insert` reports false in `second` for a location already in the set, and such an item is
    // left behind in `items`.
    if (kept.insert(PathGate::normalize(item.path)).second) {
      unique.push_back(std::move(item));
    }
  }
  return unique;
}

}  // namespace

std::vector<CleanableItem> scan(const std::vector<InstalledApp>& installed,
                                const std::optional<std::vector<CliTool>>& cliInventory,
                                const ProgressHandler& onProgress,
                                const CancellationCheck& isCancelled,
                                const PlatformContext& context) {
  if (cliInventory) {
    // A given inventory needs no tool environment, so none is built on this path.
    return scanTools(installed, *cliInventory, onProgress, isCancelled, context);
  }
  // The last argument picks the overload that takes an environment, so this is not a call to
  // itself. `cliInventory` is absent here, which makes that overload fetch the tools.
  return scan(installed, cliInventory, onProgress, isCancelled,
              CliToolEnvironment::forContext(context));
}

std::vector<CleanableItem> scan(const std::vector<InstalledApp>& installed,
                                const std::optional<std::vector<CliTool>>& cliInventory,
                                const ProgressHandler& onProgress,
                                const CancellationCheck& isCancelled,
                                const CliToolEnvironment& environment) {
  // Tests whether the optional holds a list, not whether the list has entries. An empty list is
  // taken as it is and does not start a fetch.
  const std::vector<CliTool> tools =
      cliInventory ? *cliInventory
                   : CliToolInventory::fetchAll(false, {}, {}, isCancelled, environment);
  return scanTools(installed, tools, onProgress, isCancelled, environment.context);
}

}  // namespace corvane::OrphanScanner
