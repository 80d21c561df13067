/*
 * Turns each kind of application folder into a path for the current user and tells which entry
 * names are shared. `folderFor` gives the raw path, taken from the context or built below the
 * home, and `appFolder` empties it when it cannot serve as an application folder.
 */
#include <algorithm>
#include <array>

#include <CleanupKit/Detail/AppFolderBase.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane::Detail {
namespace {

// Entries must be lower case, because the name is lower-cased before the comparison.
constexpr std::array<std::string_view, 15> sharedEntries = {
    "trash", "keyrings",     "kwalletd", "evolution",      "local-mail",
    "geary", "applications", "flatpak",  "icons",          "mime",
    "fonts", "autostart",    "systemd",  "user-dirs.dirs", "mimeapps.list"};

std::string folderFor(AppFolderBase base, const PlatformContext& context) {
  const std::string& home = context.homeDirectory;
  switch (base) {
    case AppFolderBase::home:
      return home;
    case AppFolderBase::data:
      return context.dataHome;
    case AppFolderBase::config:
      return context.configHome;
    case AppFolderBase::cache:
      return context.cacheHome;
    case AppFolderBase::state:
      return Path::appendingComponent(home, ".local/state");
    case AppFolderBase::flatpakApps:
      return Path::appendingComponent(home, ".var/app");
    case AppFolderBase::autostart:
      // An unset config folder stays empty, which `appFolder` then rejects as not absolute.
      return context.configHome.empty() ? std::string()
                                        : Path::appendingComponent(context.configHome, "autostart");
  }
  return home;
}

}  // namespace

std::string appFolder(AppFolderBase base, const PlatformContext& context) {
  std::string folder = folderFor(base, context);
  // Returned before the check below, which would reject the home as equal to itself.
  if (base == AppFolderBase::home) {
    return folder;
  }
  // A folder named from the environment as the home, "/" or an ancestor would make the whole
  // home an application's folder.
  if (!folder.starts_with('/') || Path::isEqualOrUnder(context.homeDirectory, folder)) {
    // With the home "/home/a", "/home" and "/home/a" end here, while "/home/a/.config" is kept.
    return {};
  }
  return folder;
}

bool isSharedAppFolderEntry(std::string_view name) {
  const std::string lowered = Text::lowercased(name);
  return lowered.starts_with("keyring") ||
         std::find(sharedEntries.begin(), sharedEntries.end(), lowered) != sharedEntries.end();
}

}  // namespace corvane::Detail
