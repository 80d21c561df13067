/*
 * Measures how much disk space a file or folder tree takes, lists a folder's visible children and
 * thins out overlapping cleanable items. The functions keep no state between calls, so they can be
 * used in any order. Trouble on disk is not reported as an error: it shows up as a smaller total
 * or an empty list.
 */
#include <algorithm>
#include <limits>
#include <unordered_set>

#include <sys/stat.h>

#include <CleanupKit/Apps/AppDataLocations.hpp>
#include <CleanupKit/Apps/AppDataMatchers.hpp>
#include <CleanupKit/Apps/SizeBudget.hpp>
#include <CleanupKit/Detail/TreeWalk.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane::AppDataMatchers {
namespace {

std::uint64_t allocatedBytes(const struct stat& status) {
  // The sign test comes before the cast, because a negative block count turned unsigned would
  // become an enormous size.
  return status.st_blocks > 0 ? static_cast<std::uint64_t>(status.st_blocks) * SizeBudget::blockUnit
                              : 0;
}

void addSaturating(std::uint64_t& total, std::uint64_t bytes) {
  // Comparing with the room left keeps the test itself from overflowing: with total at the maximum
  // minus 10, adding 11 pins it to the maximum instead of wrapping to 0.
  total = bytes > std::numeric_limits<std::uint64_t>::max() - total
              ? std::numeric_limits<std::uint64_t>::max()
              : total + bytes;
}

void sortLargestFirst(std::vector<CleanableItem>& items) {
  std::stable_sort(items.begin(), items.end(),
                   [](const CleanableItem& left, const CleanableItem& right) {
                     return left.bytes > right.bytes;
                   });
}

}  // namespace

std::uint64_t directorySize(std::string_view path, std::size_t fileCap,
                            const std::function<bool()>& isCancelled) {
  const auto cancelled = [&] { return isCancelled && isCancelled(); };
  if (cancelled()) {
    return 0;
  }
  const std::string root(path);
  struct stat status {};
  if (::stat(root.c_str(), &status) != 0) {
    return 0;
  }
  if (!S_ISDIR(status.st_mode)) {
    return allocatedBytes(status);
  }
  std::uint64_t total = 0;
  std::size_t examined = 0;
  std::unordered_set<SizeFileID, SizeFileIDHash> linkedFiles;
  static_cast<void>(Detail::walkTree(root, false, [&](const Detail::TreeEntry& entry) {
    // Cancellation is asked first, so a cancelled entry is not counted. With a cap of 2, the third
    // entry raises the count to 3 and stops the walk before its bytes are added.
    if (cancelled() || ++examined > fileCap) {
      return Detail::WalkStep::stop;
    }
    if (!entry.hasStatus || !S_ISREG(entry.status.st_mode)) {
      return Detail::WalkStep::next;
    }
    // Only files with more than one link enter the set, which keeps it small on ordinary trees; a
    // second name for the same file fails the insert and adds nothing.
    if (entry.status.st_nlink <= 1 || linkedFiles.insert(SizeFileID::of(entry.status)).second) {
      addSaturating(total, allocatedBytes(entry.status));
    }
    return Detail::WalkStep::next;
  }));
  return total;
}

std::vector<std::string> listImmediateChildren(std::string_view folder) {
  Result<std::vector<std::string>> names = FileSystem::contentsOfDirectory(folder);
  if (!names) {
    return {};
  }
  std::vector<std::string> children;
  for (const std::string& name : *names) {
    if (!name.starts_with('.')) {
      children.push_back(Path::appendingComponent(folder, name));
    }
  }
  return children;
}

std::vector<CleanableItem> dedupe(std::vector<CleanableItem> items) {
  // The acceptance loop depends on this order: whatever is already accepted is at least as large
  // as the item being looked at.
  sortLargestFirst(items);
  std::vector<CleanableItem> accepted;
  std::unordered_set<std::string> acceptedPaths;
  for (CleanableItem& item : items) {
    const std::string canonical = AppDataLocations::normalize(item.path);
    // Looks for accepted paths inside this item, not around it. With /a/b at 10 and /a at 8, /a
    // comes second and is dropped; with /a at 10 and /a/b at 8, both stay.
    const bool holdsAccepted = std::any_of(
        acceptedPaths.begin(), acceptedPaths.end(),
        [&](const std::string& path) { return Path::isStrictlyUnder(path, canonical); });
    if (holdsAccepted || !acceptedPaths.insert(canonical).second) {
      continue;
    }
    accepted.push_back(std::move(item));
  }
  sortLargestFirst(accepted);
  return accepted;
}

}  // namespace corvane::AppDataMatchers
