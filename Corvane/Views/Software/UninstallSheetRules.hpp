// The application uninstall sheet's rules over its preview rows: the default selection with the
// keep-user-data switch, select-all and deselect-all, the summary, the helper-needed test, the
// size banner, and the outcome and kept data of a finished run, also when its route removed the
// application before its leftovers waited for a force quit. Pure functions of their inputs,
// apart from the file system checks the names say.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

#include <CleanupKit/Apps/InstalledApp.hpp>
#include <CleanupKit/Model/CleanupResult.hpp>
#include <CleanupKit/Uninstall/ResidualItem.hpp>

#include "Foundation/Localization/AppLanguage.hpp"

namespace corvane::UninstallSheetRules {

using Items = std::vector<ResidualItem>;

[[nodiscard]] bool isRetained(const ResidualItem& item);
// Its flag is set and it is not retained.
[[nodiscard]] bool isSelected(const ResidualItem& item);
[[nodiscard]] bool inSharedGroupContainer(const ResidualItem& item);
// A checkbox that cannot change: retained, or the bundle of an application whose bundle stays.
[[nodiscard]] bool isLocked(const ResidualItem& item, bool canTrashAppBundle);

// Sets every row's flag from the default table; overrides every manual choice.
void applyKeepUserData(Items& items, bool keepUserData, bool canTrashAppBundle);
// Select-all: returns the new keep-user-data value (false once a user-data or media row is
// selected, else `keepUserData`).
[[nodiscard]] bool selectAll(Items& items, bool canTrashAppBundle, bool keepUserData);
// Select-all would select a row that is not selected now.
[[nodiscard]] bool canSelectAll(const Items& items, bool canTrashAppBundle);
void clearSelection(Items& items);
// The row checkbox: sets the first row with `id` unless it is locked; false when nothing changed.
bool setSelected(Items& items, std::string_view id, bool selected, bool canTrashAppBundle);

[[nodiscard]] std::int64_t selectedCount(const Items& items);
[[nodiscard]] std::uint64_t selectedBytes(const Items& items);
// Rows other than the bundle that are retained or not selected, in order.
[[nodiscard]] Items retainedItems(const Items& items);
[[nodiscard]] std::uint64_t totalBytes(const Items& items);
// The most bytes, the earliest on a tie.
[[nodiscard]] std::optional<ResidualItem> largest(const Items& items);
[[nodiscard]] bool anyInSharedGroupContainer(const Items& items);

// The built-in summary title, or nothing when nothing is selected (the page shows its key).
[[nodiscard]] std::optional<std::string> summaryTitle(const Items& items, AppLanguage language);

// The folders whose applications the privileged helper moves, each followed by "/".
struct HelperScopes {
  std::string_view applications;  // "/Applications/" on the machine's system root
  std::string_view opt;           // "/opt/" likewise
};

// This user may move the entry at `path` out of its folder: may remove it from its folder and,
// for a folder, may write to it (a folder moving elsewhere rewrites its "..").
[[nodiscard]] bool userMayMove(const std::string& path);

// The helper is not enabled and either the bundle lies directly in the applications folder and
// belongs to another user than `realUid`, or an application folder directly in /opt that no
// package owns is one that `mayMove` says this user cannot move.
[[nodiscard]] bool needsPrivilegedHelper(const InstalledApp& app, HelperScopes scopes,
                                         uid_t realUid, bool helperEnabled,
                                         const std::function<bool(const std::string&)>& mayMove);

// The listed total falls short of the expected total by at least 50 MiB and 5 %.
[[nodiscard]] bool showsSizeBanner(std::uint64_t listedTotal, std::uint64_t expectedTotal);

enum class Outcome { complete, partial, failed };
[[nodiscard]] Outcome outcome(bool canTrashAppBundle, bool bundlePresent,
                              const std::optional<CleanupResult>& result);
// Retained rows not among the moved paths that still exist, in order.
[[nodiscard]] Items keptData(const Items& retained, const CleanupResult& result);

// The failure code of a leftover that did not move because the application still ran.
inline constexpr std::string_view stillRunningCode = "uninstall_still_running";
// `result` lists `path` as done.
[[nodiscard]] bool reportsDone(const CleanupResult& result, const std::string& path);
// The result of a run that moved only the leftovers of an application whose own route had
// already removed it at `appPath`: that removal counted and listed as done in front.
[[nodiscard]] CleanupResult afterRouteRemoval(CleanupResult leftovers, const std::string& appPath);
// The route removed the application at `appPath`, but it still ran, so none of `leftovers`
// moved: each waits for the force quit under `stillRunningCode`.
[[nodiscard]] CleanupResult awaitingForceQuit(const Items& leftovers, const std::string& appPath);

}  // namespace corvane::UninstallSheetRules
