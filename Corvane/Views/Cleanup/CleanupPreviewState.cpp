// Rows and view state of the cleanup preview list.
#include "Views/Cleanup/CleanupPreviewState.hpp"

#include <algorithm>

#include <PlatformKit/RawRepresentable.hpp>

namespace corvane {

namespace {

// Returns a pointer into the caller's vector, valid only until that vector changes, or null when
// no group has the category.
const CleanupCategoryGroup* findGroup(const std::vector<CleanupCategoryGroup>& groups,
                                      CleanupCategory category) {
  const auto found = std::ranges::find(groups, category, &CleanupCategoryGroup::category);
  return found == groups.end() ? nullptr : &*found;
}

}  // namespace

// Item rows store positions, not ids, so `groups` must be the list that rows() was built from. A
// shorter list makes at() throw, and a reordered one yields another item's id.
std::string CleanupPreviewState::Row::id(const std::vector<CleanupCategoryGroup>& groups) const {
  const std::string name(rawValue(category));
  switch (kind) {
    case Kind::header:
      return "header:" + name;
    case Kind::caution:
      return "caution:" + name;
    case Kind::item:
      return "item:" + name + ":" + groups.at(groupIndex).items.at(itemIndex).id;
    case Kind::more:
      return "more:" + name;
  }
  return name;
}

bool CleanupPreviewState::isCautionCategory(CleanupCategory category) {
  return category == CleanupCategory::trash || category == CleanupCategory::installerPackages ||
         category == CleanupCategory::largeAppData;
}

std::vector<CleanupPreviewState::Row> CleanupPreviewState::rows(
    const std::vector<CleanupCategoryGroup>& groups) const {
  std::vector<Row> rows;
  for (std::size_t groupIndex = 0; groupIndex < groups.size(); ++groupIndex) {
    const CleanupCategoryGroup& group = groups[groupIndex];
    rows.push_back(
        Row{.kind = Row::Kind::header, .category = group.category, .groupIndex = groupIndex});
    // A closed category contributes its header and nothing else.
    if (!isExpanded(group.category)) {
      continue;
    }
    const int limit = displayLimit(group.category);
    const std::size_t count = group.items.size();
    // The limit is raised to at least 0 before the cast, since a negative int would become a huge
    // unsigned number and list everything. With 100 items and a limit of 40, 40 are listed and the
    // more row reports 60 remaining.
    const std::size_t listed = std::min(count, static_cast<std::size_t>(std::max(limit, 0)));
    if (isCautionCategory(group.category)) {
      rows.push_back(
          Row{.kind = Row::Kind::caution, .category = group.category, .groupIndex = groupIndex});
    }
    for (std::size_t index = 0; index < listed; ++index) {
      // `last` is measured against the whole group and `separator` against the listed part. With
      // 40 of 100 items listed, index 39 gets neither, because the more row follows it.
      rows.push_back(Row{.kind = Row::Kind::item,
                         .category = group.category,
                         .groupIndex = groupIndex,
                         .itemIndex = index,
                         .last = index + 1 == count,
                         .separator = index + 1 < listed});
    }
    if (listed < count) {
      rows.push_back(Row{.kind = Row::Kind::more,
                         .category = group.category,
                         .groupIndex = groupIndex,
                         .remaining = static_cast<int>(count - listed),
                         .limit = limit});
    }
  }
  return rows;
}

void CleanupPreviewState::toggle(CleanupCategory category) {
  // erase returns the number of entries removed, so 0 means the category was closed and has to be
  // opened.
  if (!expanded_.erase(category)) {
    expanded_.insert(category);
  }
}

void CleanupPreviewState::expandCategoriesWithSelection(
    const std::vector<CleanupCategoryGroup>& groups) {
  for (const CleanupCategoryGroup& group : groups) {
    if (std::ranges::any_of(group.items, &CleanableItem::isSelected)) {
      expanded_.insert(group.category);
    }
  }
}

void CleanupPreviewState::toggleItemPaths(const std::string& itemID) {
  if (!expandedItemPaths_.erase(itemID)) {
    expandedItemPaths_.insert(itemID);
  }
}

// A category without an entry has the first step as its limit, which is why clearing the map is
// enough to reset them all.
int CleanupPreviewState::displayLimit(CleanupCategory category) const {
  const auto found = itemDisplayLimits_.find(category);
  return found == itemDisplayLimits_.end() ? displayStep : found->second;
}

// The new limit is computed from the `limit` passed in, not from the stored one, so repeating a
// call with the same value does not advance twice. For 100 items the limits run 40, 80, 100.
void CleanupPreviewState::showMore(CleanupCategory category, int limit,
                                   const std::vector<CleanupCategoryGroup>& groups) {
  const CleanupCategoryGroup* group = findGroup(groups, category);
  const int count = group == nullptr ? 0 : static_cast<int>(group->items.size());
  itemDisplayLimits_[category] = std::min(count, limit + displayStep);
}

std::optional<CleanupCategory> CleanupPreviewState::takeFocus(
    const std::vector<CleanupCategoryGroup>& groups) {
  // A request whose group has not arrived yet is left in place, so a later call with newer groups
  // can still answer it.
  if (!pendingFocus_ || findGroup(groups, *pendingFocus_) == nullptr) {
    return std::nullopt;
  }
  // The category is copied out before the reset. After that a second call returns nothing, and the
  // list scrolls once per request.
  const CleanupCategory category = *pendingFocus_;
  expanded_.insert(category);
  pendingFocus_.reset();
  return category;
}

}  // namespace corvane
