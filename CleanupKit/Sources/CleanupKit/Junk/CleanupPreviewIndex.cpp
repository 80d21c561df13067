/*
 * Builds the index behind a cleanup preview and answers questions about it. prepare drops
 * duplicate items first, then indexes the rest by their final group and item positions, and finish
 * sorts the records and computes the total. The byte sums depend on that sort order, which places
 * nested paths right after their parent. Later queries compare the stored key paths with changed
 * paths or with the file snapshots taken during indexing. Cancelling during prepare yields
 * nothing, never a partial index.
 */
#include <algorithm>
#include <cerrno>
#include <limits>
#include <numeric>
#include <unordered_set>
#include <utility>

#include <sys/stat.h>

#include <CleanupKit/Detail/PathChecks.hpp>
#include <CleanupKit/Junk/CleanupPreviewIndex.hpp>
#include <CleanupKit/PathRules/PathReclaimDeduper.hpp>
#include <PlatformKit/Hashing.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane {
namespace {

// The components are views, so they are copied into strings that a record can own.
std::vector<std::string> pathComponents(std::string_view path) {
  const std::vector<std::string_view> literal = Detail::literalComponents(path);
  return std::vector<std::string>(literal.begin(), literal.end());
}

// The record lies inside (or is) the last counted location.
bool isCoveredBy(const std::string& path, const std::string& root) {
  // The root folder gets its own test so that it covers every path without relying on the strict
  // prefix check.
  return path == root || root == "/" || Path::isStrictlyUnder(path, root);
}

// Tests the room left before adding, since the sum itself would wrap: with total 5 below the
// maximum and bytes 10, 10 > 5 gives the maximum.
std::uint64_t saturatingSum(std::uint64_t total, std::uint64_t bytes) {
  return bytes > std::numeric_limits<std::uint64_t>::max() - total
             ? std::numeric_limits<std::uint64_t>::max()
             : total + bytes;
}

// Orphan groups first, each side in its given order.
std::vector<std::size_t> processingOrder(const std::vector<CleanupCategoryGroup>& groups) {
  std::vector<std::size_t> order(groups.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // With orphans only at position 1 of three groups, the order becomes 1, 0, 2. Only positions
  // move; the groups stay where they are.
  std::stable_partition(order.begin(), order.end(), [&](std::size_t position) {
    return groups[position].id() == CleanupCategory::orphans;
  });
  return order;
}

}  // namespace

std::size_t CleanupPreviewIndex::SelectionIdentityHash::operator()(
    const SelectionIdentity& identity) const {
  std::size_t seed = 0;
  // The paths come from a sorted set, so equal identities feed the hash in the same order whatever
  // order the item listed them in.
  for (const std::string& path : identity.paths) {
    hashCombine(seed, path);
  }
  hashCombine(seed, static_cast<int>(identity.category));
  hashCombine(seed, static_cast<int>(identity.risk));
  // Hashed apart from the text so that an absent name and an empty one feed the hash differently.
  hashCombine(seed, identity.appName.has_value());
  hashCombine(seed, identity.appName.value_or(std::string()));
  return seed;
}

// One prepare call: the memo of key paths and the index under construction.
class CleanupPreviewIndex::Builder {
 public:
  explicit Builder(const CancellationToken& cancellation) : cancellation_(cancellation) {}

  [[nodiscard]] bool isCancelled() const { return cancellation_.stop_requested(); }

  // The returned reference stays valid while more keys are added, because an unordered_map keeps
  // its elements in place when it rehashes.
  const std::string& key(const std::string& raw) {
    auto found = memo_.find(raw);
    if (found == memo_.end()) {
      found = memo_.emplace(raw, PathReclaimDeduper::unitKey(raw)).first;
    }
    return found->second;
  }

