// The uninstall gate: a path moves with an application only from the per-application Library
// folders or their Linux counterparts, and only when it can be attributed to that application.
#include <algorithm>
#include <array>

#include <CleanupKit/Apps/AppInventory.hpp>
#include <CleanupKit/Apps/AppOwnership.hpp>
#include <CleanupKit/Apps/ContainerOwnershipScanner.hpp>
#include <CleanupKit/Apps/LinuxAppCatalog.hpp>
#include <CleanupKit/Apps/MatchingString.hpp>
#include <CleanupKit/Detail/AppFolderBase.hpp>
#include <CleanupKit/Detail/OwnershipText.hpp>
#include <CleanupKit/Detail/PathGateRules.hpp>
#include <CleanupKit/PathRules/PathGate.hpp>
#include <CleanupKit/PathRules/ProtectedMediaRoots.hpp>
#include <CleanupKit/Uninstall/UninstallTargetIdentity.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/SnapInstallations.hpp>
#include <PlatformKit/Text.hpp>
#include <PlatformKit/UserDefaults.hpp>

namespace corvane::PathGate {
namespace {

// The home's per-application Library folders; the shared folder completes the allowed roots.
constexpr std::array<std::string_view, 11> libraryRoots = {"/Library/Caches",
                                                           "/Library/Logs",
                                                           "/Library/Saved Application State",
                                                           "/Library/HTTPStorages",
                                                           "/Library/WebKit",
                                                           "/Library/Application Support",
                                                           "/Library/Preferences",
                                                           "/Library/Containers",
                                                           "/Library/Group Containers",
                                                           "/Library/Application Scripts",
                                                           "/Library/LaunchAgents"};
// Home folders that are never moved themselves, beside the Library roots.
constexpr std::array<std::string_view, 5> exactHomeRoots = {"/Library", "/Music", "/Movies",
                                                            "/Pictures", "/Applications"};
constexpr std::array<std::string_view, 2> propertyListFolders = {"/Library/Preferences",
                                                                 "/Library/LaunchAgents"};
constexpr std::array<std::string_view, 4> mailFolders = {
    "/Library/Keychains", "/Library/Mail", "/Library/Messages", "/Library/Mobile Documents"};
// Folders whose direct children must be attributed to the target.
constexpr std::array<std::string_view, 4> leafRoots = {
    "/Library/Containers", "/Library/Group Containers", "/Library/Application Support",
    "/Library/Application Scripts"};
// Words that never attribute a folder by name alone.
constexpr std::array<std::string_view, 17> genericFolderWords = {
    "apple",     "caches",  "preferences", "keychains",     "mail",        "messages",
    "clouddocs", "default", "shared",      "support",       "application", "applications",
    "library",   "system",  "users",       "crashreporter", "knowledge"};

constexpr std::size_t minimumFolderKeyCharacters = 2;

std::string homeRoot(const PlatformContext& context, std::string_view suffix) {
  return normalize(Detail::homeEntry(context.homeDirectory, suffix));
}

// The Linux folders that hold applications' own entries, resolved; those the context lacks left
// out.
std::vector<std::string> linuxAppFolders(const PlatformContext& context) {
  std::vector<std::string> folders;
  for (const Detail::AppFolderBase base : Detail::linuxAppFolderBases) {
    if (std::string folder = Detail::appFolder(base, context); !folder.empty()) {
      folders.push_back(normalize(folder));
    }
  }
  return folders;
}

// The Linux folder `path` lies in, with the first component below it.
struct LinuxAppEntry {
  std::string folder;
  std::string name;
};

std::optional<LinuxAppEntry> linuxAppEntry(std::string_view path, const PlatformContext& context) {
  for (std::string& folder : linuxAppFolders(context)) {
    if (Path::isStrictlyUnder(path, folder)) {
      const std::vector<std::string_view> parts =
          Detail::splitDroppingEmpty(path.substr(folder.size() + 1), '/');
      return LinuxAppEntry{std::move(folder), std::string(parts.front())};
    }
  }
  return std::nullopt;
}

bool isGenericFolderWord(std::string_view key) {
  return std::find(genericFolderWords.begin(), genericFolderWords.end(), key) !=
         genericFolderWords.end();
}

// Another application's bundle or anything inside one. A last component like "com.vendor.app" is
// a reverse-domain folder, not a bundle.
bool isAppBundlePath(std::string_view path) {
  const std::vector<std::string_view> components = Detail::splitDroppingEmpty(path, '/');
  for (std::size_t index = 0; index < components.size(); ++index) {
    const std::string lowered = Text::lowercased(components[index]);
    if (!lowered.ends_with(".app") || Text::characterCount(lowered) <= 4) {
      continue;
    }
    return index + 1 < components.size() ||
           std::count(components[index].begin(), components[index].end(), '.') == 1;
  }
  return false;
}

bool underApplicationsTree(std::string_view path, const PlatformContext& context) {
  return Path::isEqualOrUnder(path, normalize(context.systemPath("/Applications"))) ||
         Path::isEqualOrUnder(path, homeRoot(context, "/Applications"));
}

bool isAllowedRoot(std::string_view path, const PlatformContext& context) {
  const std::vector<std::string> linuxFolders = linuxAppFolders(context);
  return std::any_of(libraryRoots.begin(), libraryRoots.end(),
                     [&](std::string_view root) {
                       return Path::isEqualOrUnder(path, homeRoot(context, root));
                     }) ||
         std::any_of(linuxFolders.begin(), linuxFolders.end(),
                     [&](const std::string& root) { return Path::isEqualOrUnder(path, root); }) ||
         Path::isEqualOrUnder(path, normalize(context.systemPath("/Users/Shared")));
}

std::string autostartFolder(const PlatformContext& context) {
  const std::string folder = Detail::appFolder(Detail::AppFolderBase::autostart, context);
  return folder.empty() ? folder : normalize(folder);
}

bool isExactRoot(std::string_view path, const PlatformContext& context) {
  const auto isHome = [&](std::string_view root) { return path == homeRoot(context, root); };
  const std::vector<std::string> linuxFolders = linuxAppFolders(context);
  return std::any_of(libraryRoots.begin(), libraryRoots.end(), isHome) ||
         std::any_of(exactHomeRoots.begin(), exactHomeRoots.end(), isHome) ||
         std::find(linuxFolders.begin(), linuxFolders.end(), path) != linuxFolders.end() ||
         path == autostartFolder(context) || path == normalize(context.systemPath("/")) ||
         path == normalize(context.systemPath("/Applications")) ||
         path == normalize(context.systemPath("/Users/Shared"));
}

// A login item of the target: its identifier's desktop entry directly in the autostart folder.
bool isAutostartEntryOf(const std::string& pathN, const std::string& autostart,
                        const UninstallTargetIdentity& target) {
  constexpr std::string_view suffix = ".desktop";
  const std::string name = Path::lastComponent(pathN);
  return Path::deletingLastComponent(pathN) == autostart && name.ends_with(suffix) &&
         AppOwnership::bundleIDMatches(name.substr(0, name.size() - suffix.size()),
                                       target.bundleID);
}

bool isMailOrKeychain(std::string_view path, const PlatformContext& context) {
  if (const std::optional<LinuxAppEntry> entry = linuxAppEntry(path, context);
      entry && Detail::isSharedAppFolderEntry(entry->name)) {
    return true;
  }
  const std::string lowered = Text::lowercased(path);
  return std::any_of(mailFolders.begin(), mailFolders.end(), [&](std::string_view folder) {
    return Path::isEqualOrUnder(lowered, Text::lowercased(homeRoot(context, folder)));
  });
}

// The target as the ownership rules see an application.
InstalledApp targetRecord(const UninstallTargetIdentity& target) {
  return InstalledApp(target.displayName, target.bundleID, target.originalAppPath, "—", 0, 0, false,
                      true, AppSizeState::pending);
}

// The folder keys by which the target's names attribute a folder.
std::vector<std::string> targetNameKeys(const UninstallTargetIdentity& target) {
  const std::string stem = AppOwnership::bundleStem(target.originalAppPath);
  std::vector<std::string> keys;
  for (const std::string& name :
       {target.displayName, stem, cvStrippingTrailingVersion(target.displayName),
        cvStrippingTrailingVersion(stem)}) {
    std::string key = cvNormalizedForMatching(name);
    if (Text::characterCount(key) > 1 && !isGenericFolderWord(key)) {
      keys.push_back(std::move(key));
    }
  }
  return keys;
}

std::string flatpakAppsFolder(const PlatformContext& context) {
  return normalize(Detail::appFolder(Detail::AppFolderBase::flatpakApps, context));
}

// The folder, among those whose direct children must be attributed to the target, that `pathN`
// lies in: a Library folder, or one of the Linux folders.
std::optional<std::string> attributedRoot(const std::string& pathN,
                                          const PlatformContext& context) {
  for (const std::string_view root : leafRoots) {
    std::string resolved = homeRoot(context, root);
    if (Path::isEqualOrUnder(pathN, resolved)) {
      return resolved;
    }
  }
  if (std::optional<LinuxAppEntry> entry = linuxAppEntry(pathN, context)) {
    return std::move(entry->folder);
  }
  return std::nullopt;
}

bool residualLeafBelongsToApp(const std::string& pathN, const UninstallTargetIdentity& target,
                              const PlatformContext& context) {
  const std::optional<std::string> leafRoot = attributedRoot(pathN, context);
  if (!leafRoot || pathN == *leafRoot) {
    return true;
  }
  const std::string relative = pathN.substr(leafRoot->size() + 1);
  const std::vector<std::string_view> parts = Detail::splitDroppingEmpty(relative, '/');
  const std::string first = parts.empty() ? std::string() : std::string(parts.front());
  if (first.empty()) {
    return false;
  }
  const bool leaf = first == relative;
  // Flatpak names an application's folder by its identifier only, and it moves as a whole.
  if (*leafRoot == flatpakAppsFolder(context)) {
    return leaf && AppOwnership::bundleIDMatches(first, target.bundleID);
  }
  const bool isVendorFolder =
      AppOwnership::vendorMegaFolderNames().contains(Text::lowercased(first));
  if (leaf && isVendorFolder) {
    return false;
  }
  if (AppOwnership::folderBelongs(targetRecord(target), first, pathN, {})) {
    return true;
  }
  for (const std::string& channel : AppOwnership::channelRelatedPaths(
           target.bundleID, target.originalAppPath, context.homeDirectory)) {
    if (normalize(channel) == pathN) {
      return true;
    }
  }
  const std::string key = cvNormalizedForMatching(first);
  if (Text::characterCount(key) < minimumFolderKeyCharacters || isGenericFolderWord(key)) {
    return false;
  }
  if (AppOwnership::looksLikeReverseDNS(first)) {
    const std::string base = cvBaseBundleIdentifier(target.bundleID).value_or(target.bundleID);
    return AppOwnership::bundleIDMatches(first, base) && base != target.bundleID;
  }
  if (leaf) {
    const std::vector<std::string> keys = targetNameKeys(target);
    if (std::find(keys.begin(), keys.end(), key) != keys.end()) {
      return true;
    }
  }
  return target.verifiedResidualPaths.contains(pathN) && !isVendorFolder;
}

// The desktop's application listed under `appPath`, as the catalog finds it now.
std::optional<InstalledApp> listedDesktopApp(const std::string& appPath,
                                             const PlatformContext& context) {
  return LinuxAppCatalog::load(
      appPath, false, 0, SizeEnvironment::forContext(context),
      LinuxAppCatalog::Sources::forContext(context, UserDefaults::standard()), {}, context);
}

// An AppImage or a home install inside the home (never one of its own folders), or an unowned
// folder directly under /opt, still listed as that application.
bool isMovableDesktopApp(const std::string& pathN, const PlatformContext& context) {
  const std::optional<InstalledApp> app = listedDesktopApp(pathN, context);
  if (!app || !app->canTrashAppBundle) {
    return false;
  }
  switch (app->source.kind) {
    case AppSourceKind::appImage:
      // The verified AppImage file itself, even in Downloads or on the Desktop, whose contents
      // the gate otherwise keeps.
      return Path::isStrictlyUnder(pathN, normalize(context.homeDirectory)) &&
             LinuxAppCatalog::isAppImage(pathN);
    case AppSourceKind::homeInstall:
      return Path::isStrictlyUnder(pathN, normalize(context.homeDirectory)) &&
             !isExactRoot(pathN, context) && !ProtectedMediaRoots::contains(pathN, context) &&
             !isUninstallHardBlocked(pathN, std::nullopt, context);
    case AppSourceKind::systemFolder:
      return Path::deletingLastComponent(pathN) == normalize(context.systemPath("/opt"));
    case AppSourceKind::bundle:
    case AppSourceKind::debianPackage:
    case AppSourceKind::flatpak:
    case AppSourceKind::snap:
    case AppSourceKind::unmanaged:
      break;
  }
  return false;
}

// The launcher and icons a home install or an AppImage put into the data folder, among the rows
// the user was shown: a desktop entry directly in its applications folder, an image file in its
// icons folder. The application itself may already be gone, so the shown rows decide.
bool isOwnLauncherOrIcon(const std::string& pathN, const UninstallTargetIdentity& target,
                         const PlatformContext& context) {
  const std::string data = Detail::appFolder(Detail::AppFolderBase::data, context);
  if (data.empty() || !target.verifiedResidualPaths.contains(pathN)) {
    return false;
  }
  const std::string dataN = normalize(data);
  const std::string name = Path::lastComponent(pathN);
  if (Path::deletingLastComponent(pathN) == dataN + "/applications") {
    return name.ends_with(".desktop");
  }
  return Path::isStrictlyUnder(pathN, dataN + "/icons") &&
         (name.ends_with(".png") || name.ends_with(".svg") || name.ends_with(".xpm"));
}

// A snap's data folder ~/snap/<name>, for the snap mounted at /snap/<name>.
bool isSnapData(const std::string& pathN, const std::string& appN, const PlatformContext& context) {
  const std::string mounts = normalize(context.systemPath("/snap"));
  if (Path::deletingLastComponent(appN) != mounts) {
    return false;
  }
  const std::string name = Path::lastComponent(appN);
  return SnapInstallations::isValidInstanceName(name) &&
         pathN == normalize(Path::appendingComponent(context.homeDirectory, "snap/" + name));
}

}  // namespace

bool isContainerPath(std::string_view path, const PlatformContext& context) {
  return Path::isStrictlyUnder(path, homeRoot(context, "/Library/Containers")) ||
         Path::isStrictlyUnder(path, homeRoot(context, "/Library/Group Containers"));
}

std::optional<ContainerOwnership> freshContainerOwnership(std::string_view path,
                                                          const PlatformContext& context) {
  const bool isGroup = Path::isStrictlyUnder(path, homeRoot(context, "/Library/Group Containers"));
  if (!isGroup && !Path::isStrictlyUnder(path, homeRoot(context, "/Library/Containers"))) {
    return std::nullopt;
  }
  const std::vector<InstalledApp> installed =
      AppInventory::fetchInstalledApps(true, false, {}, {}, context);
  return ContainerOwnershipScanner::inspect(path, isGroup, installed, context);
}

bool isSafeForUninstall(std::string_view path, const UninstallTargetIdentity& target,
                        const PlatformContext& context) {
  if (Detail::hasNulByte(path) || Detail::hasNulByte(target.originalAppPath)) {
    return false;
  }
  const std::string pathN = normalize(path);
  const std::string appN =
      target.originalAppPath.empty() ? std::string() : normalize(target.originalAppPath);
  if (!appN.empty()) {
    const bool isBundle = Text::lowercased(appN).ends_with(".app");
    if (pathN == appN) {
      return isBundle || isMovableDesktopApp(pathN, context);
    }
    if (Path::isStrictlyUnder(pathN, appN)) {
      return isBundle;
    }
    if (!isBundle &&
        (isOwnLauncherOrIcon(pathN, target, context) || isSnapData(pathN, appN, context))) {
      return true;
    }
  }
  if (isAppBundlePath(pathN) || underApplicationsTree(pathN, context) ||
      ProtectedMediaRoots::contains(pathN, context) ||
      isUninstallHardBlocked(pathN, std::nullopt, context) || !isAllowedRoot(pathN, context) ||
      isExactRoot(pathN, context)) {
    return false;
  }
  for (const std::string_view folder : propertyListFolders) {
    if (Path::isStrictlyUnder(pathN, homeRoot(context, folder))) {
      return pathN.ends_with(".plist");
    }
  }
  if (const std::string autostart = autostartFolder(context);
      !autostart.empty() && Path::isStrictlyUnder(pathN, autostart)) {
    return isAutostartEntryOf(pathN, autostart, target);
  }
  if (isMailOrKeychain(pathN, context)) {
    return false;
  }
  if (isContainerPath(pathN, context)) {
    const std::string resolved = normalize(pathN);
    if (!isContainerPath(resolved, context)) {
      return true;
    }
    const std::optional<ContainerOwnership> ownership = freshContainerOwnership(resolved, context);
    return ownership && !target.containerRetentionReason(*ownership, false);
  }
  return residualLeafBelongsToApp(pathN, target, context);
}

}  // namespace corvane::PathGate
