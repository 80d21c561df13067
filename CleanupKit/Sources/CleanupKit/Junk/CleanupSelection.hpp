// Which items of a junk cleanup preview are selected, the rules every change of it follows, and
// the counts and byte sums derived from it. No rule ever selects an item of risk skip.
//
// Items are named by id; the preview's groups say what an id stands for (its category, risk and
// low-risk eligibility), so the rules that reach many items take them. A value: the service keeps
// one for its published preview and replaces it whole, writing it into the groups' flags.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include <CleanupKit/Junk/CleanupPreviewIndex.hpp>
#include <CleanupKit/Model/CleanableItem.hpp>
#include <CleanupKit/Model/CleanupCategory.hpp>
#include <CleanupKit/Model/CleanupCategoryGroup.hpp>

namespace corvane {

class CleanupSelection {
 public:
  // Nothing selected.
  CleanupSelection() = default;

  // The items whose flags are set in `groups`.
  [[nodiscard]] static CleanupSelection of(const std::vector<CleanupCategoryGroup>& groups);
  // What the select-low-risk-only action picks: every low-risk bulk-eligible item of `groups`.
  [[nodiscard]] static CleanupSelection lowRisk(const std::vector<CleanupCategoryGroup>& groups);

  // Whether any rule may select `item`: its risk is not skip.
  [[nodiscard]] static bool isSelectable(const CleanableItem& item);
  // The items of `groups` that may be selected.
  [[nodiscard]] static std::int64_t selectableCount(
      const std::vector<CleanupCategoryGroup>& groups);

  [[nodiscard]] bool contains(const std::string& itemID) const { return ids_.contains(itemID); }
  [[nodiscard]] std::int64_t count() const { return static_cast<std::int64_t>(ids_.size()); }
  [[nodiscard]] const std::unordered_set<std::string>& ids() const { return ids_; }
  // The selected items' bytes as `index` records them: an item inside another selected item adds
  // nothing, an id the index does not know adds nothing.
  [[nodiscard]] std::uint64_t bytes(const CleanupPreviewIndex& index) const {
    return index.nonNestedBytes(ids_);
  }
  // `groups` has a selectable item and every selectable item of it is selected.
  [[nodiscard]] bool coversEverySelectable(const std::vector<CleanupCategoryGroup>& groups) const;

  // The selection with `item` selected or not; a skip item is only ever deselected.
  [[nodiscard]] CleanupSelection with(const CleanableItem& item, bool selected) const;
  // The selection with every item of `groups`, or only those of `category`, selected or not;
  // the items of other categories keep their state.
  [[nodiscard]] CleanupSelection withAll(const std::vector<CleanupCategoryGroup>& groups,
                                         bool selected,
                                         std::optional<CleanupCategory> category) const;
  // The selection with every low-risk item of `groups` selected and every skip item deselected;
  // the others keep their state.
  [[nodiscard]] CleanupSelection withLowRiskOnly(
      const std::vector<CleanupCategoryGroup>& groups) const;

  // `groups` with each item's flag saying whether the selection holds it.
  [[nodiscard]] std::vector<CleanupCategoryGroup> flagging(
      std::vector<CleanupCategoryGroup> groups) const;

  friend bool operator==(const CleanupSelection&, const CleanupSelection&) = default;

 private:
  void put(const CleanableItem& item, bool selected);

  std::unordered_set<std::string> ids_;
};

}  // namespace corvane
