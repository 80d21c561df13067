/*
 * Holds the uninstall sheet's decisions as free functions that keep no state between calls. The
 * selection functions change the isSelected flags in the caller's list, and the selected counts,
 * sums and titles are then read from that same list. A retention reason outranks the flag
 * throughout, so a row that has one does not count as selected. After a run, other functions grade
 * the cleanup result, find what is still on disk and shape the results around a removal done by a
 * package route.
 */
#include "Views/Software/UninstallSheetRules.hpp"

#include <algorithm>

#include <sys/stat.h>

#include <PlatformKit/FileSystem.hpp>

namespace corvane::UninstallSheetRules {
namespace {

// The slashes at both ends make this match a whole folder name with something below it, at any
// depth of the path.
constexpr std::string_view groupContainers = "/Library/Group Containers/";

// Media libraries are not included: the callers treat that kind separately and more cautiously.
bool isUserData(ResidualKind kind) {
  return kind == ResidualKind::support || kind == ResidualKind::preferences ||
         kind == ResidualKind::containers;
}

bool exists(const std::string& path) {
  struct stat status {};
  // lstat does not follow links, so a link whose target is gone still exists here. Any failure of
  // the call reads as absent.
  return ::lstat(path.c_str(), &status) == 0;
}

}  // namespace

bool isRetained(const ResidualItem& item) {
  return item.retentionReason.has_value();
}

bool isSelected(const ResidualItem& item) {
  return item.isSelected && !isRetained(item);
}

bool inSharedGroupContainer(const ResidualItem& item) {
  return item.path.find(groupContainers) != std::string::npos;
}

bool isLocked(const ResidualItem& item, bool canTrashAppBundle) {
  return isRetained(item) || (item.kind == ResidualKind::appBundle && !canTrashAppBundle);
}

// Sets the flag of every row anew, so choices made by hand are lost. The retention test must stay
// first, or a bundle or cache with a reason would be ticked.
void applyKeepUserData(Items& items, bool keepUserData, bool canTrashAppBundle) {
  for (ResidualItem& item : items) {
    if (isRetained(item)) {
      item.isSelected = false;
    } else if (item.kind == ResidualKind::appBundle) {
      item.isSelected = canTrashAppBundle;
    } else if (isUserData(item.kind)) {
      // Data in a shared group container stays unticked even when user data is to go, since other
      // applications may use it.
      item.isSelected = !keepUserData && !inSharedGroupContainer(item);
    } else {
      item.isSelected = item.kind != ResidualKind::mediaLibrary;
    }
  }
}

namespace {
// Select-all leaves the row's flag as it is.
bool keepsFlagOnSelectAll(const ResidualItem& item, bool canTrashAppBundle) {
  return item.kind == ResidualKind::mediaLibrary || inSharedGroupContainer(item) ||
         (item.kind == ResidualKind::appBundle && !canTrashAppBundle);
}
}  // namespace

// Returns the new value of the keep-user-data choice. It turns false once user data or a media
// library is selected, because keeping would contradict the rows; otherwise the value passed in
// comes back. A media library ticked earlier keeps its tick and counts too.
bool selectAll(Items& items, bool canTrashAppBundle, bool keepUserData) {
  for (ResidualItem& item : items) {
    if (isRetained(item)) {
      item.isSelected = false;
    } else if (!keepsFlagOnSelectAll(item, canTrashAppBundle)) {
      item.isSelected = true;
    }
  }
  const bool selectsUserData = std::any_of(items.begin(), items.end(), [](const auto& item) {
    return isSelected(item) && (isUserData(item.kind) || item.kind == ResidualKind::mediaLibrary);
  });
  return selectsUserData ? false : keepUserData;
}

bool canSelectAll(const Items& items, bool canTrashAppBundle) {
  return std::any_of(items.begin(), items.end(), [&](const ResidualItem& item) {
    // True exactly when selectAll() would tick at least one more row, so both must go on using the
    // same exclusions.
    return !isRetained(item) && !item.isSelected && !keepsFlagOnSelectAll(item, canTrashAppBundle);
  });
}

void clearSelection(Items& items) {
  for (ResidualItem& item : items) {
    item.isSelected = false;
  }
}

bool setSelected(Items& items, std::string_view id, bool selected, bool canTrashAppBundle) {
  const auto found =
      std::find_if(items.begin(), items.end(), [&](const auto& item) { return item.id == id; });
  // An unknown id or a locked row leaves the list untouched and returns false. True means the flag
  // was written, even if it already had that value.
  if (found == items.end() || isLocked(*found, canTrashAppBundle)) {
    return false;
  }
  found->isSelected = selected;
  return true;
}

std::int64_t selectedCount(const Items& items) {
  return std::count_if(items.begin(), items.end(), isSelected);
}

std::uint64_t selectedBytes(const Items& items) {
  std::uint64_t sum = 0;
  for (const ResidualItem& item : items) {
    sum += isSelected(item) ? item.bytes : 0;
  }
  return sum;
}

// Wider than isRetained(): rows that are merely unticked belong here as well. The bundle is left
// out whatever its flag.
Items retainedItems(const Items& items) {
  Items retained;
  std::copy_if(items.begin(), items.end(), std::back_inserter(retained), [](const auto& item) {
    return item.kind != ResidualKind::appBundle && !isSelected(item);
  });
  return retained;
}

std::uint64_t totalBytes(const Items& items) {
  std::uint64_t sum = 0;
  for (const ResidualItem& item : items) {
    sum += item.bytes;
  }
  return sum;
}

std::optional<ResidualItem> largest(const Items& items) {
  // Of several rows with the same size the first wins. An empty list gives the end iterator, which
  // must not be dereferenced.
  const auto found = std::max_element(
      items.begin(), items.end(), [](const auto& a, const auto& b) { return a.bytes < b.bytes; });
  return found == items.end() ? std::nullopt : std::optional(*found);
}

bool anyInSharedGroupContainer(const Items& items) {
  return std::any_of(items.begin(), items.end(), inSharedGroupContainer);
}

std::optional<std::string> summaryTitle(const Items& items, AppLanguage language) {
  const bool english = language == AppLanguage::english;
  bool bundle = false;
  bool data = false;
  for (const ResidualItem& item : items) {
    if (isSelected(item)) {
      (item.kind == ResidualKind::appBundle ? bundle : data) = true;
    }
  }
  if (!bundle && !data) {
    return std::nullopt;
  }
  if (data) {
    return bundle ? (english ? "App and selected data" : "应用及已选关联数据")
                  : (english ? "Selected app data only" : "仅处理已选关联数据");
  }
  return english ? "App only" : "仅删除应用";
}

bool userMayMove(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0 || !FileSystem::isDeletable(path)) {
    return false;
  }
  // Moving a directory to another parent rewrites its ".." entry, so the directory itself must be
  // writable too; a file or link needs no such check.
  return !S_ISDIR(status.st_mode) || FileSystem::isWritable(path);
}

