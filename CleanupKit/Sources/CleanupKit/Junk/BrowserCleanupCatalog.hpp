// The engine's built-in knowledge of where the browsers keep the data a junk cleanup may offer:
// the catalog entries the browser scan turns into items, the browsers' cache folders that the
// ordinary cache scan leaves alone, and the folders under which browser data may be scanned and
// moved to the Trash. Safari, Chrome and Edge keep their original rows. Chrome and Edge on Linux,
// and Chromium, Brave and Vivaldi, keep the same data in their folders of the XDG config and cache
// folders ("google-chrome", "google-chrome-beta", "microsoft-edge", "chromium",
// "BraveSoftware/Brave-Browser", "vivaldi"); each of those rows follows the original ones and is
// listed only once that browser has run (one of its two folders exists). Firefox offers only the
// caches of its profiles (FirefoxProfiles), in the XDG cache folder and in its Flatpak's and
// Snap's folders. Only the profile folders, profiles.ini and those Linux folders are read from
// disk; no other listed path is checked for existence.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <CleanupKit/Junk/BrowserBrand.hpp>
#include <CleanupKit/Model/BrowserDataKind.hpp>
#include <PlatformKit/UserFolders.hpp>

namespace corvane::BrowserCleanupCatalog {

// One piece of browser data: the paths that together form it (a database with its journal
// files, for example), which browser it belongs to and what kind of data it is.
struct Spec {
  BrowserBrand brand = BrowserBrand::safari;
  BrowserDataKind kind = BrowserDataKind::cache;
  // A language-neutral key naming the store ("webCache", "history", "siteStorage", ...).
  std::string detail;
  // The profile folder name for per-profile data; absent for browser-wide data.
  std::optional<std::string> profile;
  std::vector<std::string> paths;

  friend bool operator==(const Spec&, const Spec&) = default;
};

// Every entry for the user of `folders` (the original paths are its home text + fixed text): the
// twelve Safari entries, then for each Chromium data root its cache-root profiles, its own
// profiles and five browser-wide caches, then three caches of each Firefox profile. A Linux data
// root adds its entries only when its browser has run. A missing or unreadable profile parent has
// no profiles. No entry is of kind cookies or passwords.
[[nodiscard]] std::vector<Spec> specs(const UserFolders& folders);
// The same for the home folder `home` (no trailing slash) with its XDG folders at their defaults.
[[nodiscard]] std::vector<Spec> specs(std::string_view home);

// The data folders of the Chromium-family `brand` for the user of `folders`, whether or not they
// exist (none for Safari and Firefox): the original ones and the Linux ones. Each holds the
// browser's "SingletonLock" link while it runs.
[[nodiscard]] std::vector<std::string> chromiumDataRoots(BrowserBrand brand,
                                                         const UserFolders& folders);

// The six browser cache folders that belong to the browser category, not to application caches,
// each followed by its Linux counterpart in the XDG cache folder once that browser has run; then
// Firefox's (its folder of the XDG cache folder, its Flatpak's and its Snap's "mozilla" cache
// folders), Chromium's, Brave's ("BraveSoftware") and Vivaldi's, each once it is there.
[[nodiscard]] std::vector<std::string> userCacheExcludedRoots(const UserFolders& folders);
[[nodiscard]] std::vector<std::string> userCacheExcludedRoots(std::string_view home);

// The folders under which browser data may be scanned and moved to the Trash: the excluded cache
// folders followed by the browsers' data folders (thirteen on the original platform), each Linux
// data folder of the XDG config folder after its counterpart once that browser has run, then
// those of Chromium, Brave and Vivaldi. Firefox's profiles are none of them.
[[nodiscard]] std::vector<std::string> allowedPathPrefixes(const UserFolders& folders);
[[nodiscard]] std::vector<std::string> allowedPathPrefixes(std::string_view home);

}  // namespace corvane::BrowserCleanupCatalog
