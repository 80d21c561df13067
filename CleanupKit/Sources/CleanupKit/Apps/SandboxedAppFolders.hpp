// The folders Flatpak and Snap give each application in the home: ~/.var/app/<id> of a Flatpak
// application (its "cache" folder among them) and ~/snap/<name> of a snap (a "common" folder
// and one folder per revision, each with its own ".cache"). They hold the application's
// settings and data next to its caches, so only the cache folders are ever offered as caches,
// and a whole folder only as the leftover of an application no installation has.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <PlatformKit/PlatformContext.hpp>

namespace corvane {

struct SandboxedApp {
  enum class Kind { flatpak, snap };

  Kind kind = Kind::flatpak;
  // The Flatpak application id or the snap's instance name.
  std::string id;

  friend bool operator==(const SandboxedApp&, const SandboxedApp&) = default;
  friend auto operator<=>(const SandboxedApp&, const SandboxedApp&) = default;
};

namespace SandboxedAppFolders {

// The folder holding every Flatpak application's folder (home/.var/app) and every snap's
// (home/snap).
[[nodiscard]] std::string flatpakRoot(std::string_view home);
[[nodiscard]] std::string snapRoot(std::string_view home);

// The application's folder in `home`.
[[nodiscard]] std::string folderOf(const SandboxedApp& app, std::string_view home);

// The application whose folder `path` is or lies in, judged lexically (standardised) against
// `home`: a valid Flatpak id directly in the Flatpak root, a valid snap instance name directly in
// the snap root. Nothing for the roots themselves or anything else.
[[nodiscard]] std::optional<SandboxedApp> owner(std::string_view path, std::string_view home);

// The application's cache folders that are there as folders (never links): a Flatpak's "cache";
// a snap's "common/.cache" and, for each revision folder ("1234", or "x1" for a local one; never
// the "current" link), "<revision>/.cache", in that order with revisions in byte order.
[[nodiscard]] std::vector<std::string> cacheFolders(const SandboxedApp& app, std::string_view home);

// `path` (standardised) is one of the cache folders an application's folder of `home` may hold,
// or lies in one: "<root>/<id>/cache" of a Flatpak, "<root>/<name>/common/.cache" or
// "<root>/<name>/<revision>/.cache" of a snap. Judged on the text alone.
[[nodiscard]] bool isInCacheFolder(std::string_view path, std::string_view home);

// Some installation may still hold the application, read afresh: the user's Flatpak
// installation, the system's default one or one its configuration adds, or snapd (a revision
// file, a tried snap's link or a mounted snap). An installation that could not be read completely
// may hold anything, so its applications' folders are never taken for leftovers.
[[nodiscard]] bool mayBeInstalled(const SandboxedApp& app, const PlatformContext& context);

}  // namespace SandboxedAppFolders

// The names the desktop shows for sandboxed applications: the Name of an application's desktop
// entry in the exports of a Flatpak installation (<id>.desktop), or among snapd's desktop
// entries (<name>_<app>.desktop, the first in byte order); else the id's last element or the
// snap's name. Where the entries lie is found once; each name is read when asked.
class SandboxedAppNames {
 public:
  explicit SandboxedAppNames(const PlatformContext& context);
  [[nodiscard]] std::string of(const SandboxedApp& app) const;

 private:
  std::vector<std::string> flatpakEntries_;
  std::string snapEntries_;
};
}  // namespace corvane