bool needsPrivilegedHelper(const InstalledApp& app, HelperScopes scopes, uid_t realUid,
                           bool helperEnabled,
                           const std::function<bool(const std::string&)>& mayMove) {
  if (!app.canTrashAppBundle || helperEnabled) {
    return false;
  }
  struct stat status {};
  if (app.source.kind == AppSourceKind::systemFolder) {
    // The added slash keeps "/opt" from matching "/optional/x". "/opt/x" then passes, while
    // "/opt/x/y" is too deep and "/opt/" itself too short. An empty scope matches nothing.
    std::string opt(scopes.opt);
    if (!opt.empty() && !opt.ends_with('/')) {
      opt += '/';
    }
    const bool directlyInOpt = !opt.empty() && app.path.starts_with(opt) &&
                               app.path.size() > opt.size() &&
                               app.path.find('/', opt.size()) == std::string::npos;
    return directlyInOpt && ::lstat(app.path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
           !mayMove(app.path);
  }
  if (!app.path.starts_with(scopes.applications)) {
    return false;
  }
  // Here ownership decides: an item of another user needs the helper. An item that cannot be read
  // does not.
  return ::lstat(app.path.c_str(), &status) == 0 && status.st_uid != realUid;
}

bool showsSizeBanner(std::uint64_t listedTotal, std::uint64_t expectedTotal) {
  constexpr std::uint64_t floor = 52'428'800;
  // Leaving early also keeps the unsigned subtraction below from wrapping.
  if (listedTotal >= expectedTotal) {
    return false;
  }
  // The gap must reach 50 MiB or a twentieth of the expected size, whichever is larger. For
  // 2,000,000,000 bytes that is 100,000,000; for 400,000,000 the twentieth is just 20,000,000, so
  // the floor applies.
  return expectedTotal - listedTotal >= std::max(floor, expectedTotal / 20);
}

Outcome outcome(bool canTrashAppBundle, bool bundlePresent,
                const std::optional<CleanupResult>& result) {
  if (!result || result->cleanedCount <= 0) {
    return Outcome::failed;
  }
  const bool hasErrors = !result->errors.empty();
  // A bundle still present is an issue only if it was to be trashed; errors always are.
  const bool issue = canTrashAppBundle ? bundlePresent || hasErrors : hasErrors;
  return issue ? Outcome::partial : Outcome::complete;
}

Items keptData(const Items& retained, const CleanupResult& result) {
  Items kept;
  for (const ResidualItem& item : retained) {
    const auto& moved = result.trashedPaths;
    // Both tests are needed: a path may exist again after its item went to the Trash, and an item
    // may have vanished without being moved.
    if (std::find(moved.begin(), moved.end(), item.path) == moved.end() && exists(item.path)) {
      kept.push_back(item);
    }
  }
  return kept;
}

bool reportsDone(const CleanupResult& result, const std::string& path) {
  const auto& done = result.succeededPaths;
  return std::find(done.begin(), done.end(), path) != done.end();
}

// Works on its own copy and puts the application first in the list, ahead of the leftovers.
CleanupResult afterRouteRemoval(CleanupResult leftovers, const std::string& appPath) {
  leftovers.cleanedCount += 1;
  leftovers.succeededPaths.insert(leftovers.succeededPaths.begin(), appPath);
  return leftovers;
}

CleanupResult awaitingForceQuit(const Items& leftovers, const std::string& appPath) {
  CleanupResult waiting;
  for (const ResidualItem& item : leftovers) {
    // Written as "code:path", the form in which the sheet's model searches errors for a code.
    waiting.errors.push_back(std::string(stillRunningCode) + ":" + item.path);
    waiting.failedPaths.push_back(item.path);
  }
  return afterRouteRemoval(std::move(waiting), appPath);
}

}  // namespace corvane::UninstallSheetRules
