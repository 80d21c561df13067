// The selection inside the published groups and the byte summaries derived from it. Byte sums
// walk the preview index's records, so a folder and something inside it count once.
#include <unordered_set>
#include <utility>

#include <CleanupKit/CleanupService.hpp>

namespace corvane {
namespace {

// A set, so items sharing an id count as one selected item.
std::unordered_set<std::string> selectedIDs(const std::vector<CleanupCategoryGroup>& groups) {
  std::unordered_set<std::string> ids;
  for (const CleanupCategoryGroup& group : groups) {
    for (const CleanableItem& item : group.items) {
      if (item.isSelected) {
        ids.insert(item.id);
      }
    }
  }
  return ids;
}

}  // namespace

// Reads both `groups_` and `previewIndex_`, so the two must already describe the same items when
// this is called.
void CleanupService::refreshByteSummaries() {
  const std::unordered_set<std::string> ids = selectedIDs(groups_);
  cachedTotalBytes_ = previewIndex_.totalBytes();
  cachedSelectedCount_ = static_cast<std::int64_t>(ids.size());
  cachedSelectedBytes_ = previewIndex_.nonNestedBytes(ids);
}

void CleanupService::applySelection(std::vector<CleanupCategoryGroup> groups) {
  std::unordered_set<std::string> ids = selectedIDs(groups);
  // Only the selected ids are compared: groups that differ in some other way but select the same
  // items are dropped here.
  if (ids == selectedIDs(groups_)) {
    return;
  }
  // The total is left alone, since selecting does not change which items exist.
  cachedSelectedCount_ = static_cast<std::int64_t>(ids.size());
  cachedSelectedBytes_ = previewIndex_.nonNestedBytes(ids);
  setGroups(std::move(groups));
}

void CleanupService::setSelected(const std::string& itemID, bool selected) {
  const auto found = previewIndex_.locations().find(itemID);
  if (found == previewIndex_.locations().end()) {
    return;
  }
  const auto [group, item] = found->second;
  if (group < 0 || static_cast<std::size_t>(group) >= groups_.size() || item < 0 ||
      static_cast<std::size_t>(item) >= groups_[group].items.size()) {
    return;
  }
  const CleanableItem& current = groups_[group].items[item];
  // An item of risk `skip` can be deselected but never selected through here.
  const bool value = selected && current.risk != CleanupRisk::skip;
  if (value == current.isSelected) {
    return;
  }
  // The change is made in a copy because `applySelection` compares against `groups_`; edited in
  // place, both sides would be equal and the summaries would stay old.
  std::vector<CleanupCategoryGroup> groups = groups_;
  groups[group].items[item].isSelected = value;
  applySelection(std::move(groups));
}

}  // namespace corvane
