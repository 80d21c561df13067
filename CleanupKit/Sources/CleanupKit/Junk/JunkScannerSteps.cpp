// The junk scanner's category steps over fixed locations and folder listings: caches, logs,
// developer tools, AI apps, docker, temporary folders and the Trash.
#include <algorithm>
#include <unistd.h>

#include <CleanupKit/Apps/SandboxedAppFolders.hpp>
#include <CleanupKit/Guards/TemporaryEntryGuard.hpp>
#include <CleanupKit/Junk/BrowserCleanupCatalog.hpp>
#include <CleanupKit/Junk/Detail/JunkScannerPaths.hpp>
#include <CleanupKit/Junk/JunkScanner.hpp>
#include <CleanupKit/Model/CleanupEligibility.hpp>
#include <CleanupKit/PathRules/PathGate.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/FreedesktopTrash.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane {

namespace {

// Each cap goes to one listing call, not to the whole step. scanUserCaches lists three folders
// with 500 each, so the step as a whole is not held to 500.
constexpr std::size_t listingCap = 500;
constexpr std::size_t trashCap = 100;
constexpr std::size_t temporaryFolderCap = 80;
// The minimum for targets named by a fixed path. scanAIApps does not use it and gives each of its
// targets a minimum of its own.
constexpr std::uint64_t fixedMinimumBytes = 4096;

// Takes the entry name only to fit the filter signature; the answer rests on the path alone. The
// system log and temporary folder filters both build on it.
bool movableEntry(const std::string&, const std::string& path) {
  return CleanupEligibility::canMoveToTrash(path);
}

// Takes the second list by value, so a listing's result moves straight in and its strings are not
// copied. The order of both lists is kept.
void appendTo(std::vector<CleanableItem>& items, std::vector<CleanableItem> more) {
  std::move(more.begin(), more.end(), std::back_inserter(items));
}

}  // namespace

// Gathers from three folder listings, the fixed tool caches and the sandboxed apps, then removes
// repeats. Repeats are expected: when the XDG cache folder is ~/.cache, pip there is reached both
// by the listing and by the fixed path.
std::vector<CleanableItem> JunkScanner::scanUserCaches() {
  const UserFolders folders = environment_.context.userFolders();
  const std::string caches = home() + "/Library/Caches";
  std::set<std::string> excluded;
  // These folders are offered by other steps: Homebrew by scanBrew, the two Ollama folders by
  // scanAIApps and the Xcode one by scanXcode. The dedupe at the end sees only this step's items,
  // so without the exclusion they would show up under two categories.
  for (const char* owned : {"Homebrew", "com.electron.ollama", "ollama", "com.apple.dt.Xcode"}) {
    // Roots are stored with links resolved because the filters below compare them with normalized
    // paths. A root added in its raw form could fail to match when a folder on the way is a link.
    excluded.insert(FileSystem::resolvingSymlinks(caches + "/" + owned));
  }
  excluded.insert(
      FileSystem::resolvingSymlinks(Path::appendingComponent(folders.cache, "Homebrew")));
  for (const std::string& root : BrowserCleanupCatalog::userCacheExcludedRoots(folders)) {
    excluded.insert(FileSystem::resolvingSymlinks(root));
  }
  // The Google folder is left out of the first listing and its children are listed separately.
  // Offered whole, it would take along any excluded browser root inside it.
  const std::string google = FileSystem::resolvingSymlinks(caches + "/Google");
  const auto isExcluded = [&excluded](const std::string& resolved) {
    return Detail::isUnderAnyExcluded(resolved, excluded);
  };

  std::vector<CleanableItem> items =
      listImmediateChildren(caches, CleanupCategory::userCache, listingCap,
                            [&](const std::string& name, const std::string& path) {
                              const std::string resolved = PathGate::normalize(path);
                              return resolved != google && !isExcluded(resolved) &&
                                     !Detail::isOwnCacheEntry(name, resolved);
                            });
  appendTo(items, listImmediateChildren(caches + "/Google", CleanupCategory::userCache, listingCap,
                                        [&](const std::string&, const std::string& path) {
                                          return !isExcluded(PathGate::normalize(path));
                                        }));
  // Linux keeps the same kind of caches in the XDG cache folder, next to a few stores that are
  // no cache at all; a socket there belongs to a live session.
  const std::set<std::string> personal = Detail::personalCacheEntries(folders.cache);
  appendTo(items, listImmediateChildren(
                      folders.cache, CleanupCategory::userCache, listingCap,
                      [&](const std::string& name, const std::string& path) {
                        const std::string resolved = PathGate::normalize(path);
                        // The socket check comes last, so it runs only for entries that the path
                        // and name rules have let through.
                        return !isExcluded(resolved) && !Detail::isOwnCacheEntry(name, resolved) &&
                               !Detail::isPersonalCacheEntry(name, resolved, personal) &&
                               !Detail::holdsSocketOrPipe(path);
                      }));
  // Must come after the excluded set is complete, since the sandboxed caches are checked against
  // the same browser roots.
  std::vector<Target> sandboxed = sandboxedAppCaches(excluded);
  std::vector<std::string> fixed = {home() + "/.cache/pip", home() + "/.cache/yarn",
                                    home() + "/.cache/pnpm", home() + "/Library/Caches/pip"};
  // With the XDG cache folder at ~/.cache the three tool folders are already in the list. Set to
  // /data/cache, for example, it adds /data/cache/pip, /data/cache/yarn and /data/cache/pnpm
  // beside the ones under the home folder.
  if (Path::standardize(folders.cache) != Path::standardize(home() + "/.cache")) {
    for (const char* name : {"pip", "yarn", "pnpm"}) {
      fixed.push_back(Path::appendingComponent(folders.cache, name));
    }
  }
  std::vector<Target> targets;
  for (std::string& path : fixed) {
    targets.push_back(Target::atPath(std::move(path), fixedMinimumBytes));
  }
  targets.insert(targets.end(), std::make_move_iterator(sandboxed.begin()),
                 std::make_move_iterator(sandboxed.end()));
  appendTo(items, collect(CleanupCategory::userCache, std::move(targets)));
  return dedupe(std::move(items));
}

