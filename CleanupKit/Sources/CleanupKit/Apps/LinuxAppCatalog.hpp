// The desktop's installed applications as `InstalledApp` records: every visible desktop entry of
// type Application in the XDG application folders (the data home's, then each XDG_DATA_DIRS
// entry's, so Flatpak's and Snap's exports too), and the AppImage files in the user's
// Applications, ~/.local/bin, Downloads and Desktop folders. Each record carries its source
// (a Debian package from dpkg's database, a Flatpak ref, a snap, an AppImage, a home install, an
// unowned folder under /opt), its icon and program, and the size its removal frees: what the
// source installed plus the same related data the uninstall preview lists.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <CleanupKit/Apps/InstalledApp.hpp>
#include <CleanupKit/Apps/SizeBudget.hpp>
#include <PlatformKit/DesktopEntryIndex.hpp>
#include <PlatformKit/PlatformContext.hpp>

namespace corvane {

class UserDefaults;

namespace LinuxAppCatalog {

using CancellationCheck = std::function<bool()>;

// What the catalog reads besides the file system.
struct Sources {
  // The desktop entries; `DesktopEntryIndex::forContext` on a real machine.
  std::shared_ptr<const DesktopEntryIndex> index;
  // The interface language's tags, for the entries' Name[xx] ("en", or "zh-CN").
  std::vector<std::string> languages;

  // The context's index and the interface language the user defaults and the locale choose.
  [[nodiscard]] static Sources forContext(const PlatformContext& context,
                                          const UserDefaults& defaults);
};

// The applications, unsized (`pending`), in the order found: the desktop entries in folder
// order, then the AppImages no entry starts. An entry that names nothing removable is still
// listed (`unmanaged`); a Flatpak or Snap export whose installation no longer holds it, an entry
// of a kind other than Application, a hidden one and one whose file cannot be read are not.
// `isCancelled` is asked once per entry; when it answers true the list so far is returned.
[[nodiscard]] std::vector<InstalledApp> applications(const Sources& sources,
                                                     const CancellationCheck& isCancelled,
                                                     const PlatformContext& context);

// The record listed under `path` (its identity), sized under one budget of `timeLimit` seconds
// when `computeSize`; nothing when no listed application has that path.
[[nodiscard]] std::optional<InstalledApp> load(std::string_view path, bool computeSize,
                                               double timeLimit, const SizeEnvironment& environment,
                                               const Sources& sources,
                                               const CancellationCheck& isCancelled,
                                               const PlatformContext& context);

// Sizes `app` in place: `bytes` what its source installed (the package's installed size, the
// Flatpak deployment's folder, the snap's revision files, the AppImage, the program's folder),
// `relatedBytes` the rows the uninstall preview lists besides the application itself, and the
// state as the budget ends.
void measure(InstalledApp& app, double timeLimit, const SizeEnvironment& environment,
             const CancellationCheck& isCancelled, const PlatformContext& context);

// `path` is a regular file (not a link) beginning with the ELF magic and carrying the AppImage
// magic "AI" with type 1 or 2 at byte 8.
[[nodiscard]] bool isAppImage(std::string_view path);

// The folders searched for AppImages: the home's Applications, .local/bin, and the Downloads and
// Desktop folders by their English names and by the names user-dirs.dirs gives them.
[[nodiscard]] std::vector<std::string> appImageFolders(const PlatformContext& context);

// The name and version an AppImage's file name gives: "Obsidian-1.4.16-x86_64.AppImage" is
// "Obsidian" and "1.4.16"; without a version part, the stem and "—".
[[nodiscard]] std::pair<std::string, std::string> appImageNameAndVersion(std::string_view fileName);

}  // namespace LinuxAppCatalog
}  // namespace corvane
