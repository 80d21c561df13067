/*
 * Decides whether browsers stand in the way of cleaning up a path, answering with a refusal text
 * or with nothing. The path is mapped to brands through a table of their data folders; each brand
 * is then put to a process probe and the path to an open-file probe, and an unknown answer blocks
 * just as one in use does. The probes are functions held by the guard: a live guard takes new
 * process snapshots, a captured one shares a single snapshot. `withUserFolders` gives a copy that
 * also consults the profile locks and judges the home by the given folders.
 */
#include <algorithm>
#include <map>
#include <mutex>
#include <optional>

#include <CleanupKit/Guards/AIToolCleanupGuard.hpp>
#include <CleanupKit/Guards/BrowserCleanupGuard.hpp>
#include <CleanupKit/Guards/BrowserProfileLocks.hpp>
#include <CleanupKit/Guards/Detail/GuardPaths.hpp>
#include <CleanupKit/PathRules/PathGate.hpp>
#include <CleanupKit/PathRules/PathResolutionMemo.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane {
namespace {

// Folders below the home folder that hold each brand's data on the original platform.
std::vector<std::string_view> rootsOf(BrowserBrand brand) {
  // These begin with a slash because `rootPathsOf` joins them to the home by plain concatenation;
  // the names in `linuxFoldersOf` have none because they are appended as components.
  switch (brand) {
    case BrowserBrand::safari:
      return {"/Library/Caches/com.apple.Safari", "/Library/Caches/CloudKit/com.apple.Safari",
              "/Library/WebKit/com.apple.Safari", "/Library/HTTPStorages/com.apple.Safari",
              "/Library/Safari"};
    case BrowserBrand::chrome:
      return {"/Library/Caches/Google/Chrome", "/Library/Caches/Google/Chrome Beta",
              "/Library/Application Support/Google/Chrome",
              "/Library/Application Support/Google/Chrome Beta"};
    case BrowserBrand::edge:
      return {"/Library/Caches/Microsoft Edge", "/Library/Caches/com.microsoft.edgemac",
              "/Library/Application Support/Microsoft Edge",
              "/Library/Application Support/com.microsoft.edgemac"};
    // These brands are recognised by their Linux folders alone.
    case BrowserBrand::firefox:
    case BrowserBrand::chromium:
    case BrowserBrand::brave:
    case BrowserBrand::vivaldi:
      return {};
  }
  // A brand missing from the switch ends up here with no folders, so a new brand has to be added
  // both here and in `linuxFoldersOf`.
  return {};
}

// The brand's folders in the XDG config and cache folders of Linux.
std::vector<std::string_view> linuxFoldersOf(BrowserBrand brand) {
  switch (brand) {
    case BrowserBrand::safari:
      return {};
    case BrowserBrand::chrome:
      // The beta needs its own entry: its folder is a sibling of the stable one, not inside it.
      return {"google-chrome", "google-chrome-beta"};
    case BrowserBrand::edge:
      return {"microsoft-edge"};
    case BrowserBrand::firefox:
      return {"mozilla"};
    case BrowserBrand::chromium:
      return {"chromium"};
    case BrowserBrand::brave:
      return {"BraveSoftware"};
    case BrowserBrand::vivaldi:
      return {"vivaldi"};
  }
  return {};
}

// The brand's other Linux folders below the home: Firefox's profiles, its Flatpak's and its
// Snap's folders.
std::vector<std::string_view> linuxHomeRootsOf(BrowserBrand brand) {
  if (brand == BrowserBrand::firefox) {
    return {"/.mozilla", "/.var/app/org.mozilla.firefox", "/snap/firefox"};
  }
  return {};
}

// Every root of the brand for the user of `folders`: the original ones below the home, the Linux
// ones in its config and cache folders and, where those are elsewhere, in the home's defaults.
std::vector<std::string> rootPathsOf(BrowserBrand brand, const UserFolders& folders) {
  std::vector<std::string> paths;
  for (const std::string_view root : rootsOf(brand)) {
    paths.push_back(folders.home + std::string(root));
  }
  for (const std::string_view root : linuxHomeRootsOf(brand)) {
    paths.push_back(folders.home + std::string(root));
  }
  // For Chrome this makes 12 paths: 4 original ones, then 2 names in 2 folders for each of 2
  // owners. When the user's folders are the defaults, 4 of them are repeats, which `dataRoots`
  // drops.
  const UserFolders defaults = UserFolders::defaultsFor(folders.home);
  for (const std::string_view name : linuxFoldersOf(brand)) {
    for (const UserFolders* owner : {&folders, &defaults}) {
      paths.push_back(Path::appendingComponent(owner->config, name));
      paths.push_back(Path::appendingComponent(owner->cache, name));
    }
  }
  return paths;
}

BrowserCleanupActivity browserActivity(AIToolCleanupActivity activity) {
  switch (activity) {
    case AIToolCleanupActivity::idle:
      return BrowserCleanupActivity::idle;
    case AIToolCleanupActivity::inUse:
      return BrowserCleanupActivity::inUse;
    case AIToolCleanupActivity::unknown:
      return BrowserCleanupActivity::unknown;
  }
  // A value outside the enumerators counts as unknown, which blocks.
  return BrowserCleanupActivity::unknown;
}

// The live open-file probe: the AI tool guard's, answered case for case, but only once lsof is
// known to be there.
BrowserCleanupActivity liveOpenFileState(const std::string& path,
                                         const CleanupProbeSettings& settings) {
  if (!settings.lsofExecutable()) {
    return BrowserCleanupActivity::unknown;
  }
  return browserActivity(AIToolCleanupGuard::liveOpenFileState(path, settings));
}

bool isScriptCache(std::string_view path) {
  const std::string lowered = Text::lowercased(Path::standardize(path));
  constexpr std::string_view folder = "/service worker/scriptcache";
  // Two tests, so that the folder itself and anything below it match while a longer name does not:
  // ".../Service Worker/ScriptCache" and ".../ScriptCache/ab" are script caches,
  // ".../ScriptCacheOld" is not.
  return lowered.find(std::string(folder) + "/") != std::string::npos || lowered.ends_with(folder);
}

}  // namespace

