// The AI tool cleanup scanner's fixed knowledge and path rules: the cache folders of the AI tools
// that a cleanup may offer, and the physical-path test applied before any path of an AI tool is
// trusted. Stateless; the AI tool guard and the AI tool data inventory share these rules.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <CleanupKit/AITools/AITool.hpp>
#include <PlatformKit/UserFolders.hpp>

namespace corvane::AIToolCleanupScanner {

// One cache folder of one tool.
struct CacheTarget {
  AITool tool = AITool::codex;
  // The home path as given, "/" and the folder's path below it.
  std::string path;
  // The candidate title ("Cursor · GPUCache").
  std::string name;

  friend bool operator==(const CacheTarget&, const CacheTarget&) = default;
};

// The 41 cache folders of the AI tools of the user of `folders`, in table order: Codex's browser
// profiles, the Application Support caches of Cursor, Claude, Antigravity and LM Studio, Cursor's
// cached data, Antigravity's browser profile and the tools' command-line caches and logs. Names
// repeat; paths do not. Each application's caches are followed by the same caches in its Linux
// folder of the XDG config folder, when that folder exists; nothing else is read.
[[nodiscard]] std::vector<CacheTarget> cacheTargets(const UserFolders& folders);
// The same for the home text `home`, its XDG config folder at its default.
[[nodiscard]] std::vector<CacheTarget> cacheTargets(std::string_view home);

// The physical form of a path: the path standardised (made absolute, "." and ".." resolved, no
// trailing "/"). There is no "/private" on Linux, so unlike on systems where "/tmp", "/var" and
// "/etc" are links into it, nothing is ever put in front.
[[nodiscard]] std::string physicalPath(std::string_view path);

// True when `path` is absolute, holds no NUL byte and no ".." component, and every prefix of its
// physical form, component by component from "/", exists and is not a symbolic link (examined
// without following links). "/" itself is physical. Any failing status read answers false.
[[nodiscard]] bool isPhysical(std::string_view path);

}  // namespace corvane::AIToolCleanupScanner
