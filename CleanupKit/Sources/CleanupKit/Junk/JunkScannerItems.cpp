// The junk scanner's shared operations: listing a folder's entries, turning one path into an
// item behind the gates and in-use guards, and removing duplicates.
#include <algorithm>
#include <cctype>
#include <fcntl.h>
#include <unordered_set>

#include <sys/stat.h>

#include <CleanupKit/Apps/SandboxedAppFolders.hpp>
#include <CleanupKit/Detail/DirectoryStream.hpp>
#include <CleanupKit/Detail/OwnershipText.hpp>
#include <CleanupKit/Detail/PathGateRules.hpp>
#include <CleanupKit/DiskUsage/DiskUsageScanner.hpp>
#include <CleanupKit/Junk/Detail/ElapsedTimeSum.hpp>
#include <CleanupKit/Junk/Detail/JunkScannerPaths.hpp>
#include <CleanupKit/Junk/Detail/SizePipeline.hpp>
#include <CleanupKit/Junk/JunkScanner.hpp>
#include <CleanupKit/Model/CleanupEligibility.hpp>
#include <CleanupKit/Model/CleanupRiskPolicy.hpp>
#include <CleanupKit/Model/ItemExplainer.hpp>
#include <CleanupKit/Model/ProductIdentity.hpp>
#include <CleanupKit/PathRules/PathGate.hpp>
#include <CleanupKit/PathRules/PathResolutionMemo.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane {

namespace {

// The smallest size, in bytes, at which a listed entry becomes an item outside the Trash.
constexpr std::uint64_t listedMinimumBytes = 4096;

void sortLargestFirst(std::vector<CleanableItem>& items) {
  std::stable_sort(items.begin(), items.end(),
                   [](const auto& left, const auto& right) { return left.bytes > right.bytes; });
}

bool isInstallerPackageName(std::string_view path) {
  const std::optional<std::string> extension = Detail::pathExtension(path);
  return extension && PathGate::isSupportedInstallerExtension(*extension);
}

}  // namespace

std::vector<CleanableItem> JunkScanner::listImmediateChildren(const std::string& folder,
                                                              CleanupCategory category,
                                                              std::size_t maxItems,
                                                              const EntryFilter& filter) {
  // A missing folder is an empty, complete answer; a folder that exists but cannot be read makes
  // the step partial.
  if (!FileSystem::exists(folder)) {
    return {};
  }
  Result<std::vector<std::string>> names = FileSystem::contentsOfDirectory(folder);
  if (!names) {
    stepIsPartial_ = true;
    return {};
  }
  const bool inTrash = category == CleanupCategory::trash;
  std::vector<JudgedTarget> judged;
  judged.reserve(names->size());
  // Sizes are measured on other threads while the loop below goes on judging. Capacity for every
  // name is enough, as each name adds at most one target.
  Detail::SizePipeline sizes = sizePipeline(names->size(), true);
  bool stopped = false;
  for (const std::string& name : *names) {
    // The time counts from the start of the step, not of this listing. If a step lists two folders
    // and the first takes 7 of the 8 seconds, the second has one left. Entries judged before the
    // stop still go on to become items.
    if (isCancelled() || clockNow() - stepStarted_ >= stepTimeLimit) {
      stopped = true;
      break;
    }
    if (name.starts_with('.')) {
      continue;
    }
    std::string path = Path::appendingComponent(folder, name);
    if (!inTrash && isInstallerPackageName(path)) {
      continue;
    }
    if (filter && !filter(name, path)) {
      continue;
    }
    bool allowed = false;
    {
      // The block limits the timer to the gate call. judge() runs a timer on the same sum, so a
      // wider scope would count its work twice.
      const Detail::ElapsedTimeSum building(itemTimes_.building);
      allowed = PathGate::isPathAllowedForScan(path, home(), environment_.context);
    }
    if (!allowed) {
      continue;
    }
    // `path` is moved into the target, so from here on it is read from the judged result. Adding
    // to `sizes` and `judged` together keeps both in the same order, which the loop after
    // finishSizes() relies on to pair them by index.
    if (std::optional<JudgedTarget> target =
            judge({name, std::move(path), listedMinimumBytes}, category, true)) {
      sizes.add(target->target.path);
      judged.push_back(std::move(*target));
    }
  }
  const std::vector<std::optional<DiskUsageScanner::CountedAllocatedSum>> measured =
      finishSizes(sizes);
  std::vector<CleanableItem> kept;
  std::optional<BrowserCleanupGuard::DataRoots> browserRoots;
  // The cap counts finished items in listing order, before they are sorted. Entries below the
  // minimum size do not use it up.
  for (std::size_t index = 0; index < judged.size() && kept.size() < maxItems; ++index) {
    // A target left unmeasured was reached after the step's time or a cancellation.
    if (!measured[index] || isCancelled()) {
      stopped = true;
      break;
    }
    if (std::optional<CleanableItem> item =
            finish(std::move(judged[index]), *measured[index], browserRoots)) {
      kept.push_back(std::move(*item));
    }
  }
  // Reaching the cap exactly also marks the step partial, because the loop ended without asking
  // whether more entries would have qualified.
  stepIsPartial_ = stepIsPartial_ || stopped || kept.size() >= maxItems;
  sortLargestFirst(kept);
  return kept;
}