// Walks the Flatpak and Snap roots, finds the app that owns each entry and turns that app's cache
// folders into targets labelled with the app's name. It only builds targets; scanUserCaches passes
// them to collect.
std::vector<JunkScanner::Target> JunkScanner::sandboxedAppCaches(
    const std::set<std::string>& excluded) const {
  const SandboxedAppNames names(environment_.context);
  std::vector<Target> targets;
  for (const std::string& root :
       {SandboxedAppFolders::flatpakRoot(home()), SandboxedAppFolders::snapRoot(home())}) {
    // A root that cannot be listed, such as on a system without Snap, counts as empty and does not
    // fail the step. Sorting keeps the order of the targets the same from scan to scan.
    std::vector<std::string> entries =
        FileSystem::contentsOfDirectory(root).valueOr(std::vector<std::string>{});
    std::sort(entries.begin(), entries.end());
    for (const std::string& entry : entries) {
      const std::optional<SandboxedApp> app =
          SandboxedAppFolders::owner(Path::appendingComponent(root, entry), home());
      // Entries with no recognised owner are passed over, and so is this program's own sandbox.
      // The app id serves as both name and path here, because no cache folder has been looked up
      // yet.
      if (!app || Detail::isOwnCacheEntry(app->id, app->id)) {
        continue;
      }
      std::optional<std::string> name;
      for (std::string& cache : SandboxedAppFolders::cacheFolders(*app, home())) {
        // A browser's caches inside (Firefox's) belong to the browser step.
        const std::string resolved = PathGate::normalize(cache);
        // Overlap is tested both ways. A cache inside an excluded root is dropped, and so is a
        // cache that contains one: if cache/mozilla is excluded, the whole cache folder is left
        // out, because moving it would take the browser's part too.
        if (std::any_of(excluded.begin(), excluded.end(), [&](const std::string& root) {
              return Path::isEqualOrUnder(root, resolved) || Path::isEqualOrUnder(resolved, root);
            })) {
          continue;
        }
        // The name is looked up at the first cache that is kept and reused for the app's others.
        // An app whose caches are all excluded costs no lookup.
        if (!name) {
          name = names.of(*app);
        }
        targets.push_back({*name, std::move(cache), fixedMinimumBytes});
      }
    }
  }
  return targets;
}

