// The orphan scanner's pass over the folders Flatpak and Snap give applications in the home.
#include <algorithm>

#include <sys/stat.h>

#include <CleanupKit/Apps/Detail/OrphanRules.hpp>
#include <CleanupKit/Apps/OrphanScanner.hpp>
#include <CleanupKit/Apps/SandboxedAppFolders.hpp>
#include <CleanupKit/Model/ComposedTitles.hpp>
#include <CleanupKit/Model/ProductIdentity.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane::OrphanScanner {
namespace {

constexpr std::string_view sandboxedIfCleaned =
    "可能含应用的设置、存档或账号状态。默认不勾；移入废纸篓可还原。";

// `lstat` does not follow a link, so a link to a folder counts as no folder. Otherwise the scan
// could measure data stored elsewhere and offer it as a leftover. A path that cannot be examined
// also gives false.
bool isRealFolder(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

std::string flatpakLeftoverProof(std::string_view id) {
  return "用户和系统的 Flatpak 安装中都没有 " + std::string(id) +
         "；这是它留在 ~/.var/app 的数据。";
}

std::string snapLeftoverProof(std::string_view name) {
  return "snapd 中没有 " + std::string(name) + "；这是它留在 ~/snap 的数据。";
}

std::vector<CleanableItem> scanSandboxedOrphans(std::string_view home,
                                                const FlatpakInstallations& flatpaks,
                                                const SnapInstallations& snaps,
                                                const ProgressHandler& onProgress,
                                                const SizeMeasure& measureSize,
                                                const CancellationCheck& isCancelled) {
  const SizeMeasure measure = measureSize ? measureSize : standardSizeMeasure(isCancelled);
  std::vector<CleanableItem> items;
  // Flatpak's folder comes before Snap's, and the items stay in that order, since this pass does
  // not sort by size.
  for (const std::string& root :
       {SandboxedAppFolders::flatpakRoot(home), SandboxedAppFolders::snapRoot(home)}) {
    // A root that is missing or unreadable counts as empty, so a home with no Flatpak data still
    // has its Snap folders scanned.
    std::vector<std::string> names =
        FileSystem::contentsOfDirectory(root).valueOr(std::vector<std::string>{});
    // Directory listings come in no fixed order; sorting makes progress reports and the order of
    // equal-sized items repeatable.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      if (isCancelled && isCancelled()) {
        return items;
      }
      const std::string path = Path::appendingComponent(root, name);
      // `owner` judges the path by its form alone, so a plain file or a link with a valid name
      // passes it. That is why `isRealFolder` is still needed in the next test.
      const std::optional<SandboxedApp> app = SandboxedAppFolders::owner(path, home);
      if (!app || ProductIdentity::isOwnIdentifier(app->id) || !isRealFolder(path)) {
        continue;
      }
      const bool isFlatpak = app->kind == SandboxedApp::Kind::flatpak;
      // The answer is "may hold", so doubt counts as installed and the folder is left alone. Each
      // kind is checked against its own installations.
      if (isFlatpak ? flatpaks.mayHold(app->id) : snaps.mayHold(app->id)) {
        continue;
      }
      // Reported just for folders that no installation claims, and before the measuring, which can
      // take long.
      if (onProgress) {
        onProgress(name);
      }
      const std::uint64_t bytes = measure(path);
      if (bytes < minimumOrphanBytes) {
        continue;
      }
      // Takes what follows the last dot: in "org.gnome.Maps" that dot is at 9, so the text from 10
      // on gives "Maps". Without a dot, `npos + 1` wraps to 0 and the whole id is kept. A snap
      // name is used unchanged.
      const std::string friendly = isFlatpak ? app->id.substr(app->id.rfind('.') + 1) : app->id;
      items.push_back(Detail::makeOrphanItem(
          {.name = friendly,
           .path = path,
           .appName = friendly,
           .displayTitle = std::string(ComposedTitles::orphanContainerHead) + friendly,
           .whatIsIt = isFlatpak ? flatpakLeftoverProof(app->id) : snapLeftoverProof(app->id),
           .ifCleaned = std::string(sandboxedIfCleaned)},
          bytes));
    }
  }
  return items;
}

}  // namespace corvane::OrphanScanner
