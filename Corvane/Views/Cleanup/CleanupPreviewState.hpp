// The view state of the cleanup preview list (open categories, items whose paths are listed, how
// many items each category shows) and the rows it turns the service's groups into. The list
// never reorders groups or items; it only decides which of them are listed.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <CleanupKit/Model/CleanupCategoryGroup.hpp>

namespace corvane {

class CleanupPreviewState {
 public:
  // Items listed at first and added per click of a category's more row.
  static constexpr int displayStep = 40;

  struct Row {
    enum class Kind { header, caution, item, more };
    Kind kind = Kind::header;
    CleanupCategory category = CleanupCategory::userCache;
    // The group's index for headers and caution rows, the item's position in its group for items.
    std::size_t groupIndex = 0;
    std::size_t itemIndex = 0;
    // Items: the last item of the whole group; another listed item follows.
    bool last = false;
    bool separator = false;
    // More rows: items not listed, and the limit in force.
    int remaining = 0;
    int limit = 0;

    // "header:<category>", "caution:<category>", "item:<category>:<item id>", "more:<category>".
    [[nodiscard]] std::string id(const std::vector<CleanupCategoryGroup>& groups) const;
  };

  // Trash, installer packages and large files carry a caution note and a warning tint.
  [[nodiscard]] static bool isCautionCategory(CleanupCategory category);

  [[nodiscard]] std::vector<Row> rows(const std::vector<CleanupCategoryGroup>& groups) const;

  [[nodiscard]] bool isExpanded(CleanupCategory category) const {
    return expanded_.contains(category);
  }
  void toggle(CleanupCategory category);
  void expand(CleanupCategory category) { expanded_.insert(category); }
  // Opens every category with a selected item; closes none.
  void expandCategoriesWithSelection(const std::vector<CleanupCategoryGroup>& groups);

  [[nodiscard]] bool isItemExpanded(const std::string& itemID) const {
    return expandedItemPaths_.contains(itemID);
  }
  void toggleItemPaths(const std::string& itemID);

  [[nodiscard]] int displayLimit(CleanupCategory category) const;
  // Raises the category's limit by one step, never past its item count (0 when it is gone).
  void showMore(CleanupCategory category, int limit,
                const std::vector<CleanupCategoryGroup>& groups);
  // Every category starts again with its first step of items (after a scan completes).
  void resetDisplayLimits() { itemDisplayLimits_.clear(); }

  // A category the navigator asked for: it stays pending until a group of it exists, then opens
  // and is answered once as the category to scroll to.
  void requestFocus(CleanupCategory category) { pendingFocus_ = category; }
  [[nodiscard]] std::optional<CleanupCategory> pendingFocus() const { return pendingFocus_; }
  [[nodiscard]] std::optional<CleanupCategory> takeFocus(
      const std::vector<CleanupCategoryGroup>& groups);

 private:
  std::set<CleanupCategory> expanded_;
  std::set<std::string> expandedItemPaths_;
  std::map<CleanupCategory, int> itemDisplayLimits_;
  std::optional<CleanupCategory> pendingFocus_;
};

}  // namespace corvane
