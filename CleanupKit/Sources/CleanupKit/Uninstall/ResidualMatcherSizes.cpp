// The matcher's size walk and the folding of nested rows.
#include <algorithm>
#include <utility>

#include <sys/stat.h>

#include <CleanupKit/Detail/KeyedSort.hpp>
#include <CleanupKit/Detail/TreeWalk.hpp>
#include <CleanupKit/PathRules/PathGate.hpp>
#include <CleanupKit/Uninstall/ResidualMatcher.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane::ResidualMatcher {

std::uint64_t quickSize(std::string_view path) {
  const std::string item(path);
  struct stat status {};
  // `lstat` describes a link itself rather than its target, so a link is neither a regular file
  // nor a folder here and ends up as 0.
  if (::lstat(item.c_str(), &status) != 0) {
    return 0;
  }
  if (S_ISREG(status.st_mode)) {
    return static_cast<std::uint64_t>(status.st_size);
  }
  if (!S_ISDIR(status.st_mode)) {
    return 0;
  }
  std::uint64_t total = 0;
  std::size_t entries = 0;
  // The walk's outcome is ignored on purpose: if it ends early, the sum gathered so far is the
  // answer.
  static_cast<void>(Detail::walkTree(item, true, [&](const Detail::TreeEntry& entry) {
    // Entry 20,000 is still counted; entry 20,001 stops the walk before its size is added.
    if (++entries > quickSizeEntryLimit) {
      return Detail::WalkStep::stop;
    }
    if (entry.hasStatus && S_ISREG(entry.status.st_mode)) {
      total += static_cast<std::uint64_t>(entry.status.st_size);
    }
    return Detail::WalkStep::next;
  }));
  return total;
}

std::vector<ResidualItem> filterSubpaths(std::vector<ResidualItem> rows) {
  struct Resolved {
    std::string canonical;
    ResidualItem row;
  };
  std::vector<ResidualItem> byLength = Detail::stableSortedByKey(
      std::move(rows), [](const ResidualItem& row) { return Text::characterCount(row.path); });
  std::vector<Resolved> kept;
  for (ResidualItem& row : byLength) {
    std::string canonical = PathGate::normalize(row.path);
    const bool nested = std::any_of(kept.begin(), kept.end(), [&](const Resolved& outer) {
      return Path::isStrictlyUnder(canonical, outer.canonical);
    });
    if (nested) {
      continue;
    }
    // Sorting by the length of the path as found does not guarantee that outer folders come first
    // in resolved form. If /a/l resolves to /a/long/x, it is kept first; /a/long then arrives and
    // must evict it.
    std::erase_if(kept, [&](const Resolved& inner) {
      return Path::isStrictlyUnder(inner.canonical, canonical);
    });
    kept.push_back({std::move(canonical), std::move(row)});
  }
  std::vector<ResidualItem> result;
  result.reserve(kept.size());
  for (Resolved& entry : kept) {
    result.push_back(std::move(entry.row));
  }
  // Stability matters here: it preserves the path-length order among rows of equal size.
  std::stable_sort(
      result.begin(), result.end(),
      [](const ResidualItem& left, const ResidualItem& right) { return left.bytes > right.bytes; });
  return result;
}

}  // namespace corvane::ResidualMatcher