// Decides everything about a path that does not need its size, so that refused paths are never
// measured. The cheap refusals come first, and the AI tool guard is asked last.
std::optional<JunkScanner::JudgedTarget> JunkScanner::judge(Target target, CleanupCategory category,
                                                            bool scanGateAccepted) {
  const Detail::ElapsedTimeSum building(itemTimes_.building);
  reportDetail(target.name, true);
  const PlatformContext& context = environment_.context;
  const std::string& path = target.path;
  const bool inTrash = category == CleanupCategory::trash;
  // The gate reads the entry's status into the step's memo (the scan gate of a listing already
  // has): an entry that is no link needs no second look to tell what it is.
  const PathResolutionMemo::Status entry = PathResolutionMemo::linkStatus(path);
  // For a plain entry the mode from the memo is enough. For a symbolic link stat() replaces it
  // with the mode of the link's target, so a link to a folder counts as a directory, and a broken
  // link is dropped because stat() fails.
  struct stat status {};
  status.st_mode = entry.mode;
  if (entry.error != 0 || (S_ISLNK(entry.mode) && ::stat(path.c_str(), &status) != 0) ||
      (!scanGateAccepted && !PathGate::isPathAllowedForScan(path, home(), context))) {
    return std::nullopt;
  }
  // Entries in the Trash must lie under the user's Trash; all others must pass the gate for moving
  // something there.
  const bool gateAccepts = inTrash ? PathGate::isUnderUserTrash(path, home(), context)
                                   : PathGate::isSafeToTrash(path, home(), context);
  if (!gateAccepts) {
    return std::nullopt;
  }
  std::optional<std::string> aiReason;
  if (!inTrash) {
    // One reason removes the path from the list altogether. The others travel with the target, and
    // finish() turns them into a held-back item.
    aiReason = aiGuard().previewBlockingReason(path, home());
    if (aiReason == AIToolCleanupGuard::Reason::dedicatedPreviewRequired) {
      return std::nullopt;
    }
  }
  return JudgedTarget{std::move(target), category, S_ISDIR(status.st_mode), std::move(aiReason)};
}

