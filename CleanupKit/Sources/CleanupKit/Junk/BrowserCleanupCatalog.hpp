// The engine's built-in knowledge of where Safari, Chrome and Edge keep the data a junk cleanup
// may offer: the catalog entries the browser scan turns into items, the browsers' cache folders
// that the ordinary cache scan leaves alone, and the folders under which browser data may be
// scanned and moved to the Trash. Only the Chromium profile folders are read from disk; no other
// listed path is checked for existence.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <CleanupKit/Junk/BrowserBrand.hpp>
#include <CleanupKit/Model/BrowserDataKind.hpp>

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

// Every entry for the home folder `home` (no trailing slash; paths are `home` + fixed text):
// the twelve Safari entries, then for each Chromium data root its cache-root profiles, its own
// profiles and five browser-wide caches. A missing or unreadable profile parent has no profiles.
// No entry is of kind cookies or passwords.
[[nodiscard]] std::vector<Spec> specs(std::string_view home);

// The six browser cache folders that belong to the browser category, not to application caches.
[[nodiscard]] std::vector<std::string> userCacheExcludedRoots(std::string_view home);

// The thirteen folders under which browser data may be scanned and moved to the Trash: the six
// excluded cache folders followed by the browsers' data folders.
[[nodiscard]] std::vector<std::string> allowedPathPrefixes(std::string_view home);

}  // namespace corvane::BrowserCleanupCatalog
