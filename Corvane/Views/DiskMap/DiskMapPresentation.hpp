// One folder of a disk usage snapshot as the nested entries the disk map draws: the largest
// children as tiles (nested up to three levels inside large folders), the many small ones grouped,
// the folder's unattributed bytes and the volume space the scan did not find as entries of their
// own, chains of folders that hold almost all of their parent's bytes collapsed into one titled
// container, packages and repositories kept closed, a colour family per entry and a miniature of
// each closed folder. A pure, deterministic value built on the main thread, with the top level's
// folders shared out over a few threads.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include <CleanupKit/DiskUsage/DiskUsageNode.hpp>
#include <CleanupKit/DiskUsage/DiskUsageSnapshot.hpp>

#include "Views/DiskMap/DiskMapEntry.hpp"
#include "Views/DiskMap/DiskMapEntryIndex.hpp"

namespace corvane {

class DiskMapPresentation {
 public:
  // Children of the parent with zero allocated bytes, shown nowhere.
  std::int64_t zeroCount = 0;
  // The parent's allocated bytes plus the unaccounted bytes.
  std::uint64_t denominatorBytes = 0;
  std::uint64_t unaccountedBytes = 0;

  // No entries, no bytes.
  [[nodiscard]] static const DiskMapPresentation& empty();

  // The presentation of `parent`, whose children are `children` in the order of
  // `snapshot.children(parent.path)`; nested levels and previews read `snapshot.nodes`.
  // `unaccountedVolumeBytes` above zero adds the unaccounted entry and raises the top level's
  // denominator.
  [[nodiscard]] static DiskMapPresentation make(const DiskUsageNode& parent,
                                                const std::vector<DiskUsageNode>& children,
                                                const DiskUsageSnapshot& snapshot,
                                                std::uint64_t unaccountedVolumeBytes);

  // The top-level entries: visible children in the order given, then the grouping entry, the
  // metadata entry and the unaccounted entry, each when present.
  [[nodiscard]] const std::vector<DiskMapEntry>& entries() const { return entries_; }
  void setEntries(std::vector<DiskMapEntry> entries);
  // The entry of any depth with `id`; a synthetic id wins over a child of the same path. Null
  // when there is none.
  [[nodiscard]] const DiskMapEntry* entry(std::string_view id) const {
    return entriesByID_.find(entries_, id);
  }
  // How many distinct ids the entries of every depth have.
  [[nodiscard]] std::size_t entryCount() const { return entriesByID_.size(); }

  friend bool operator==(const DiskMapPresentation&, const DiskMapPresentation&) = default;

 private:
  std::vector<DiskMapEntry> entries_;
  DiskMapEntryIndex entriesByID_;
};

}  // namespace corvane
