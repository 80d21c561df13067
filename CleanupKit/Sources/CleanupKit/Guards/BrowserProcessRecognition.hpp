// Recognises the programs of the browsers (their channels and helper processes) among
// running applications and process listings, and widens a database file to the journal
// companions kept beside it. The browser guard, the AI tool guard and the cleanup process
// snapshot share these answers.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <CleanupKit/Junk/BrowserBrand.hpp>
#include <PlatformKit/RawRepresentable.hpp>

namespace corvane {

// The answer of every browser probe. `unknown` (the probe could not tell) blocks like `inUse`.
enum class BrowserCleanupActivity { idle, inUse, unknown };

template <>
struct RawValues<BrowserCleanupActivity> {
  static constexpr std::array<std::string_view, 3> values = {"idle", "inUse", "unknown"};
};

// What is known about one running program.
struct BrowserProcessIdentity {
  // The application's identifier, when the program is a running application.
  std::optional<std::string> bundleIdentifier;
  // The path of its executable, or one line of an executable listing.
  std::optional<std::string> executablePath;

  friend bool operator==(const BrowserProcessIdentity&, const BrowserProcessIdentity&) = default;
};

namespace BrowserProcessRecognition {

// True when the program belongs to `brand`: its identifier is one of the brand's identifiers
// (any letter case) or extends one by further "."-separated parts; or its executable is named
// after one of the brand's programs, exactly or followed by " (" and a role ("Google Chrome
// Helper (GPU)"); or its path runs through one of the brand's application bundles. Names and
// bundles compare in exact case. The programs of the Linux packages (every file below the install
// folders of Chrome, Edge, Brave and Vivaldi under /opt, of Firefox and Chromium under /usr/lib,
// of their Snaps, and of the Firefox Flatpak as its sandbox names it) count as well.
[[nodiscard]] bool isBrowserProcess(const BrowserProcessIdentity& identity, BrowserBrand brand);

// The database at `path` and its journal companions that exist, in the order database, "-wal",
// "-shm", "-journal". A path that names a companion stands for its database (only one suffix is
// removed: "x-wal-journal" stands for "x-wal"). Empty when none of them exists.
[[nodiscard]] std::vector<std::string> sqliteFamily(std::string_view path);

}  // namespace BrowserProcessRecognition
}  // namespace corvane
