// The positive proof that a leftover's owner is gone, asked afresh for every orphan path, and the
// live sources it reads.
#include <CleanupKit/Apps/AppInventory.hpp>
#include <CleanupKit/Apps/AppOwnership.hpp>
#include <CleanupKit/Apps/CliDataOrphans.hpp>
#include <CleanupKit/Apps/ContainerOwnershipScanner.hpp>
#include <CleanupKit/Apps/OrphanScanner.hpp>
#include <CleanupKit/CliTools/CliToolInventory.hpp>
#include <CleanupKit/Execution/Detail/TrashExecutorRun.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane {
namespace {

constexpr std::string_view containersMarker = "/Library/Containers/";
constexpr std::string_view groupContainersMarker = "/Library/Group Containers/";
constexpr std::string_view libraryMarker = "/Library/";

}  // namespace

// Each lambda holds its own copy of `context`, so the sources do not depend on the lifetime of the
// reference passed in.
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
            return OrphanScanner::isCLIDataRoot(path, home, context);
          },
      .libraryOrphanOwner = OrphanScanner::libraryOrphanOwner,
      .isVerifiedCLIDataOrphan =
          [context](std::string_view path, const std::optional<std::vector<CliTool>>& inventory,
                    std::string_view home) {
            return OrphanScanner::isVerifiedCLIDataOrphan(path, inventory, home, context);
          },
      .sandboxedAppMayBeInstalled =
          [context](const SandboxedApp& app) {
            return SandboxedAppFolders::mayBeInstalled(app, context);
          },
  };
}

// Tries the kinds of leftover from the most specific to the most general, and the first kind that
// matches gives the final answer. Doubt counts against the path: a missing source or list and an
// inconclusive inspection all return false, and `trashPath` then refuses the path.
bool TrashExecutor::orphanProofHolds(const std::string& path, const RunInputs& inputs) const {
  const OrphanSources& sources = configuration_.orphanSources;
  const std::string& home = executionHome();
  // A Flatpak's or a snap's whole folder: no installation may hold the application any more.
  if (const std::optional<SandboxedApp> app = SandboxedAppFolders::owner(path, home)) {
    // The path must be the application's folder itself; a path somewhere inside it is refused.
    // This answer does not use the list of installed apps, and an unset callback refuses too.
    return Path::standardize(path) ==
               SandboxedAppFolders::folderOf(*app, Path::standardize(home)) &&
           sources.sandboxedAppMayBeInstalled && !sources.sandboxedAppMayBeInstalled(*app);
  }
  // Stays empty for a path that is not a CLI data root, so the last check can tell "not looked up"
  // from an inventory without tools.
  std::optional<std::vector<CliTool>> cliTools;
  if (sources.isCLIDataRoot(path, home)) {
    cliTools = sources.cliTools(inputs.isCancelled);
  }
  // With an empty list no app could turn up as the owner and every leftover would look abandoned,
  // so it is treated like a list that could not be read.
  if (!inputs.installedApps || inputs.installedApps->empty()) {
    return false;
  }
  const std::vector<InstalledApp>& installed = *inputs.installedApps;
  const std::string name = Path::lastComponent(path);
  // A match with an installed app ends the proof before any container is inspected.
  if (AppOwnership::isOwnedByInstalled(name, path, installed)) {
    return false;
  }
  // The container markers begin with "/Library/" as well, so they must be tested before
  // `libraryMarker`. "/home/u/Library/Containers/x" contains both markers and has to be judged as
  // a container, not as a general Library leftover.
  const bool inGroupContainers = path.find(groupContainersMarker) != std::string::npos;
  if (inGroupContainers || path.find(containersMarker) != std::string::npos) {
    return sources.inspectContainer(path, inGroupContainers, installed).confidence ==
           ContainerOwnershipConfidence::verifiedOrphan;
  }
  // A Library leftover has no container of its own to inspect. It is first tied to an owning
  // container from `inputs.containers`, and that container is then inspected now, because the list
  // was made before this call. No owner means no proof.
  if (path.find(libraryMarker) != std::string::npos) {
    const std::optional<ContainerOwnership> owner =
        sources.libraryOrphanOwner(name, path, installed, inputs.containers);
    return owner && sources.inspectContainer(owner->path, false, installed).confidence ==
                        ContainerOwnershipConfidence::verifiedOrphan;
  }
  // What remains lies outside any Library folder and can only be proven as data of a command line
  // tool, using the inventory read above.
  return sources.isVerifiedCLIDataOrphan(path, cliTools, home);
}

}  // namespace corvane