std::optional<CleanableItem> JunkScanner::finish(
    JudgedTarget judged, const DiskUsageScanner::CountedAllocatedSum& size,
    std::optional<BrowserCleanupGuard::DataRoots>& browserRoots) {
  const Detail::ElapsedTimeSum building(itemTimes_.building);
  // Set before the size test below, so an entry dropped as too small still marks the step partial
  // when its size was only a lower bound.
  if (!size.isComplete) {
    stepIsPartial_ = true;
  }
  const PlatformContext& context = environment_.context;
  const std::string& path = judged.target.path;
  // With a minimum of 4096, an entry of 4095 bytes is dropped and one of 4096 is kept. In the
  // Trash even an empty entry stays.
  if (judged.category != CleanupCategory::trash &&
      size.allocatedBytes < judged.target.minimumBytes) {
    return std::nullopt;
  }

  if (!browserRoots) {
    browserRoots = BrowserCleanupGuard::dataRoots(context.userFolders());
  }
  std::optional<std::string> blockingCode;
  // Checks every browser whose data the path touches and stops at the first that blocks. An
  // unknown state blocks as well, so a failed check never passes for a closed browser.
  for (const BrowserBrand brand : browserRoots->affected(path)) {
    const BrowserCleanupActivity activity = browserGuard().processState()(brand);
    if (activity == BrowserCleanupActivity::inUse) {
      blockingCode = "cleanup_blocked:inUse";
    } else if (activity == BrowserCleanupActivity::unknown) {
      blockingCode = "cleanup_blocked:protectedResource";
    }
    if (blockingCode) {
      break;
    }
  }
  // A Flatpak or Snap application's folder while any of its processes runs.
  if (!blockingCode && (Path::isStrictlyUnder(path, sandboxedAppRoots_[0]) ||
                        Path::isStrictlyUnder(path, sandboxedAppRoots_[1]))) {
    // Asked only for paths below the two sandbox roots, which spares other items the lookup. As
    // with browsers, no answer about the running state holds the item back.
    if (const std::optional<SandboxedApp> app = SandboxedAppFolders::owner(path, home())) {
      const std::optional<bool> runs = processSnapshot().sandboxedApplicationRuns(*app);
      if (!runs) {
        blockingCode = "cleanup_blocked:protectedResource";
      } else if (*runs) {
        blockingCode = "cleanup_blocked:inUse";
      }
    }
  }
  // The first code found stays: in use or protected, then missing permission, then the AI tool
  // reason. An item that fails several checks shows only the earliest.
  if (!blockingCode && !CleanupEligibility::canMoveToTrash(path)) {
    blockingCode = "cleanup_blocked:permissionDenied";
  }
  if (!blockingCode && judged.aiReason) {
    blockingCode = "ai_cleanup:" + *judged.aiReason;
  }

  CleanableItem::Parameters parameters;
  parameters.id = itemIDs_.next().uuidString();
  // The name and path are moved out of `judged` in the next lines, so the friendly name has to be
  // derived first.
  parameters.appName = Detail::friendlyAppName(judged.target.name);
  parameters.name = std::move(judged.target.name);
  parameters.path = std::move(judged.target.path);
  parameters.bytes = size.allocatedBytes;
  parameters.category = judged.category;
  parameters.sizeIsLowerBound = !size.isComplete;
  parameters.isDirectory = judged.isDirectory;
  // Replacing the effect text and setting the risk to skip go together: the item stays visible
  // with its size, but is marked as one to leave alone.
  if (blockingCode) {
    parameters.ifCleaned = std::move(blockingCode);
    parameters.risk = CleanupRisk::skip;
  }
  return CleanableItem::make(std::move(parameters), context);
}

// Turns a known set of paths into items in the order given, without a cap, a time limit or
// sorting.
std::vector<CleanableItem> JunkScanner::collect(CleanupCategory category,
                                                std::vector<Target> targets) {
  std::vector<JudgedTarget> judged;
  // Passing false means that no target is left out for lack of time or after a cancellation. The
  // loop below depends on this when it dereferences each size without a check.
  Detail::SizePipeline sizes = sizePipeline(targets.size(), false);
  for (Target& target : targets) {
    if (std::optional<JudgedTarget> accepted = judge(std::move(target), category)) {
      sizes.add(accepted->target.path);
      judged.push_back(std::move(*accepted));
    }
  }
  const std::vector<std::optional<DiskUsageScanner::CountedAllocatedSum>> measured =
      finishSizes(sizes);
  std::vector<CleanableItem> items;
  std::optional<BrowserCleanupGuard::DataRoots> browserRoots;
  for (std::size_t index = 0; index < judged.size(); ++index) {
    if (std::optional<CleanableItem> item =
            finish(std::move(judged[index]), *measured[index], browserRoots)) {
      items.push_back(std::move(*item));
    }
  }
  return items;
}

// Two spellings that normalise to the same path count as one. The first wins, so the order in
// which the caller joins its lists decides which name and category remain. After a cancellation
// only the part handled so far is returned.
std::vector<CleanableItem> JunkScanner::dedupe(std::vector<CleanableItem> items) const {
  std::vector<CleanableItem> kept;
  std::unordered_set<std::string> seen;
  for (CleanableItem& item : items) {
    if (isCancelled()) {
      break;
    }
    if (seen.insert(PathGate::normalize(item.path)).second) {
      kept.push_back(std::move(item));
    }
  }
  sortLargestFirst(kept);
  return kept;
}

std::vector<CleanableItem> JunkScanner::collectFixed(
    CleanupCategory category, const std::vector<std::pair<std::string, std::string>>& targets,
    std::uint64_t minimumBytes) {
  std::vector<Target> fixed;
  for (const auto& [name, path] : targets) {
    fixed.push_back({name, path, minimumBytes});
  }
  return collect(category, std::move(fixed));
}

