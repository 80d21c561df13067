// The Trash gate of leftovers: sandbox containers pass only with a fresh verified-orphan verdict,
// a Flatpak's or a snap's folder only while no installation may hold its application; everything
// else is judged by the general Trash gate.
#include <CleanupKit/Apps/ContainerOwnershipScanner.hpp>
#include <CleanupKit/Apps/SandboxedAppFolders.hpp>
#include <CleanupKit/Detail/PathGateRules.hpp>
#include <CleanupKit/PathRules/PathGate.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane::PathGate {

bool isSafeOrphanToTrash(std::string_view path,
                         const std::optional<std::vector<InstalledApp>>& installedApps,
                         const std::optional<std::string>& home, const PlatformContext& context) {
  AppLocator locator(context);
  return isSafeOrphanToTrash(path, installedApps, home, locator, context);
}

bool isSafeOrphanToTrash(std::string_view path,
                         const std::optional<std::vector<InstalledApp>>& installedApps,
                         const std::optional<std::string>& home, AppLocator& locator,
                         const PlatformContext& context) {
  if (Detail::hasNulByte(path)) {
    return false;
  }
  const std::string judgedHome = Detail::gateHome(home, context);
  const Detail::GatePath judged = Detail::gatePath(path);
  // A Flatpak's or a snap's whole folder, only while no installation may hold the application.
  if (const std::optional<SandboxedApp> app =
          SandboxedAppFolders::owner(judged.lexical, judgedHome);
      app && judged.lexical == SandboxedAppFolders::folderOf(*app, standardizeOnly(judgedHome))) {
    const std::shared_ptr<const Detail::GateTables> tables =
        Detail::GateTables::of(judgedHome, context);
    return Detail::isReachedFromHomeWithoutLinks(judged, *tables) &&
           !isSensitiveHardBlocked(path, judgedHome, context) &&
           !Detail::isResolvedFormProtectedMedia(judged, *tables) &&
           !Detail::isTrashStructure(judged, *tables) && FileSystem::isDirectory(judged.lexical) &&
           !FileSystem::isSymbolicLink(judged.lexical) &&
           !SandboxedAppFolders::mayBeInstalled(*app, context);
  }
  const std::string containers =
      standardizeOnly(Detail::homeEntry(judgedHome, "/Library/Containers"));
  const std::string groupContainers =
      standardizeOnly(Detail::homeEntry(judgedHome, "/Library/Group Containers"));
  bool isContainerPath = false;
  for (const std::string* root : {&containers, &groupContainers}) {
    for (const std::string* form : {&judged.lexical, &judged.resolved}) {
      isContainerPath = isContainerPath || Path::isEqualOrUnder(*form, *root);
    }
  }
  if (!isContainerPath) {
    return isSafeToTrash(path, judgedHome, context);
  }
  // Only a direct child of Containers, reached without links; nothing in Group Containers.
  const std::shared_ptr<const Detail::GateTables> tables =
      Detail::GateTables::of(judgedHome, context);
  if (judged.lexical != judged.resolved ||
      Path::deletingLastComponent(judged.lexical) != containers ||
      isSensitiveHardBlocked(path, judgedHome, context) ||
      Detail::isResolvedFormProtectedMedia(judged, *tables) ||
      Detail::isTrashStructure(judged, *tables) || !installedApps || installedApps->empty() ||
      !FileSystem::isDirectory(judged.lexical)) {
    return false;
  }
  const ContainerOwnership verdict =
      ContainerOwnershipScanner::inspect(judged.lexical, false, *installedApps, locator, context);
  return verdict.confidence == ContainerOwnershipConfidence::verifiedOrphan;
}

}  // namespace corvane::PathGate