  // Drops items whose location an earlier-visited item already names, then empty groups that
  // are not partial. Nothing when cancelled.
  std::optional<std::vector<CleanupCategoryGroup>> deduplicated(
      std::vector<CleanupCategoryGroup> groups) {
    std::unordered_set<std::string> seen;
    for (const std::size_t position : processingOrder(groups)) {
      std::vector<CleanableItem> kept;
      for (CleanableItem& item : groups[position].items) {
        if (isCancelled()) {
          return std::nullopt;
        }
        // Only the main path decides here; extra paths neither drop an item nor claim a location.
        // Since orphan groups are visited first, an orphan item wins over the same location in
        // another group.
        if (seen.insert(key(item.path)).second) {
          kept.push_back(std::move(item));
        }
      }
      groups[position].items = std::move(kept);
    }
    // Runs before indexing, because removing a group shifts the positions of those after it.
    std::erase_if(groups, [](const CleanupCategoryGroup& group) {
      return group.items.empty() && !group.isPartial;
    });
    return groups;
  }

  // Indexes one item at (group, item) and sets its selected flag. False when cancelled.
  bool add(CleanableItem& item, Location location, const SelectionIdentities& preserving) {
    // The main path goes first, so keys.front() below is its key.
    std::vector<const std::string*> raws{&item.path};
    for (const std::string& extra : item.extraPaths) {
      raws.push_back(&extra);
    }
    std::vector<std::string> keys;
    for (const std::string* raw : raws) {
      if (isCancelled()) {
        return false;
      }
      const std::string& keyPath = key(*raw);
      // A linear search drops repeats yet keeps the order, which a set would lose.
      if (std::find(keys.begin(), keys.end(), keyPath) == keys.end()) {
        keys.push_back(keyPath);
      }
    }
    SelectionIdentity identity{std::set<std::string>(keys.begin(), keys.end()), item.category,
                               item.risk, item.appName};
    // Overwrites the flag the item came with: it is selected only if an equal identity is in
    // preserving, and never when its risk is skip.
    item.isSelected = item.risk != CleanupRisk::skip && preserving.contains(identity);

    for (const std::string& keyPath : keys) {
      if (!index_.fileSnapshots_.contains(keyPath)) {
        // A path shared by several items is snapshot once. If no snapshot can be had, the path
        // gets no entry and keyPathsUnchanged falls back to an existence check.
        if (auto snapshot = UninstallFileBoundary::snapshot(keyPath)) {
          index_.fileSnapshots_.emplace(keyPath, std::move(*snapshot));
        }
      }
    }
    if (isCancelled()) {
      return false;
    }
    index_.locations_[item.id] = location;
    index_.identities_[item.id] = std::move(identity);
    // The record must copy keys.front() before keys is moved into paths_ below.
    index_.records_.push_back(
        Record{item.id, keys.front(), pathComponents(keys.front()), item.bytes});
    index_.paths_[item.id] = std::move(keys);
    return true;
  }

  CleanupPreviewIndex finish() && {
    // Sorting by components keeps a folder's contents next to it. As plain strings "/a-b" would
    // sort between "/a" and "/a/b", since "-" comes before "/", and nonNestedBytes would then
    // count "/a/b" although "/a" covers it.
    std::stable_sort(
        index_.records_.begin(), index_.records_.end(),
        [](const Record& left, const Record& right) { return left.components < right.components; });
    std::unordered_set<std::string> everyId;
    for (const Record& record : index_.records_) {
      everyId.insert(record.id);
    }
    // Needs the sorted records, so it must follow the sort.
    index_.totalBytes_ = index_.nonNestedBytes(everyId);
    return std::move(index_);
  }

