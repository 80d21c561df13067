// The positive proof that a leftover's owner is gone, asked afresh for every orphan path, and the
// live sources it reads.
#include <algorithm>

#include <CleanupKit/AppInventory.hpp>
#include <CleanupKit/AppOwnership.hpp>
#include <CleanupKit/CleanupRiskPolicy.hpp>
#include <CleanupKit/CliToolInventory.hpp>
#include <CleanupKit/ContainerOwnershipScanner.hpp>
#include <CleanupKit/Detail/TrashExecutorRun.hpp>
#include <CleanupKit/PathGate.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane {
namespace {

// These markers are matched anywhere in a path. Both container markers also contain "/Library/",
// so the plain Library test has to come after them.
constexpr std::string_view containersMarker = "/Library/Containers/";
constexpr std::string_view groupContainersMarker = "/Library/Group Containers/";
constexpr std::string_view libraryMarker = "/Library/";

// Removes the suffix at most once and returns text without it unchanged. The match is
// case-sensitive, so the caller lowercases first.
std::string droppingSuffix(std::string text, std::string_view suffix) {
  if (text.ends_with(suffix)) {
    text.resize(text.size() - suffix.size());
  }
  return text;
}

// The verified-orphan container named by a Library entry: its identifier equals the entry's name
// (any case, without ".plist" and then ".savedState"), which reads as a reverse-domain name that
// may be listed as an orphan and that no installed application owns.
std::optional<ContainerOwnership> verifiedLibraryOrphanOwner(
    std::string_view name, std::string_view path, const std::vector<InstalledApp>& installed,
    const std::vector<ContainerOwnership>& containers) {
  // "Com.Example.App.savedState.plist" is lowercased, loses ".plist", then ".savedstate", and
  // becomes "com.example.app". The inner call runs first, so ".plist" must be the outermost ending
  // to be removed.
  const std::string key =
      droppingSuffix(droppingSuffix(Text::lowercased(name), ".plist"), ".savedstate");
  const auto owner =
      std::find_if(containers.begin(), containers.end(), [&](const ContainerOwnership& record) {
        // A record without an identifier is skipped before it is dereferenced, and one with any
        // lesser confidence cannot vouch for the entry even when the names agree.
        return record.confidence == ContainerOwnershipConfidence::verifiedOrphan &&
               record.bundleID && Text::lowercased(*record.bundleID) == key;
      });
  // The test for a missing record comes first, and one failed condition is enough to give no
  // owner.
  if (owner == containers.end() || !AppOwnership::looksLikeReverseDNS(key) ||
      CleanupRiskPolicy::shouldNeverListAsOrphan(name, path) ||
      AppOwnership::isOwnedByInstalled(name, path, installed)) {
    return std::nullopt;
  }
  return *owner;
}

}  // namespace

// The closures that need the context capture it by value, so they do not depend on the caller's
// reference staying alive.
TrashExecutor::OrphanSources TrashExecutor::OrphanSources::live(const PlatformContext& context) {
  return OrphanSources{
      .installedApps =
          [context](const CancellationCheck& isCancelled) {
            return AppInventory::fetchInstalledApps(true, false, {}, isCancelled, context);
          },
      .containers =
          [context](std::string_view home, const std::vector<InstalledApp>& installed,
                    const CancellationCheck& isCancelled) {
            return ContainerOwnershipScanner::scan(home, installed, isCancelled, context);
          },
      .inspectContainer =
          [context](std::string_view path, bool isGroupContainer,
                    const std::vector<InstalledApp>& installed) {
            return ContainerOwnershipScanner::inspect(path, isGroupContainer, installed, context);
          },
      .cliTools =
          [context](const CancellationCheck& isCancelled) {
            return CliToolInventory::fetchAll(false, {}, {}, isCancelled,
                                              CliToolEnvironment::forContext(context));
          },
      .isCLIDataRoot =
          [context](std::string_view path, std::string_view home) {
            // Both sides are standardized and compared for equality, so a folder inside a data
            // root does not count as a root itself.
            const std::string standardized = Path::standardize(path);
            const std::vector<std::string> roots =
                PathGate::cliDataAllowPrefixes(std::string(home), context);
            return std::any_of(roots.begin(), roots.end(), [&](const std::string& root) {
              return Path::standardize(root) == standardized;
            });
          },
      .libraryOrphanOwner = verifiedLibraryOrphanOwner,
      // Nothing here can prove a tool gone yet: without the orphan scanner's rule every tool
      // data folder stays where it is.
      .isVerifiedCLIDataOrphan = [](std::string_view, const std::optional<std::vector<CliTool>>&,
                                    std::string_view) { return false; },
  };
}

// Decides by location after ruling out installed owners: a container is inspected directly,
// another Library entry needs a matching container record, and what remains goes to the rule for
// tool data. A step that cannot establish the proof answers false.
bool TrashExecutor::orphanProofHolds(const std::string& path, const RunInputs& inputs) const {
  const OrphanSources& sources = configuration_.orphanSources;
  const std::string& home = executionHome();
  std::optional<std::vector<CliTool>> cliTools;
  // Tools are listed just for a tool data root; for other paths the optional stays empty.
  if (sources.isCLIDataRoot(path, home)) {
    cliTools = sources.cliTools(inputs.isCancelled);
  }
  // An empty list counts as no answer, not as a machine without applications. Otherwise no owner
  // could be found and leftovers of installed applications would look orphaned.
  if (!inputs.installedApps || inputs.installedApps->empty()) {
    return false;
  }
  const std::vector<InstalledApp>& installed = *inputs.installedApps;
  const std::string name = Path::lastComponent(path);
  if (AppOwnership::isOwnedByInstalled(name, path, installed)) {
    return false;
  }
  // The flag both selects this branch and tells the inspector which kind of container it is
  // looking at.
  const bool inGroupContainers = path.find(groupContainersMarker) != std::string::npos;
  if (inGroupContainers || path.find(containersMarker) != std::string::npos) {
    return sources.inspectContainer(path, inGroupContainers, installed).confidence ==
           ContainerOwnershipConfidence::verifiedOrphan;
  }
  if (path.find(libraryMarker) != std::string::npos) {
    // The record comes from the containers gathered for the run, so it merely nominates an owner.
    // The inspection that follows must confirm that container as a verified orphan too, against
    // the same installed list.
    const std::optional<ContainerOwnership> owner =
        sources.libraryOrphanOwner(name, path, installed, inputs.containers);
    return owner && sources.inspectContainer(owner->path, false, installed).confidence ==
                        ContainerOwnershipConfidence::verifiedOrphan;
  }
  return sources.isVerifiedCLIDataOrphan(path, cliTools, home);
}

}  // namespace corvane