std::vector<CleanableItem> JunkScanner::scanUserLogs() {
  std::vector<CleanableItem> items =
      listImmediateChildren(home() + "/Library/Logs", CleanupCategory::userLogs, listingCap);
  // Xorg's per-user log folder; the rest of ~/.local/state mixes logs with state.
  appendTo(items, listImmediateChildren(
                      Path::appendingComponent(environment_.context.userFolders().data, "xorg"),
                      CleanupCategory::userLogs, listingCap));
  return dedupe(std::move(items));
}

std::vector<CleanableItem> JunkScanner::scanSystemLogs() {
  const PlatformContext& context = environment_.context;
  // journald keeps its live store there and sizes it itself.
  const std::string journal = FileSystem::resolvingSymlinks(context.systemPath("/var/log/journal"));
  // Comparing for equality is enough, because the listing hands over direct children and the
  // journal folder would be offered as one of them. The other entries must still pass the movable
  // check.
  const EntryFilter filter = [&journal](const std::string& name, const std::string& path) {
    return PathGate::normalize(path) != journal && movableEntry(name, path);
  };
  std::vector<CleanableItem> items;
  for (const char* folder : {"/Library/Logs", "/private/var/log"}) {
    appendTo(items, listImmediateChildren(context.systemPath(folder), CleanupCategory::systemLogs,
                                          listingCap, filter));
  }
  return dedupe(std::move(items));
}

std::vector<CleanableItem> JunkScanner::scanTemp() {
  const PlatformContext& context = environment_.context;
  const std::vector<std::string> folders = TemporaryEntryGuard::folders(context);
  // The guard is given the normalized folders, while the listings below use the paths as they
  // came. That is why each entry is judged with both forms of its path.
  std::vector<std::string> resolvedFolders;
  for (const std::string& folder : folders) {
    resolvedFolders.push_back(PathGate::normalize(folder));
  }
  // Running programs keep their working trees here among real leftovers; only what is the user's,
  // quiet for a day and held by no process is offered.
  TemporaryEntryGuard::Settings settings{.procRoot = environment_.probeSettings.procRoot,
                                         .user = ::geteuid(),
                                         .now = context.clock->now(),
                                         .isCancelled = cancellationPoll()};
  // The holdings come from a future that may not have been started, and get() may only be called
  // on a valid one. Wrapped in a callback, any wait for the result happens when the guard asks for
  // it, not here.
  if (temporaryHoldings_.valid()) {
    settings.holdings = [this] { return temporaryHoldings_.get(); };
  }
  // One guard serves all the folders. The filter holds it by reference, so it has to stay alive
  // until the last listing is done.
  TemporaryEntryGuard live(resolvedFolders, std::move(settings));
  const EntryFilter filter = [this, &live](const std::string& name, const std::string& path) {
    // A socket or pipe, or a folder holding one, belongs to a live session (an ssh agent, tmux, X).
    if (!movableEntry(name, path) || Detail::holdsSocketOrPipe(path)) {
      return false;
    }
    // The entry itself, not what it may link to.
    const std::string resolved =
        Path::appendingComponent(PathGate::normalize(Path::deletingLastComponent(path)), name);
    // Only the parent was normalized. If /tmp leads to /private/tmp, the entry /tmp/a is judged as
    // /private/tmp/a even when a is itself a link to somewhere in the home folder.
    switch (live.judge(path, resolved)) {
      case TemporaryEntryGuard::Verdict::offer:
        return true;
      case TemporaryEntryGuard::Verdict::unknown:
        // An entry the guard could not decide on is held back, but the step is marked partial so
        // that the result does not pass for complete. The verdicts under default hold the entry
        // back without that mark.
        stepIsPartial_ = true;
        return false;
      default:
        return false;
    }
  };
  std::vector<CleanableItem> items;
  for (const std::string& folder : folders) {
    appendTo(items,
             listImmediateChildren(folder, CleanupCategory::temp, temporaryFolderCap, filter));
  }
  return dedupe(std::move(items));
}

