#include "Views/DiskMap/DiskMapEntryIndex.hpp"

#include <algorithm>

namespace corvane {

namespace {

class RouteRecorder {
 public:
  RouteRecorder(std::vector<std::uint32_t>& routes, std::vector<std::uint32_t>& starts)
      : routes_(routes), starts_(starts) {}

  void level(const std::vector<DiskMapEntry>& entries) {
    for (std::size_t position = 0; position < entries.size(); ++position) {
      path_.push_back(static_cast<std::uint32_t>(position));
      level(entries[position].childrenEntries);
      starts_.push_back(static_cast<std::uint32_t>(routes_.size()));
      routes_.push_back(static_cast<std::uint32_t>(path_.size()));
      routes_.insert(routes_.end(), path_.begin(), path_.end());
      path_.pop_back();
    }
  }

 private:
  std::vector<std::uint32_t>& routes_;
  std::vector<std::uint32_t>& starts_;
  std::vector<std::uint32_t> path_;
};

}  // namespace

DiskMapEntryIndex::DiskMapEntryIndex(const std::vector<DiskMapEntry>& entries) {
  RouteRecorder(routes_, starts_).level(entries);
  const auto idOf = [&](std::uint32_t start) -> const std::string& {
    return at(entries, start).id;
  };
  // Stable, so a run of one id keeps the recorded order and its last entry is the one that wins.
  std::stable_sort(starts_.begin(), starts_.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return idOf(a) < idOf(b); });
  std::vector<std::uint32_t> kept;
  kept.reserve(starts_.size());
  for (std::size_t index = 0; index < starts_.size(); ++index) {
    if (index + 1 == starts_.size() || idOf(starts_[index]) != idOf(starts_[index + 1])) {
      kept.push_back(starts_[index]);
    }
  }
  starts_ = std::move(kept);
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
  if (found == starts_.end()) {
    return nullptr;
  }
  const DiskMapEntry& entry = at(entries, *found);
  return entry.id == id ? &entry : nullptr;
}

}  // namespace corvane