 private:
  const CancellationToken& cancellation_;
  std::unordered_map<std::string, std::string> memo_;
  CleanupPreviewIndex index_;
};

std::optional<CleanupPreviewIndex::Prepared> CleanupPreviewIndex::prepare(
    const std::vector<CleanupCategoryGroup>& groups, const SelectionIdentities& preserving,
    const CancellationToken& cancellation) {
  Builder builder(cancellation);
  // The groups are passed by value, so the caller's own list keeps its items and flags.
  std::optional<std::vector<CleanupCategoryGroup>> prepared = builder.deduplicated(groups);
  if (!prepared) {
    return std::nullopt;
  }
  for (std::size_t g = 0; g < prepared->size(); ++g) {
    std::vector<CleanableItem>& items = (*prepared)[g].items;
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (!builder.add(items[i], Location{static_cast<int>(g), static_cast<int>(i)}, preserving)) {
        return std::nullopt;
      }
    }
  }
  if (builder.isCancelled()) {
    return std::nullopt;
  }
  return Prepared{std::move(*prepared), std::move(builder).finish()};
}

// Sums the chosen items without counting nested ones twice. For "/a" with 100 bytes, "/a/b" with
// 30 and "/c" with 5 the result is 105; with only "/a/b" chosen it is 30, because a parent that is
// not chosen hides nothing.
std::uint64_t CleanupPreviewIndex::nonNestedBytes(
    const std::unordered_set<std::string>& ids) const {
  std::uint64_t total = 0;
  const std::string* lastCounted = nullptr;
  for (const Record& record : records_) {
    if (!ids.contains(record.id)) {
      continue;
    }
    // Comparing with the last counted path is enough, because the sort puts everything inside a
    // folder directly after it.
    if (lastCounted != nullptr && isCoveredBy(record.path, *lastCounted)) {
      continue;
    }
    total = saturatingSum(total, record.bytes);
    lastCounted = &record.path;
  }
  return total;
}

// Overlap counts in both directions: a change inside an item's folder and a change to a folder
// above it both match. Extra paths take part too, as the identity holds all keys of the item.
bool CleanupPreviewIndex::overlapsResources(const std::set<std::string>& changedPaths) const {
  for (const auto& [id, identity] : identities_) {
    for (const std::string& path : identity.paths) {
      for (const std::string& changed : changedPaths) {
        if (path == changed || path == "/" || changed == "/" ||
            Path::isStrictlyUnder(path, changed) || Path::isStrictlyUnder(changed, path)) {
          return true;
        }
      }
    }
  }
  return false;
}

bool CleanupPreviewIndex::hasUnchangedFilesystemTargets(
    const CancellationToken& cancellation) const {
  // Gathered in a set so that a path shared by several items is checked once.
  std::set<std::string> keyPaths;
  for (const auto& [id, keys] : paths_) {
    keyPaths.insert(keys.begin(), keys.end());
  }
  return keyPathsUnchanged(keyPaths, cancellation);
}

bool CleanupPreviewIndex::hasUnchangedLocations(const std::vector<std::string>& ids,
                                                const CancellationToken& cancellation) const {
  std::set<std::string> keyPaths;
  for (const std::string& id : ids) {
    // An id that is not in the index adds no path, and with no paths at all the answer is true.
    if (const auto found = paths_.find(id); found != paths_.end()) {
      keyPaths.insert(found->second.begin(), found->second.end());
    }
  }
  return keyPathsUnchanged(keyPaths, cancellation);
}

bool CleanupPreviewIndex::keyPathsUnchanged(const std::set<std::string>& keyPaths,
                                            const CancellationToken& cancellation) const {
  for (const std::string& path : keyPaths) {
    // Cancelling answers false, just as a changed file does, so a caller who must tell them apart
    // has to look at the token.
    if (cancellation.stop_requested()) {
      return false;
    }
    if (const auto snapshot = fileSnapshots_.find(path); snapshot != fileSnapshots_.end()) {
      if (!UninstallFileBoundary::validate(snapshot->second)) {
        return false;
      }
      continue;
    }
    struct stat status {};
    // Without a snapshot there is nothing to compare, so only a path reported as absent fails;
    // another error, such as a denied permission, does not show that it is gone.
    if (::lstat(path.c_str(), &status) != 0 && errno == ENOENT) {
      return false;
    }
  }
  return true;
}

}  // namespace corvane