// The text is itself the blocking reason and names the brand, so the user knows which program to
// quit before scanning again.
std::string BrowserCleanupGuard::Refusal::running(BrowserBrand brand) {
  return std::string(displayName(brand)) + " 或其辅助进程仍在运行；请退出后重新扫描";
}

std::string BrowserCleanupGuard::Refusal::runningUnknown(BrowserBrand brand) {
  return "无法确认 " + std::string(displayName(brand)) + " 的运行状态；已保留浏览器数据";
}

BrowserCleanupGuard::BrowserCleanupGuard(ProcessState processState, OpenFileState openFileState)
    : processState_(std::move(processState)), openFileState_(std::move(openFileState)) {}

BrowserCleanupGuard BrowserCleanupGuard::live(CleanupProbeSettings settings) {
  BrowserCleanupGuard guard(
      [settings](BrowserBrand brand) {
        // A new snapshot for every brand asked about. A path that concerns two idle brands costs
        // four of them in `blockingReason`, which asks before and after the open-file probe.
        CleanupProcessSnapshot snapshot(CleanupProcessSnapshot::Sources::system(settings));
        return snapshot.browserActivity(brand);
      },
      [settings](const std::string& path) { return liveOpenFileState(path, settings); });
  // Kept apart from the probes because `withUserFolders` needs it later to read the profile locks
  // from the same process folder.
  guard.procRoot_ = settings.procRoot;
  return guard;
}

