// The rules of a cleanup selection: what each change selects, that risk skip is never selected,
// when every selectable item counts as selected, and bytes that count a folder and its contents
// once.
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <CleanupKit/Junk/CleanupSelection.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane {
namespace {

using ::testing::UnorderedElementsAreArray;

// Shared data for the selection tests: five items in two groups, four of them selectable. The
// inner item lies inside the folder item by path, which matters when bytes are added up, while the
// selection holds the two as separate ids.
class CleanupSelectionTests : public ::testing::Test {
 protected:
  // A low-risk folder with a low-risk item inside it, a caution item and a skip item among the
  // caches; a low-risk item among the logs.
  CleanupSelectionTests()
      : groups{group(CleanupCategory::userCache,
                     {item("folder", "caches/app", 1000, CleanupRisk::safe, true),
                      item("inner", "caches/app/inner", 300, CleanupRisk::safe, true),
                      item("caution", "caches/tool", 50, CleanupRisk::caution),
                      item("skipped", "caches/busy", 70, CleanupRisk::skip)}),
               group(CleanupCategory::userLogs,
                     {item("log", "logs/app", 5, CleanupRisk::safe, true)})} {}

  CleanableItem item(std::string id, const std::string& path, std::uint64_t bytes, CleanupRisk risk,
                     bool lowRisk = false) const {
    CleanableItem made;
    made.id = std::move(id);
    made.name = made.id;
    // Paths point below the temporary root, but no file is created for them. Nesting therefore
    // follows from the path text alone.
    made.path = root.path() + "/" + path;
    made.bytes = bytes;
    made.risk = risk;
    made.isLowRiskBulkEligible = lowRisk;
    return made;
  }

  static CleanupCategoryGroup group(CleanupCategory category, std::vector<CleanableItem> items) {
    for (CleanableItem& entry : items) {
      entry.category = category;
    }
    return CleanupCategoryGroup{category, std::move(items), false};
  }

  // The selection the groups carry with exactly `ids` flagged, skip items included.
  CleanupSelection flagged(const std::set<std::string>& ids) const {
    // Marking a copy leaves the fixture's groups as they were. The loop assigns the flag on each
    // item, so it also clears items whose id is not listed.
    std::vector<CleanupCategoryGroup> marked = groups;
    for (CleanupCategoryGroup& entry : marked) {
      for (CleanableItem& member : entry.items) {
        member.isSelected = ids.contains(member.id);
      }
    }
    return CleanupSelection::of(marked);
  }

  const CleanableItem& named(const std::string& id) const {
    for (const CleanupCategoryGroup& entry : groups) {
      for (const CleanableItem& member : entry.items) {
        if (member.id == id) {
          return member;
        }
      }
    }
    // The function returns a reference into groups and has nothing to refer to for an unknown id.
    // Throwing makes a mistyped id fail the test at once.
    throw std::out_of_range(id);
  }

  // The constructor calls item() while it builds groups, and item() reads root. Members are
  // initialized in declaration order, so root has to come first.
  testing::TemporaryDirectory root;
  std::vector<CleanupCategoryGroup> groups;
};

TEST_F(CleanupSelectionTests, ChangesFollowTheRules) {
  struct Case {
    std::string name;
    std::set<std::string> before;
    std::function<CleanupSelection(const CleanupSelection&)> change;
    std::set<std::string> after;
  };
  // Each case starts from a flagged set, applies one change and names the ids expected afterwards.
  // The last case shows that withLowRiskOnly adds to the present choice: caution is not low risk
  // yet stays, the three low-risk items join it, and the skip item goes.
  const std::vector<Case> cases = {
      {"a skip item is never selected",
       {},
       [&](const CleanupSelection& s) { return s.with(named("skipped"), true); },
       {}},
      {"one item selected",
       {"log"},
       [&](const CleanupSelection& s) { return s.with(named("caution"), true); },
       {"log", "caution"}},
      {"one item deselected",
       {"log", "caution"},
       [&](const CleanupSelection& s) { return s.with(named("caution"), false); },
       {"log"}},
      {"select all leaves out skip",
       {},
       [&](const CleanupSelection& s) { return s.withAll(groups, true, std::nullopt); },
       {"folder", "inner", "caution", "log"}},
      {"deselect one category keeps the others",
       {"folder", "inner", "caution", "log"},
       [&](const CleanupSelection& s) {
         // The starting ids span both categories. Taking away the three from the caches leaves the
         // log.
         return s.withAll(groups, false, CleanupCategory::userCache);
       },
       {"log"}},
      {"select one category keeps the others",
       {"caution"},
       [&](const CleanupSelection& s) {
         // The caution item belongs to the other category and stays selected, because selecting
         // one category adds to the choice instead of replacing it.
         return s.withAll(groups, true, CleanupCategory::userLogs);
       },
       {"caution", "log"}},
      {"low risk only keeps the user's other choices and drops skip",
       {"caution", "skipped"},
       [&](const CleanupSelection& s) { return s.withLowRiskOnly(groups); },
       {"folder", "inner", "caution", "log"}},
  };
  for (const Case& each : cases) {
    // All cases share the same assertions, so the trace is what tells a reader which case failed.
    SCOPED_TRACE(each.name);
    const CleanupSelection before = flagged(each.before);
    const CleanupSelection after = each.change(before);
    EXPECT_THAT(after.ids(), UnorderedElementsAreArray(each.after));
    // The count is signed while size() is not, so the cast avoids a comparison of mixed signs.
    EXPECT_EQ(after.count(), static_cast<std::int64_t>(each.after.size()));
    // A change answers a new value and leaves the old one as it was.
    EXPECT_EQ(before, flagged(each.before));
  }
}

TEST_F(CleanupSelectionTests, EverySelectableSelectedNeedsASelectableItem) {
  // The groups hold five items, and the skip item is not counted.
  EXPECT_EQ(CleanupSelection::selectableCount(groups), 4);
  EXPECT_FALSE(flagged({"folder", "inner", "caution"}).coversEverySelectable(groups));
  EXPECT_TRUE(flagged({"folder", "inner", "caution", "log"}).coversEverySelectable(groups));

  const std::vector<CleanupCategoryGroup> onlySkip = {
      group(CleanupCategory::userCache, {named("skipped")})};
  EXPECT_EQ(CleanupSelection::selectableCount(onlySkip), 0);
  // With nothing selectable, "all selected" would hold trivially for an empty selection. The
  // answer is false instead, both for a group of skip items and for no groups at all.
  EXPECT_FALSE(CleanupSelection().coversEverySelectable(onlySkip));
  EXPECT_FALSE(CleanupSelection().coversEverySelectable({}));
}

TEST_F(CleanupSelectionTests, BytesCountANestedItemOnce) {
  // The index is prepared once from the unflagged groups. A selection brings its ids to it and the
  // index supplies sizes and nesting, so one index serves all the selections below.
  const std::optional<CleanupPreviewIndex::Prepared> prepared =
      CleanupPreviewIndex::prepare(groups, {});
  ASSERT_TRUE(prepared.has_value());
  const CleanupPreviewIndex& index = prepared->index;
  EXPECT_EQ(CleanupSelection().bytes(index), 0u);
  // The 300 bytes of inner are part of the folder's 1000, so selecting both gives 1000 and not
  // 1300.
  EXPECT_EQ(flagged({"folder", "inner"}).bytes(index), 1000u);
  // The folder is not selected here, so nothing covers inner and it counts in full: 300 + 5 = 305.
  EXPECT_EQ(flagged({"inner", "log"}).bytes(index), 305u);

  const CleanupSelection lowRisk = CleanupSelection::lowRisk(groups);
  EXPECT_THAT(lowRisk.ids(), UnorderedElementsAreArray({"folder", "inner", "log"}));
  // The folder covers inner again, which leaves 1000 + 5 = 1005.
  EXPECT_EQ(lowRisk.bytes(index), 1005u);
  // An id the index does not know adds nothing.
  std::vector<CleanupCategoryGroup> stranger = {
      group(CleanupCategory::userLogs, {item("stranger", "logs/other", 40, CleanupRisk::safe)})};
  // The flag puts the id into the selection. Its 40 bytes are then missing from the sum because
  // the index has no such id, not because the item was unselected.
  stranger.front().items.front().isSelected = true;
  EXPECT_EQ(CleanupSelection::of(stranger).bytes(index), 0u);
}

TEST_F(CleanupSelectionTests, FlaggingWritesTheSelectionIntoTheGroups) {
  std::vector<CleanupCategoryGroup> marked = groups;
  // This item starts flagged but is not in the selection, so the test also shows that flagging
  // clears old flags as well as setting new ones.
  marked.front().items.front().isSelected = true;
  const CleanupSelection selection = flagged({"caution", "log"});
  const std::vector<CleanupCategoryGroup> written = selection.flagging(marked);
  // Reading the written groups back gives an equal selection, so the flags lose and add nothing on
  // the way.
  EXPECT_EQ(CleanupSelection::of(written), selection);
  ASSERT_EQ(written.size(), groups.size());
  EXPECT_FALSE(written.front().items.front().isSelected);
  EXPECT_EQ(written.front().items.size(), groups.front().items.size());
}

}  // namespace
}  // namespace corvane