namespace Detail {

// Shortens a reverse-domain name to its last non-empty part: "com.example.Editor" gives "Editor",
// and so does "com.example.Editor." with a trailing dot. A name without one of the three prefixes
// comes back unchanged.
std::optional<std::string> friendlyAppName(std::string_view name) {
  if (!name.starts_with("com.") && !name.starts_with("org.") && !name.starts_with("net.")) {
    return std::string(name);
  }
  std::optional<std::string> last;
  std::size_t start = 0;
  while (start <= name.size()) {
    // When no dot is left, find() returns npos and min() turns it into the end of the name, so the
    // last part is taken too. `start` then moves past the end and the loop stops.
    const std::size_t dot = std::min(name.find('.', start), name.size());
    if (dot > start) {
      last = std::string(name.substr(start, dot - start));
    }
    start = dot + 1;
  }
  return last;
}

// Matches whole path components: the root "/a/b" covers "/a/b" and "/a/b/c", but not "/a/bc".
// Roots must come without a trailing slash, or nothing below them would match.
bool isUnderAnyExcluded(std::string_view resolved, const std::set<std::string>& roots) {
  return std::any_of(roots.begin(), roots.end(), [&](const std::string& root) {
    return resolved == root || (resolved.size() > root.size() && resolved.starts_with(root) &&
                                resolved[root.size()] == '/');
  });
}

// The entries are resolved through symbolic links, because they are later compared with resolved
// paths; a cache folder moved elsewhere and linked back is still recognised.
std::set<std::string> personalCacheEntries(std::string_view cache) {
  std::set<std::string> entries;
  for (const std::string_view name :
       {"llama.cpp", "whisper", "huggingface", "torch", "lm-studio", "tracker", "tracker3",
        "evolution", "obexd", "rclone", "sessions"}) {
    entries.insert(FileSystem::resolvingSymlinks(Path::appendingComponent(cache, name)));
  }
  return entries;
}

// The prefix is tested on both the entry's own name and the name it resolves to, so a link with
// another name does not hide such a folder.
bool isPersonalCacheEntry(std::string_view name, std::string_view resolved,
                          const std::set<std::string>& personal) {
  constexpr std::string_view keyring = "keyring-";
  return name.starts_with(keyring) || Path::lastComponent(resolved).starts_with(keyring) ||
         isUnderAnyExcluded(resolved, personal);
}

bool isOwnCacheEntry(std::string_view name, std::string_view resolved) {
  const auto isOwn = [](std::string_view entry) {
    constexpr std::string_view folder = PlatformContext::productFolderName;
    // Equal length plus a matching prefix amounts to equality without regard to case. The shader
    // cache names below are compared as prefixes only, so variants with a suffix match too.
    return (entry.size() == folder.size() && startsWithIgnoringCase(entry, folder)) ||
           ProductIdentity::isOwnIdentifier(entry) ||
           startsWithIgnoringCase(entry, "qtshadercache") ||
           startsWithIgnoringCase(entry, "mesa_shader_cache");
  };
  // Without a slash rfind() returns npos, and adding one wraps to 0, so the whole string is taken
  // as the name.
  return isOwn(name) || isOwn(resolved.substr(resolved.rfind('/') + 1));
}

// Looks at the path itself and, for a folder, at its direct entries only; deeper levels are not
// searched. A path that cannot be examined or opened answers false, the same as one that holds
// neither.
bool holdsSocketOrPipe(const std::string& path) {
  const auto isSocketOrPipe = [](mode_t mode) { return S_ISSOCK(mode) || S_ISFIFO(mode); };
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) {
    return false;
  }
  if (isSocketOrPipe(status.st_mode)) {
    return true;
  }
  if (!S_ISDIR(status.st_mode)) {
    return false;
  }
  // O_NOFOLLOW and O_DIRECTORY make the open fail if the folder was replaced by a link or a file
  // after the lstat() above.
  UniqueFd folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  std::optional<DirectoryStream> stream = DirectoryStream::adopt(std::move(folder));
  if (!stream) {
    return false;
  }
  while (const dirent* entry = stream->next()) {
    // The listing names each entry's type on most file systems; only an unnamed one is looked at.
    if (entry->d_type != DT_UNKNOWN) {
      if (entry->d_type == DT_SOCK || entry->d_type == DT_FIFO) {
        return true;
      }
      continue;
    }
    struct stat inner {};
    // Asks relative to the open folder and without following links, so a link to a socket does not
    // count as one.
    if (::fstatat(stream->descriptor(), entry->d_name, &inner, AT_SYMLINK_NOFOLLOW) == 0 &&
        isSocketOrPipe(inner.st_mode)) {
      return true;
    }
  }
  return false;
}

}  // namespace Detail

}  // namespace corvane
