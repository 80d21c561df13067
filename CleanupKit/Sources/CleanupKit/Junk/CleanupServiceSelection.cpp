// The selection inside the published groups and the byte summaries derived from it. Byte sums
// walk the preview index's records, so a folder and something inside it count once.
#include <algorithm>
#include <unordered_set>
#include <utility>

#include <CleanupKit/Junk/CleanupService.hpp>

namespace corvane {
namespace {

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

// The groups with every item's flag set by `flag`, which answers nothing to keep an item's flag.
template <typename Flag>
std::vector<CleanupCategoryGroup> withFlags(std::vector<CleanupCategoryGroup> groups,
                                            const Flag& flag) {
  for (CleanupCategoryGroup& group : groups) {
    for (CleanableItem& item : group.items) {
      if (const std::optional<bool> value = flag(group, item)) {
        item.isSelected = *value;
      }
    }
  }
  return groups;
}

template <typename Predicate>
std::int64_t countItems(const std::vector<CleanupCategoryGroup>& groups,
                        const Predicate& predicate) {
  std::int64_t count = 0;
  for (const CleanupCategoryGroup& group : groups) {
    count += std::count_if(group.items.begin(), group.items.end(), predicate);
  }
  return count;
}

bool isSelectable(const CleanableItem& item) {
  return item.risk != CleanupRisk::skip;
}

}  // namespace

void CleanupService::refreshByteSummaries() {
  const std::unordered_set<std::string> ids = selectedIDs(groups_);
  cachedTotalBytes_ = previewIndex_.totalBytes();
  cachedSelectedCount_ = static_cast<std::int64_t>(ids.size());
  cachedSelectedBytes_ = previewIndex_.nonNestedBytes(ids);
}

void CleanupService::applySelection(std::vector<CleanupCategoryGroup> groups) {
  std::unordered_set<std::string> ids = selectedIDs(groups);
  if (ids == selectedIDs(groups_)) {
    return;
  }
  cachedSelectedCount_ = static_cast<std::int64_t>(ids.size());
  cachedSelectedBytes_ = previewIndex_.nonNestedBytes(ids);
  setGroups(std::move(groups));
}

std::int64_t CleanupService::selectableCount() const {
  return countItems(groups_, isSelectable);
}

bool CleanupService::allSelectableSelected() const {
  return selectableCount() > 0 && countItems(groups_, [](const CleanableItem& item) {
                                    return isSelectable(item) && !item.isSelected;
                                  }) == 0;
}

std::vector<CleanableItem> CleanupService::allItems() const {
  std::vector<CleanableItem> items;
  for (const CleanupCategoryGroup& group : groups_) {
    items.insert(items.end(), group.items.begin(), group.items.end());
  }
  return items;
}

std::int64_t CleanupService::lowRiskCount() const {
  return countItems(groups_, [](const CleanableItem& item) { return item.isLowRiskBulkEligible; });
}

std::uint64_t CleanupService::lowRiskBytes() const {
  std::unordered_set<std::string> ids;
  for (const CleanupCategoryGroup& group : groups_) {
    for (const CleanableItem& item : group.items) {
      if (item.isLowRiskBulkEligible) {
        ids.insert(item.id);
      }
    }
  }
  return previewIndex_.nonNestedBytes(ids);
}

bool CleanupService::canEditSelection() const {
  return hasFreshPreview() && !phase_.isBusy() && !isDestructiveBusy() && !isAIEnriching_;
}

std::optional<CleanupPreviewIndex::Location> CleanupService::locate(
    const std::string& itemID) const {
  const auto found = previewIndex_.locations().find(itemID);
  if (found == previewIndex_.locations().end()) {
    return std::nullopt;
  }
  const auto [group, item] = found->second;
  if (group < 0 || static_cast<std::size_t>(group) >= groups_.size() || item < 0 ||
      static_cast<std::size_t>(item) >= groups_[group].items.size()) {
    return std::nullopt;
  }
  return found->second;
}

bool CleanupService::isItemSelected(const std::string& itemID) const {
  const std::optional<CleanupPreviewIndex::Location> location = locate(itemID);
  return location && groups_[location->group].items[location->item].isSelected;
}

void CleanupService::setAllSelected(bool selected, std::optional<CleanupCategory> category) {
  if (!canEditSelection()) {
    return;
  }
  applySelection(withFlags(
      groups_,
      [&](const CleanupCategoryGroup& group, const CleanableItem& item) -> std::optional<bool> {
        if (category && group.category != *category) {
          return std::nullopt;
        }
        return selected && isSelectable(item);
      }));
}

void CleanupService::selectLowRiskOnly() {
  applySelection(withFlags(
      groups_, [](const CleanupCategoryGroup&, const CleanableItem& item) -> std::optional<bool> {
        if (!isSelectable(item)) {
          return false;
        }
        if (item.isLowRiskBulkEligible) {
          return true;
        }
        return std::nullopt;
      }));
}

void CleanupService::clearAllSelection() {
  applySelection(withFlags(groups_, [](const CleanupCategoryGroup&, const CleanableItem&) {
    return std::optional<bool>(false);
  }));
}

void CleanupService::setSelected(const std::string& itemID, bool selected) {
  const std::optional<CleanupPreviewIndex::Location> location = locate(itemID);
  if (!location) {
    return;
  }
  const auto [group, item] = *location;
  const CleanableItem& current = groups_[group].items[item];
  const bool value = selected && current.risk != CleanupRisk::skip;
  if (value == current.isSelected) {
    return;
  }
  std::vector<CleanupCategoryGroup> groups = groups_;
  groups[group].items[item].isSelected = value;
  applySelection(std::move(groups));
}

}  // namespace corvane
