// One category of a cleanup preview with its items. Items stay mutable so selections can change
// in place; the sums are derived on every read.
#pragma once

#include <cstdint>
#include <vector>

#include <CleanupKit/Model/CleanableItem.hpp>
#include <CleanupKit/Model/CleanupCategory.hpp>

namespace corvane {

struct CleanupCategoryGroup {
  CleanupCategory category = CleanupCategory::userCache;
  std::vector<CleanableItem> items;
  // The category's scan stopped early or skipped part of its locations.
  bool isPartial = false;

  [[nodiscard]] CleanupCategory id() const { return category; }
  // Sums of `bytes` in item order, over all items and over the selected ones.
  [[nodiscard]] std::uint64_t totalBytes() const;
  [[nodiscard]] std::uint64_t selectedBytes() const;
  [[nodiscard]] int selectedCount() const;

  friend bool operator==(const CleanupCategoryGroup&, const CleanupCategoryGroup&) = default;
};

}  // namespace corvane
