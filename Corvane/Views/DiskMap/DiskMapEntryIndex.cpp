/*
 * Flattens the nested entries into one array of routes and a list of route starts sorted by entry
 * id, then searches that list by halving. The constructor records the routes, sorts them and drops
 * duplicate ids. A lookup reads each probed id by following its route through the tree the caller
 * passes in, so that tree must have the shape and ids the index was built from.
 */
#include "Views/DiskMap/DiskMapEntryIndex.hpp"

#include <algorithm>
#include <string_view>

namespace corvane {

namespace {

// An entry's id beside where its route starts, so sorting reads ids without walking routes.
struct Indexed {
  // Views the entry's own string, so the tree must stay unchanged until the constructor has sorted
  // and thinned the list.
  std::string_view id;
  std::uint32_t start = 0;
};

class RouteRecorder {
 public:
  RouteRecorder(std::vector<std::uint32_t>& routes, std::vector<Indexed>& indexed)
      : routes_(routes), indexed_(indexed) {}

  // Walks depth first and records an entry after its children. For the second child of the first
  // entry `path_` is {0, 1}, and 2, 0, 1 is appended to the routes.
  void level(const std::vector<DiskMapEntry>& entries) {
    for (std::size_t position = 0; position < entries.size(); ++position) {
      path_.push_back(static_cast<std::uint32_t>(position));
      level(entries[position].childrenEntries);
      indexed_.push_back({entries[position].id, static_cast<std::uint32_t>(routes_.size())});
      routes_.push_back(static_cast<std::uint32_t>(path_.size()));
      routes_.insert(routes_.end(), path_.begin(), path_.end());
      path_.pop_back();
    }
  }

 private:
  std::vector<std::uint32_t>& routes_;
  std::vector<Indexed>& indexed_;
  std::vector<std::uint32_t> path_;
};

}  // namespace

DiskMapEntryIndex::DiskMapEntryIndex(const std::vector<DiskMapEntry>& entries) {
  std::vector<Indexed> indexed;
  RouteRecorder(routes_, indexed).level(entries);
  // Stable, so a run of one id keeps the recorded order and its last entry is the one that wins.
  std::stable_sort(indexed.begin(), indexed.end(),
                   [](const Indexed& a, const Indexed& b) { return a.id < b.id; });
  starts_.reserve(indexed.size());
  // Keeps the last of each run of equal ids: sorted ids a, a, b leave the starts of the second a
  // and of b.
  for (std::size_t index = 0; index < indexed.size(); ++index) {
    if (index + 1 == indexed.size() || indexed[index].id != indexed[index + 1].id) {
      starts_.push_back(indexed[index].start);
    }
  }
}

const DiskMapEntry& DiskMapEntryIndex::at(const std::vector<DiskMapEntry>& entries,
                                          std::uint32_t start) const {
  const std::uint32_t length = routes_[start];
  const DiskMapEntry* entry = &entries[routes_[start + 1]];
  for (std::uint32_t step = 1; step < length; ++step) {
    entry = &entry->childrenEntries[routes_[start + 1 + step]];
  }
  return *entry;
}

const DiskMapEntry* DiskMapEntryIndex::find(const std::vector<DiskMapEntry>& entries,
                                            std::string_view id) const {
  const auto found =
      std::lower_bound(starts_.begin(), starts_.end(), id, [&](std::uint32_t start, auto wanted) {
        return std::string_view(at(entries, start).id) < wanted;
      });
  // The search stops at the first id not less than the wanted one, so an absent id lands past the
  // end or on its successor, which the final comparison rejects.
  if (found == starts_.end()) {
    return nullptr;
  }
  const DiskMapEntry& entry = at(entries, *found);
  return entry.id == id ? &entry : nullptr;
}

}  // namespace corvane
