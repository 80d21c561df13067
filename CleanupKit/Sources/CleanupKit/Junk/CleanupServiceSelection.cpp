// The service's side of the selection: the rules of CleanupSelection applied to the published
// groups under the service's guards, and the byte summaries kept for the page. The selection is
// taken from the groups whenever a preview is published and written back into their flags on
// every change, so the two agree.
#include <utility>

#include <CleanupKit/Junk/CleanupService.hpp>

namespace corvane {

void CleanupService::refreshByteSummaries() {
  selection_ = CleanupSelection::of(groups_);
  cachedTotalBytes_ = previewIndex_.totalBytes();
  cachedSelectedBytes_ = selection_.bytes(previewIndex_);
}

void CleanupService::applySelection(CleanupSelection selection) {
  if (selection == selection_) {
    return;
  }
  selection_ = std::move(selection);
  cachedSelectedBytes_ = selection_.bytes(previewIndex_);
  setGroups(selection_.flagging(groups_));
}

std::int64_t CleanupService::selectableCount() const {
  return CleanupSelection::selectableCount(groups_);
}

bool CleanupService::allSelectableSelected() const {
  return selection_.coversEverySelectable(groups_);
}

std::vector<CleanableItem> CleanupService::allItems() const {
  std::vector<CleanableItem> items;
  for (const CleanupCategoryGroup& group : groups_) {
    items.insert(items.end(), group.items.begin(), group.items.end());
  }
  return items;
}

std::int64_t CleanupService::lowRiskCount() const {
  return CleanupSelection::lowRisk(groups_).count();
}

std::uint64_t CleanupService::lowRiskBytes() const {
  return CleanupSelection::lowRisk(groups_).bytes(previewIndex_);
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
  return locate(itemID).has_value() && selection_.contains(itemID);
}

void CleanupService::setAllSelected(bool selected, std::optional<CleanupCategory> category) {
  if (!canEditSelection()) {
    return;
  }
  applySelection(selection_.withAll(groups_, selected, category));
}

void CleanupService::selectLowRiskOnly() {
  applySelection(selection_.withLowRiskOnly(groups_));
}

void CleanupService::clearAllSelection() {
  applySelection(CleanupSelection());
}

void CleanupService::setSelected(const std::string& itemID, bool selected) {
  const std::optional<CleanupPreviewIndex::Location> location = locate(itemID);
  if (!location) {
    return;
  }
  const auto [group, item] = *location;
  applySelection(selection_.with(groups_[group].items[item], selected));
}

}  // namespace corvane
