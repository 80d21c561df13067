/*
 * Derives a group's sums and selection count by walking its items on each call, so they follow
 * selection changes at once; an empty group gives zero.
 */
#include <CleanupKit/Model/CleanupCategoryGroup.hpp>

namespace corvane {

std::uint64_t CleanupCategoryGroup::totalBytes() const {
  std::uint64_t total = 0;
  for (const CleanableItem& item : items) {
    total += item.bytes;
  }
  return total;
}

// A minimum when a selected item's size is a lower bound.
std::uint64_t CleanupCategoryGroup::selectedBytes() const {
  std::uint64_t total = 0;
  for (const CleanableItem& item : items) {
    if (item.isSelected) {
      total += item.bytes;
    }
  }
  return total;
}

int CleanupCategoryGroup::selectedCount() const {
  int count = 0;
  for (const CleanableItem& item : items) {
    count += item.isSelected ? 1 : 0;
  }
  return count;
}

}  // namespace corvane
