/*
 * Holds a selection as a bare set of item ids and derives new selections from it. The two builders
 * collect ids by a condition on the items; the with functions copy the selection, change the copy
 * through put and return it, leaving the original as it was. Because put looks at the item's risk,
 * those functions need not check it before asking for a selection. Flagging carries the set back
 * into the items' flags.
 */
#include <algorithm>
#include <utility>

#include <CleanupKit/Junk/CleanupSelection.hpp>

namespace corvane {
namespace {

// Items that share an id yield one entry, so the size of the result counts distinct ids, not
// items.
template <typename Predicate>
std::unordered_set<std::string> idsWhere(const std::vector<CleanupCategoryGroup>& groups,
                                         const Predicate& predicate) {
  std::unordered_set<std::string> ids;
  for (const CleanupCategoryGroup& group : groups) {
    for (const CleanableItem& item : group.items) {
      if (predicate(item)) {
        ids.insert(item.id);
      }
    }
  }
  return ids;
}

}  // namespace

CleanupSelection CleanupSelection::of(const std::vector<CleanupCategoryGroup>& groups) {
  CleanupSelection selection;
  selection.ids_ = idsWhere(groups, [](const CleanableItem& item) { return item.isSelected; });
  return selection;
}

CleanupSelection CleanupSelection::lowRisk(const std::vector<CleanupCategoryGroup>& groups) {
  CleanupSelection selection;
  selection.ids_ =
      idsWhere(groups, [](const CleanableItem& item) { return item.isLowRiskBulkEligible; });
  return selection;
}

bool CleanupSelection::isSelectable(const CleanableItem& item) {
  return item.risk != CleanupRisk::skip;
}

std::int64_t CleanupSelection::selectableCount(const std::vector<CleanupCategoryGroup>& groups) {
  std::int64_t count = 0;
  for (const CleanupCategoryGroup& group : groups) {
    count += std::ranges::count_if(group.items, isSelectable);
  }
  return count;
}

bool CleanupSelection::coversEverySelectable(
    const std::vector<CleanupCategoryGroup>& groups) const {
  // all_of is true for an empty range, so the count is asked first: without it, no groups, or
  // groups with skip items alone, would pass as fully selected.
  return selectableCount(groups) > 0 && std::ranges::all_of(groups, [this](const auto& group) {
           return std::ranges::all_of(group.items, [this](const CleanableItem& item) {
             return !isSelectable(item) || contains(item.id);
           });
         });
}

CleanupSelection CleanupSelection::with(const CleanableItem& item, bool selected) const {
  CleanupSelection next = *this;
  next.put(item, selected);
  return next;
}

CleanupSelection CleanupSelection::withAll(const std::vector<CleanupCategoryGroup>& groups,
                                           bool selected,
                                           std::optional<CleanupCategory> category) const {
  CleanupSelection next = *this;
  for (const CleanupCategoryGroup& group : groups) {
    // Without a category no group is passed over.
    if (category && group.category != *category) {
      continue;
    }
    for (const CleanableItem& item : group.items) {
      next.put(item, selected);
    }
  }
  return next;
}

CleanupSelection CleanupSelection::withLowRiskOnly(
    const std::vector<CleanupCategoryGroup>& groups) const {
  CleanupSelection next = *this;
  for (const CleanupCategoryGroup& group : groups) {
    for (const CleanableItem& item : group.items) {
      // Skip items are let through on purpose: put answers true for them by removing the id. Items
      // that are neither skip nor low-risk never reach put and so keep their state.
      if (!isSelectable(item) || item.isLowRiskBulkEligible) {
        next.put(item, true);
      }
    }
  }
  return next;
}

// Asking to select a skip item takes the else branch, which also clears an id that was already in
// the set. Erasing an absent id does nothing.
void CleanupSelection::put(const CleanableItem& item, bool selected) {
  if (selected && isSelectable(item)) {
    ids_.insert(item.id);
  } else {
    ids_.erase(item.id);
  }
}

std::vector<CleanupCategoryGroup> CleanupSelection::flagging(
    std::vector<CleanupCategoryGroup> groups) const {
  for (CleanupCategoryGroup& group : groups) {
    for (CleanableItem& item : group.items) {
      // Assigned in both directions, so a flag left over from an earlier selection is cleared too.
      item.isSelected = contains(item.id);
    }
  }
  return groups;
}

}  // namespace corvane