BrowserCleanupGuard BrowserCleanupGuard::withCapturedProcessSnapshot(
    std::shared_ptr<CleanupProcessSnapshot> snapshot, CleanupProbeSettings settings) {
  // Copied out first, since `settings` is moved into the open-file probe below.
  std::string procRoot = settings.procRoot;
  // The probe shares ownership of the snapshot, which keeps it alive as long as any copy of the
  // guard. The pointer must not be null, as it is dereferenced unchecked.
  BrowserCleanupGuard guard([snapshot = std::move(snapshot)](
                                BrowserBrand brand) { return snapshot->browserActivity(brand); },
                            [settings = std::move(settings)](const std::string& path) {
                              return liveOpenFileState(path, settings);
                            });
  guard.procRoot_ = std::move(procRoot);
  guard.remembersLocks_ = true;
  return guard;
}

// The first brand that is not idle decides, in the order of `brands`; later brands are then not
// asked.
std::optional<std::string> BrowserCleanupGuard::processReason(
    const std::vector<BrowserBrand>& brands) const {
  for (const BrowserBrand brand : brands) {
    switch (processState_(brand)) {
      case BrowserCleanupActivity::idle:
        break;
      case BrowserCleanupActivity::inUse:
        return Refusal::running(brand);
      case BrowserCleanupActivity::unknown:
        return Refusal::runningUnknown(brand);
    }
  }
  return std::nullopt;
}

std::optional<std::string> BrowserCleanupGuard::blockingReason(std::string_view path,
                                                               std::string_view home) const {
  // Refused whatever the home, the brand or the running processes, so this comes before any probe.
  if (isScriptCache(path)) {
    return std::string(Refusal::scriptCache);
  }
  const std::vector<BrowserBrand> brands = affectedBrowsers(path, foldersFor(home));
  if (brands.empty()) {
    return std::nullopt;
  }
  if (std::optional<std::string> running = processReason(brands)) {
    return running;
  }
  switch (openFileState_(std::string(path))) {
    case BrowserCleanupActivity::idle:
      break;
    case BrowserCleanupActivity::inUse:
      return std::string(Refusal::openFiles);
    case BrowserCleanupActivity::unknown:
      return std::string(Refusal::openFilesUnknown);
  }
  // Asked a second time because the open-file probe runs a child process and takes a while: a
  // browser started in the meantime would otherwise go unnoticed by a live guard.
  return processReason(brands);
}

// Extends the process probe the guard already has rather than replacing it. Calling this twice
// therefore keeps the lock checks for the first folders as well, while the home is judged by the
// last ones given.
BrowserCleanupGuard BrowserCleanupGuard::withUserFolders(UserFolders folders) const {
  BrowserCleanupGuard guard = *this;
  ProcessState locks = [folders, procRoot = procRoot_](BrowserBrand brand) {
    return BrowserProfileLocks::activity(brand, folders, procRoot);
  };
  if (remembersLocks_) {
    // One answer per brand, and one reading of the sandboxes for all brands, for as long as the
    // captured process view stands.
    struct Memo {
      std::mutex lock;
      std::map<BrowserBrand, BrowserCleanupActivity> answers;
      std::once_flag sandboxesRead;
      std::optional<BrowserProfileLocks::SandboxedProcesses> sandboxes;
    };
    // Shared rather than held by value: a `std::function` must be copyable, which a mutex and a
    // once flag are not. Copies of the resulting guard thus share the remembered answers too.
    const auto memo = std::make_shared<Memo>();
    locks = [folders, procRoot = procRoot_, memo](BrowserBrand brand) {
      return BrowserProfileLocks::activity(
          brand, folders, procRoot,
          [&]() -> const std::optional<BrowserProfileLocks::SandboxedProcesses>& {
            // Whatever the first reading gives is kept for all brands, even if that is nothing.
            // Concurrent callers wait for it instead of reading again.
            std::call_once(memo->sandboxesRead, [&] {
              memo->sandboxes = BrowserProfileLocks::SandboxedProcesses::read(procRoot);
            });
            return memo->sandboxes;
          });
    };
    // Wraps the previous function, which is moved into `read` before the assignment takes place.
    locks = [memo, read = std::move(locks)](BrowserBrand brand) {
      {
        // The lock is released before `read` runs, so slow lock checks for one brand do not hold
        // up the others.
        const std::lock_guard guard(memo->lock);
        if (const auto known = memo->answers.find(brand); known != memo->answers.end()) {
          return known->second;
        }
      }
      const BrowserCleanupActivity answer = read(brand);
      const std::lock_guard guard(memo->lock);
      // Two threads may have read the same brand at once. `emplace` keeps the answer stored first,
      // and both return that one.
      return memo->answers.emplace(brand, answer).first->second;
    };
  }
  // Profile locks are consulted only when the process probe says idle; in use or unknown already
  // blocks.
  guard.processState_ = [processes = processState_, locks = std::move(locks)](BrowserBrand brand) {
    const BrowserCleanupActivity running = processes(brand);
    return running != BrowserCleanupActivity::idle ? running : locks(brand);
  };
  // Moved last, after the lambdas above have taken their copies.
  guard.userFolders_ = std::move(folders);
  return guard;
}

