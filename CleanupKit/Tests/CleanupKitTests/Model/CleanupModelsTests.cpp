/*
 * Checks the plain value types of the cleanup model: enum cases that convert to raw names and
 * back, group totals, phase comparison and the list of changed paths. Some raw names and list
 * positions are pinned, so renaming or moving those cases fails here.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include <CleanupKit/Model/Models.hpp>

namespace corvane {
namespace {

CleanableItem item(std::uint64_t bytes, bool selected) {
  CleanableItem made;
  made.bytes = bytes;
  made.isSelected = selected;
  return made;
}

TEST(CleanupModelsTests, RawValuesAreExactCaseNames) {
  EXPECT_EQ(fromRaw<CleanupCategory>("largeAppData"), CleanupCategory::largeAppData);
  EXPECT_FALSE(fromRaw<CleanupCategory>("LargeAppData").has_value());
  EXPECT_EQ(fromRaw<CleanupFailureKind>("permissionDenied"), CleanupFailureKind::permissionDenied);
  EXPECT_FALSE(fromRaw<CleanupFailureKind>("PermissionDenied").has_value());
  EXPECT_FALSE(fromRaw<CleanupRisk>("").has_value());
  // Covers categories added later too: each needs a raw name that converts back to it, and none
  // may be selected by default.
  for (const CleanupCategory category : allCases<CleanupCategory>()) {
    EXPECT_EQ(fromRaw<CleanupCategory>(rawValue(category)), category);
    EXPECT_FALSE(defaultSelected(category));
  }
  // The position in allCases is the category's bit in the low-risk mask.
  EXPECT_EQ(categoryIndex(allCases<CleanupCategory>()[11]), 11u);
  EXPECT_EQ(allCases<CleanupCategory>()[11], CleanupCategory::largeAppData);
  EXPECT_EQ(allCases<CleanupFailureKind>().back(), CleanupFailureKind::unknown);
}

TEST(CleanupModelsTests, GroupSumsCountOnlySelectedItems) {
  CleanupCategoryGroup group{CleanupCategory::userCache, {item(5, false), item(7, true)}, false};
  EXPECT_EQ(group.totalBytes(), 12u);
  EXPECT_EQ(group.selectedBytes(), 7u);
  EXPECT_EQ(group.selectedCount(), 1);
  // Only the flag changes, with no call to refresh the group, so the sums must follow the items as
  // they are at each call: 7 becomes 0.
  group.items[1].isSelected = false;
  EXPECT_EQ(group.selectedBytes(), 0u);
  EXPECT_EQ(group.selectedCount(), 0);
  EXPECT_EQ(group.id(), CleanupCategory::userCache);
}

TEST(CleanupModelsTests, PhaseBusinessAndEquality) {
  EXPECT_TRUE(CleanupPhase(CleanupPhase::Scanning{0.5, "preparing"}).isBusy());
  EXPECT_TRUE(CleanupPhase(CleanupPhase::Cleaning{0.1}).isBusy());
  EXPECT_FALSE(CleanupPhase(CleanupPhase::Done{1, 1, {}}).isBusy());
  EXPECT_FALSE(CleanupPhase(CleanupPhase::Failed{"x"}).isBusy());
  EXPECT_FALSE(CleanupPhase().isBusy());

  EXPECT_EQ(CleanupPhase(CleanupPhase::Scanning{0.5, "a"}),
            CleanupPhase(CleanupPhase::Scanning{0.5, "a"}));
  EXPECT_NE(CleanupPhase(CleanupPhase::Scanning{0.5, "a"}),
            CleanupPhase(CleanupPhase::Scanning{0.5, "b"}));
  EXPECT_NE(CleanupPhase(CleanupPhase::Idle{}), CleanupPhase(CleanupPhase::Preview{}));
  // Phases compare by their payload, and NaN is unequal to itself, so a phase holding NaN differs
  // even from the same object. A shortcut that compares addresses would break this.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const CleanupPhase cleaningNaN = CleanupPhase::Cleaning{nan};
  EXPECT_NE(cleaningNaN, cleaningNaN);
  // The second value, 2, is the count. Asking for an alternative the phase does not hold gives a
  // null pointer instead, as the next check shows.
  EXPECT_EQ(CleanupPhase(CleanupPhase::Done{3, 2, {"e"}}).as<CleanupPhase::Done>()->count, 2);
  EXPECT_EQ(CleanupPhase().as<CleanupPhase::Done>(), nullptr);
}

TEST(CleanupModelsTests, ChangedPathsListOnlyChangedFailuresInOrder) {
  CleanupResult result{.freedBytes = 0, .movedToTrashBytes = 10, .cleanedCount = 1};
  EXPECT_TRUE(result.changedPaths().empty());
  result.failures = {{"/a", "a", CleanupFailureKind::changed, ""},
                     {"/b", "b", CleanupFailureKind::missing, ""},
                     {"/c", "c", CleanupFailureKind::changed, "target_identity_changed"}};
  // The missing entry /b is left out, and the extra text on /c makes no difference.
  EXPECT_EQ(result.changedPaths(), (std::vector<std::string>{"/a", "/c"}));
  EXPECT_FALSE(result.requiresForceQuit);
}

}  // namespace
}  // namespace corvane
