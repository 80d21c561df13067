// The AI tool cleanup scanner: the cache folders, superseded program versions and leftover data
// folders of the AI tools, found as reviewable candidates whose size and metadata digest are
// measured, and revalidated from the disk before the executor moves one. Also the physical-path
// test applied before any path of an AI tool is trusted. Stateless; only reads the file system.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <CleanupKit/AITools/AICleanupCandidate.hpp>
#include <CleanupKit/AITools/AICleanupInventory.hpp>
#include <CleanupKit/AITools/AIDataSection.hpp>
#include <CleanupKit/AITools/AITool.hpp>
#include <CleanupKit/CliTools/CliTool.hpp>
#include <PlatformKit/Clock.hpp>
#include <PlatformKit/PlatformContext.hpp>
#include <PlatformKit/UserFolders.hpp>

namespace corvane {
class AIToolCleanupGuard;
}  // namespace corvane

namespace corvane::AIToolCleanupScanner {

// Polled synchronously while a scan or a measurement runs; true stops it.
using CancellationPoll = std::function<bool()>;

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

// One command-line program installed as one folder per version.
struct VersionTarget {
  AITool tool = AITool::claude;
  // The folder holding one folder per installed version.
  std::string root;
  // The link whose target lies inside the version in use.
  std::string activeLink;

  friend bool operator==(const VersionTarget&, const VersionTarget&) = default;
};

// Claude Code's, Cursor's agent's and GitHub Copilot's version folders and links below `home`
// (the home path as given followed by the relative path).
[[nodiscard]] std::vector<VersionTarget> versionTargets(std::string_view home);

// Finds the reclaimable data of the AI tools below `home` for `section` (absent: every section
// this scanner serves): the cache folders in table order, then each program's versions (only the
// versions older than the active one and its rollback version can be ready), then the verified
// leftover data folders of removed command-line tools, which `cliInventory` proves gone
// (`context` describes the machine to that proof). Tool activity comes from `cleanupGuard`: a
// live guard's settings make one process snapshot that the whole scan judges every tool by.
// Never fails: "invalid_catalog" for each cache folder that exists but is not the user's own
// physical, measurable folder, and "cancelled" last when `isCancelled` stopped the scan.
[[nodiscard]] AICleanupInventory scan(std::string_view home,
                                      const std::optional<std::vector<CliTool>>& cliInventory,
                                      Clock::WallTime now, std::optional<AIDataSection> section,
                                      const AIToolCleanupGuard& cleanupGuard,
                                      const CancellationPoll& isCancelled,
                                      const PlatformContext& context);

// Whether a cache or old-version candidate of an earlier scan still describes exactly the same
// data: its one resource still validates and is physical, the folder is still in the tables, and
// a fresh measurement (polling `isCancelled`) is complete, ready and has the same identity,
// modification time and metadata (digest, and for a version the active and rollback versions).
// Any other candidate, and every failure, answers false. The cache folders are those of
// `folders`; the overload taking a home text uses that home's default folders.
[[nodiscard]] bool validate(const AICleanupCandidate& candidate, const UserFolders& folders,
                            const CancellationPoll& isCancelled);
[[nodiscard]] bool validate(const AICleanupCandidate& candidate, std::string_view home,
                            const CancellationPoll& isCancelled);

// The physical form of a path: the path standardised (made absolute, "." and ".." resolved, no
// trailing "/"). There is no "/private" on Linux, so unlike on systems where "/tmp", "/var" and
// "/etc" are links into it, nothing is ever put in front.
[[nodiscard]] std::string physicalPath(std::string_view path);

// True when `path` is absolute, holds no NUL byte and no ".." component, and every prefix of its
// physical form, component by component from "/", exists and is not a symbolic link (examined
// without following links). "/" itself is physical. Any failing status read answers false.
[[nodiscard]] bool isPhysical(std::string_view path);

}  // namespace corvane::AIToolCleanupScanner