UserFolders BrowserCleanupGuard::foldersFor(std::string_view home) const {
  return Detail::foldersJudging(userFolders_, home);
}

std::vector<BrowserBrand> BrowserCleanupGuard::affectedBrowsers(std::string_view path,
                                                                std::string_view home) {
  return affectedBrowsers(path, UserFolders::defaultsFor(home));
}

std::vector<BrowserBrand> BrowserCleanupGuard::affectedBrowsers(std::string_view path,
                                                                const UserFolders& folders) {
  return dataRoots(folders).affected(path);
}

// Prepared afresh, or the calling thread's resolution memo's.
BrowserCleanupGuard::DataRoots BrowserCleanupGuard::dataRoots(const UserFolders& folders) {
  // The data folder is left out because `rootPathsOf` reads only these three. If it ever reads
  // another, the key must name it too.
  const std::string key = PathResolutionMemo::preparedKey(
      "browser-roots", {folders.home, folders.config, folders.cache});
  return DataRoots(PathResolutionMemo::prepared<DataRoots::Forms>(key, [&] {
    DataRoots::Forms table;
    for (const BrowserBrand brand : allCases<BrowserBrand>()) {
      std::vector<std::string> forms;
      for (const std::string& root : rootPathsOf(brand, folders)) {
        // Each root is kept both as written and with links resolved, so a profile folder linked to
        // another disk is found under either path. Equal forms are stored once.
        for (std::string form : {Path::standardize(root), PathGate::normalize(root)}) {
          if (std::find(forms.begin(), forms.end(), form) == forms.end()) {
            forms.push_back(std::move(form));
          }
        }
      }
      table.emplace_back(brand, std::move(forms));
    }
    return table;
  }));
}

// Compares each form of the path with each form of the roots, and one match is enough. A parent
// folder concerns every brand below it: the home's default config folder gives all brands but
// Safari, whose roots lie under "Library". The result follows the order of the table, which is
// that of `allCases`.
std::vector<BrowserBrand> BrowserCleanupGuard::DataRoots::affected(std::string_view path) const {
  std::vector<std::string> pathForms = {Path::standardize(path)};
  if (std::string resolved = PathGate::normalize(path); resolved != pathForms.front()) {
    pathForms.push_back(std::move(resolved));
  }
  std::vector<BrowserBrand> affected;
  for (const auto& [brand, forms] : *forms_) {
    const bool overlaps = std::any_of(pathForms.begin(), pathForms.end(), [&](const auto& p) {
      return std::any_of(forms.begin(), forms.end(),
                         [&](const auto& r) { return Detail::pathsOverlap(p, r); });
    });
    if (overlaps) {
      affected.push_back(brand);
    }
  }
  return affected;
}

}  // namespace corvane
