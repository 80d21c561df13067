// Finds an entry of any depth of a disk map's nested entries by id without storing it again: each
// id is kept as the route of child positions that leads to it, sorted by id. Built from the tree
// it indexes and valid for that tree (or an equal copy) alone. A plain value.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "Views/DiskMap/DiskMapEntry.hpp"

namespace corvane {

class DiskMapEntryIndex {
 public:
  DiskMapEntryIndex() = default;
  // Every entry of every depth of `entries`; of two entries with one id, the later one in
  // post-order (children before their parent, a level's synthetic entries after its visible ones)
  // wins.
  explicit DiskMapEntryIndex(const std::vector<DiskMapEntry>& entries);

  // The entry of `entries` (the tree this index was built from) with `id`; null when none.
  [[nodiscard]] const DiskMapEntry* find(const std::vector<DiskMapEntry>& entries,
                                         std::string_view id) const;
  [[nodiscard]] std::size_t size() const { return starts_.size(); }

  friend bool operator==(const DiskMapEntryIndex&, const DiskMapEntryIndex&) = default;

 private:
  [[nodiscard]] const DiskMapEntry& at(const std::vector<DiskMapEntry>& entries,
                                       std::uint32_t start) const;

  // Routes one after another, each its length followed by a child position per level.
  std::vector<std::uint32_t> routes_;
  // Where each indexed route starts in `routes_`, in the order of its entry's id.
  std::vector<std::uint32_t> starts_;
};

}  // namespace corvane