// A Trash folder that does not exist skips the privacy check and goes on to the listing, so its
// absence does not mark the step partial. The check is given the parent of the listed folder.
std::vector<CleanableItem> JunkScanner::scanTrash() {
  const std::string files = environment_.context.userTrashFolder(home());
  // A Trash reached through a link or open to others is not offered; the category shows as
  // incomplete instead.
  if (FileSystem::exists(files) && !FreedesktopTrash::hasPrivateFolders(TrashDirectory{
                                       Path::deletingLastComponent(files), std::nullopt})) {
    stepIsPartial_ = true;
    return {};
  }
  return listImmediateChildren(files, CleanupCategory::trash, trashCap);
}

// The last entry is the folder that scanUserCaches excludes. Dropping it here without changing the
// exclusion there would leave it offered by neither step.
std::vector<CleanableItem> JunkScanner::scanXcode() {
  return collectFixed(CleanupCategory::xcode,
                      {{"DerivedData", home() + "/Library/Developer/Xcode/DerivedData"},
                       {"Archives", home() + "/Library/Developer/Xcode/Archives"},
                       {"CoreSimulator Caches", home() + "/Library/Developer/CoreSimulator/Caches"},
                       {"com.apple.dt.Xcode", home() + "/Library/Caches/com.apple.dt.Xcode"}},
                      fixedMinimumBytes);
}

// The pnpm store has one usual place on macOS and another under the XDG data folder, so both are
// tried under the same label.
std::vector<CleanableItem> JunkScanner::scanNode() {
  return collectFixed(CleanupCategory::node,
                      {{"npm cache", home() + "/.npm"},
                       {"yarn classic cache", home() + "/Library/Caches/Yarn"},
                       {"pnpm store", home() + "/Library/pnpm/store"},
                       {"pnpm store", Path::appendingComponent(
                                          environment_.context.userFolders().data, "pnpm/store")}},
                      fixedMinimumBytes);
}

// Calls collect directly because the minimums differ. Logs and caches need 1024 bytes, while the
// prompt history and the conversations have a minimum of 0, so even a very small one is not held
// back by its size.
std::vector<CleanableItem> JunkScanner::scanAIApps() {
  return collect(
      CleanupCategory::aiApps,
      {{"Ollama Logs", home() + "/.ollama/logs", 1024},
       {"Ollama Cache", home() + "/Library/Caches/ollama", 1024},
       {"Ollama Electron Cache", home() + "/Library/Caches/com.electron.ollama", 1024},
       {"Ollama WebKit Data", home() + "/Library/WebKit/com.electron.ollama", 1024},
       {"Ollama Saved State",
        home() + "/Library/Saved Application State/com.electron.ollama.savedState", 1024},
       {"Ollama CLI Prompt History (Optional)", home() + "/.ollama/history", 0},
       {"LM Studio Server Logs", home() + "/.lmstudio/server-logs", 1024},
       {"LM Studio Conversations (Optional)", home() + "/.lmstudio/conversations", 0}});
}

std::vector<CleanableItem> JunkScanner::scanDocker() {
  std::vector<std::pair<std::string, std::string>> targets;
  for (const char* relative : {"/Library/Containers/com.docker.docker/Data/cache",
                               "/Library/Containers/com.docker.docker/Data/log",
                               "/Library/Containers/com.docker.docker/Data/tmp",
                               "/Library/Group Containers/group.com.docker/Caches",
                               "/.docker/cli-plugins/.cache", "/.docker/buildx/cache"}) {
    const std::string path = home() + relative;
    // The label is the last path component, so Data/log becomes "log". Data/cache and buildx/cache
    // both become "cache" and are told apart by their paths.
    targets.emplace_back(Path::lastComponent(path), path);
  }
  return collectFixed(CleanupCategory::docker, targets, fixedMinimumBytes);
}

}  // namespace corvane
