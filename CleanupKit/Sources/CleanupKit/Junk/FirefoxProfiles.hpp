// Where Firefox keeps its profiles on a Linux desktop and the caches that belong to them. Each
// installation (the distribution's package, the Flatpak, the Snap) has a profiles folder whose
// profiles.ini names the profiles, and a cache folder holding, for each profile named by a
// relative path, a folder of the same relative path with its caches (cache2, startupCache,
// thumbnails). The browser catalog offers those caches; the browser guard reads each profile's
// lock link.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <PlatformKit/UserFolders.hpp>

namespace corvane::FirefoxProfiles {

// One installation's folders for the user.
struct Installation {
  // Holds profiles.ini and, for relative paths, the profiles.
  std::string profilesFolder;
  // Holds each relative profile's caches.
  std::string cacheFolder;

  friend bool operator==(const Installation&, const Installation&) = default;
};

// The installations Firefox may have for the user of `folders`, in order: the package's (its
// profiles in the home's ".mozilla/firefox", or in the XDG config folder's "mozilla/firefox"
// where newer releases start them, its caches in the XDG cache folder's "mozilla/firefox"), the
// Flatpak's (below ".var/app/org.mozilla.firefox") and the Snap's (below "snap/firefox/common").
[[nodiscard]] std::vector<Installation> installations(const UserFolders& folders);

// One [Profile…] section of profiles.ini.
struct Profile {
  // As written: relative to the profiles folder, or absolute.
  std::string path;
  bool isRelative = true;

  friend bool operator==(const Profile&, const Profile&) = default;
};

// The profiles of a profiles.ini text, in file order: every section whose name begins with
// "Profile" and that has a Path. IsRelative defaults to 1. A relative path that is empty, is
// absolute or has an empty, "." or ".." component is left out, and so is an absolute path with
// such a component.
[[nodiscard]] std::vector<Profile> parse(std::string_view text);

// The profiles named by `profilesFolder`'s profiles.ini, none when it cannot be read (a larger
// file than any Firefox writes counts as unreadable).
[[nodiscard]] std::vector<Profile> read(std::string_view profilesFolder);

// The folder of `profile` of an installation whose profiles folder is `profilesFolder`.
[[nodiscard]] std::string folderOf(const Profile& profile, std::string_view profilesFolder);

}  // namespace corvane::FirefoxProfiles
