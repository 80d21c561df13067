/*
 * Exercises the index built from cleanup groups: which items survive a path tie, which come back
 * selected, how records are ordered and bytes summed, and how changed or replaced paths are
 * noticed. The helpers build items and groups in memory, while the temporary folder supplies real
 * files, links and folders for prepare to look at. Groups go through prepare, mostly by way of
 * prepared(), and the tests then read the surviving groups together with the index that describes
 * them. Identities read from one prepared index can be passed into the next call, which is how a
 * selection outlives a new scan.
 */
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <CleanupKit/Junk/CleanupPreviewIndex.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane {
namespace {

using ::testing::ElementsAre;
using Identities = CleanupPreviewIndex::SelectionIdentities;

CleanableItem item(std::string id, std::string path, std::uint64_t bytes = 100,
                   CleanupCategory category = CleanupCategory::userCache,
                   CleanupRisk risk = CleanupRisk::safe) {
  CleanableItem made;
  made.id = std::move(id);
  made.name = made.id;
  made.path = std::move(path);
  made.bytes = bytes;
  made.category = category;
  made.risk = risk;
  return made;
}

CleanupCategoryGroup group(CleanupCategory category, std::vector<CleanableItem> items,
                           bool partial = false) {
  // Overwrites the category each item arrived with, so that a group and its members agree whatever
  // default item() filled in.
  for (CleanableItem& entry : items) {
    entry.category = category;
  }
  return CleanupCategoryGroup{category, std::move(items), partial};
}

CleanupPreviewIndex::Prepared prepared(const std::vector<CleanupCategoryGroup>& groups,
                                       const Identities& preserving = {}) {
  std::optional<CleanupPreviewIndex::Prepared> result =
      CleanupPreviewIndex::prepare(groups, preserving);
  // A fatal ASSERT needs a function that returns void, so a missing result is recorded as a
  // failure here and an empty Prepared is returned instead of dereferencing an empty optional.
  EXPECT_TRUE(result.has_value());
  return result ? std::move(*result) : CleanupPreviewIndex::Prepared{};
}

std::vector<std::string> itemIDs(const std::vector<CleanupCategoryGroup>& groups) {
  std::vector<std::string> ids;
  for (const CleanupCategoryGroup& entry : groups) {
    for (const CleanableItem& member : entry.items) {
      ids.push_back(member.id);
    }
  }
  return ids;
}

class CleanupPreviewIndexTests : public ::testing::Test {
 protected:
  testing::TemporaryDirectory root;
};

TEST_F(CleanupPreviewIndexTests, AnOrphanWinsAPathTieWhateverTheGroupOrder) {
  const std::string shared = root.makeFolder("Library/Containers/gone");
  const std::string other = root.makeFolder("Library/Caches/kept");
  // The trailing slash makes this spelling differ from the orphan's, so the two tie only if paths
  // are normalized before they are compared. The second cache item keeps the group from being
  // emptied, so both groups are still there to compare by position.
  const CleanupCategoryGroup caches =
      group(CleanupCategory::userCache, {item("cache", shared + "/"), item("cache-other", other)});
  const CleanupCategoryGroup orphans = group(CleanupCategory::orphans, {item("orphan", shared)});

  // With caches first the orphan has to displace an item seen earlier; with orphans first it is
  // simply the earlier one. Running both orders shows that category, not position, settles the
  // tie.
  for (const auto& input : {std::vector{caches, orphans}, std::vector{orphans, caches}}) {
    const CleanupPreviewIndex::Prepared result = prepared(input);
    EXPECT_THAT(itemIDs(result.groups), ::testing::UnorderedElementsAre("orphan", "cache-other"));
    // Groups keep their input positions.
    EXPECT_EQ(result.groups.front().category, input.front().category);
  }
}

TEST_F(CleanupPreviewIndexTests, OnlyItemPathsTieAndEarlierItemsWin) {
  const std::string a = root.makeFolder("a");
  const std::string b = root.makeFolder("b");
  CleanableItem withExtra = item("first", a);
  // The first item claims b only as an extra path, so the item whose own path is b must not count
  // as its duplicate.
  withExtra.extraPaths = {b};
  const CleanupPreviewIndex::Prepared result = prepared(
      {group(CleanupCategory::userCache, {withExtra, item("dup", a + "/./"), item("second", b)}),
       group(CleanupCategory::userLogs, {item("later", a)})});

  // The item whose path is another item's extra path stays; the same path later is dropped, and
  // the logs group, left empty and complete, disappears.
  EXPECT_THAT(itemIDs(result.groups), ElementsAre("first", "second"));
  ASSERT_EQ(result.groups.size(), 1u);
  // The item's own path comes first in its list, followed by its extra paths.
  EXPECT_THAT(result.index.paths().at("first"), ElementsAre(a, b));
}

TEST_F(CleanupPreviewIndexTests, APartialGroupStaysEmptyAndLocationsFollowTheRemoval) {
  const std::string a = root.makeFolder("a");
  const std::string b = root.makeFolder("b");
  const CleanupPreviewIndex::Prepared result = prepared(
      {group(CleanupCategory::userCache, {item("a", a)}),
       group(CleanupCategory::userLogs, {item("dropped", a)}),
       group(CleanupCategory::trash, {}, true), group(CleanupCategory::temp, {item("b", b)})});

  // Four groups go in and three come out. The logs group loses its one item to the path tie and is
  // removed, while the trash group is just as empty but marked partial, so it stays.
  ASSERT_EQ(result.groups.size(), 3u);
  EXPECT_EQ(result.groups[1].category, CleanupCategory::trash);
  EXPECT_TRUE(result.groups[1].items.empty());
  // A location is a group position and an item position in the result, not in the input. The temp
  // group moves from position 3 to 2 once the logs group is gone, and b is its item 0.
  EXPECT_EQ(result.index.locations().at("b"), (CleanupPreviewIndex::Location{2, 0}));
  EXPECT_FALSE(result.index.locations().contains("dropped"));
}

TEST_F(CleanupPreviewIndexTests, ASymbolicLinkIsAnItemOfItsOwn) {
  const std::string target = root.makeFolder("target");
  const std::string link = root.makeLink("link", target);
  // If the link were resolved, both items would have the same path and the later one would be
  // dropped as a duplicate.
  const CleanupPreviewIndex::Prepared result =
      prepared({group(CleanupCategory::userCache, {item("link", link), item("target", target)})});

  EXPECT_THAT(itemIDs(result.groups), ElementsAre("link", "target"));
  EXPECT_THAT(result.index.paths().at("link"), ElementsAre(link));
  // S_IFLNK shows that the snapshot describes the link itself and not the folder it points to.
  EXPECT_EQ(result.index.fileSnapshots().at(link).item.kind, S_IFLNK);
}

TEST_F(CleanupPreviewIndexTests, OnlyPreservedIdentitiesComeBackSelected) {
  const std::string a = root.makeFolder("a");
  const std::string b = root.makeFolder("b");
  const std::string c = root.makeFolder("c");
  const std::string extra = root.makeFolder("extra");
  CleanableItem keep = item("keep", a);
  keep.isSelected = true;
  keep.appName = "Tool";
  CleanableItem unlisted = item("unlisted", b);
  unlisted.isSelected = true;
  CleanableItem skipped = item("skipped", c, 1, CleanupCategory::userCache, CleanupRisk::skip);
  // Going into extra and back up names the temporary root once the dots are resolved, so this item
  // covers the root plus the extra folder added below.
  CleanableItem grown = item("grown", extra + "/..", 1);
  grown.extraPaths = {extra};

  const CleanupPreviewIndex::Prepared first =
      prepared({group(CleanupCategory::userCache, {keep, unlisted, skipped})});
  // The third identity is written by hand and names the root alone, as the grown item would have
  // looked without its extra path. The unlisted item is left out although it arrives selected in
  // both calls.
  Identities preserving{first.index.identities().at("keep"), first.index.identities().at("skipped"),
                        CleanupPreviewIndex::SelectionIdentity{
                            {root.path()}, CleanupCategory::userCache, CleanupRisk::safe, {}}};

  const CleanupPreviewIndex::Prepared second =
      prepared({group(CleanupCategory::userCache, {keep, unlisted, skipped, grown})}, preserving);
  std::vector<bool> selected;
  for (const CleanableItem& member : second.groups[0].items) {
    selected.push_back(member.isSelected);
  }
  // Arriving selected is not enough; risk skip never is; a gained extra path breaks the match.
  EXPECT_THAT(selected, ElementsAre(true, false, false, false));

  // The application name is part of the identity.
  keep.appName.reset();
  // The preserved identity still carries the name Tool, so the same path, category and risk
  // without that name no longer match.
  EXPECT_FALSE(prepared({group(CleanupCategory::userCache, {keep})}, preserving)
                   .groups[0]
                   .items[0]
                   .isSelected);
}

TEST_F(CleanupPreviewIndexTests, RecordsPutAFolderBeforeItsContentsAndCountNestedBytesOnce) {
  const std::string a = root.makeFolder("a");
  const std::string ab = root.makeFolder("a/b");
  const std::string dashed = root.makeFolder("a-b");
  // The items go in as the exact reverse of the expected record order, so a result that merely
  // kept the input order would fail.
  const CleanupPreviewIndex::Prepared result =
      prepared({group(CleanupCategory::userCache,
                      {item("dashed", dashed, 3), item("ab", ab, 4), item("a", a, 10)})});

  std::vector<std::string> order;
  for (const CleanupPreviewIndex::Record& record : result.index.records()) {
    order.push_back(record.id);
  }
  // Plain text order would put a-b before a/b, because the hyphen sorts before the slash.
  // Comparing component by component keeps a and its contents next to each other, which nesting
  // checks can rely on.
  EXPECT_THAT(order, ElementsAre("a", "ab", "dashed"));
  // The 4 bytes of a/b already lie within the 10 of a, so the total is 10 + 3 = 13 and not 17.
  EXPECT_EQ(result.index.totalBytes(), 13u);
  // Nesting is judged within the ids asked for. Without a in the set, a/b is not covered by
  // anything and counts in full: 4 + 3 = 7.
  EXPECT_EQ(result.index.nonNestedBytes({"ab", "dashed"}), 7u);
  EXPECT_EQ(result.index.records().front().components.back(), "a");

  const CleanupPreviewIndex::Prepared everything =
      prepared({group(CleanupCategory::userCache, {item("a", a, 10), item("root", "/", 5)})});
  // The path "/" has no components, so it sorts first and contains all other paths. Its 5 bytes
  // are then the whole total, even though the nested item reports 10.
  EXPECT_TRUE(everything.index.records().front().components.empty());
  EXPECT_EQ(everything.index.totalBytes(), 5u);
  EXPECT_EQ(CleanupPreviewIndex().totalBytes(), 0u);
}

TEST_F(CleanupPreviewIndexTests, ChangedPathsOverlapWholeComponentsOnly) {
  const std::string a = root.makeFolder("a");
  CleanableItem withExtra = item("a", a);
  withExtra.extraPaths = {root.makeFolder("x/extra")};
  const CleanupPreviewIndex index =
      prepared({group(CleanupCategory::userCache, {withExtra})}).index;

  // Overlap works in both directions: a changed path may equal a resource, lie below it like
  // x/extra/inner, or lie above it like x and "/". The names a-b and x/extra-2 merely share
  // leading text with a resource and must not match.
  const struct {
    std::set<std::string> changed;
    bool overlaps;
  } cases[] = {
      {{a}, true},   {{root / "x/extra/inner"}, true}, {{root / "x"}, true},
      {{"/"}, true}, {{root / "a-b"}, false},          {{root / "x/extra-2"}, false},
      {{}, false},
  };
  for (const auto& entry : cases) {
    EXPECT_EQ(index.overlapsResources(entry.changed), entry.overlaps)
        << ::testing::PrintToString(entry.changed);
  }
  // Even a change at "/" touches nothing when the index holds no resources.
  EXPECT_FALSE(CleanupPreviewIndex().overlapsResources({"/"}));
}

TEST_F(CleanupPreviewIndexTests, TargetsCountAsChangedWhenReplacedOrGone) {
  const std::string file = root.writeFile("cache/file", "old");
  const std::string missing = root / "missing";
  const CleanupPreviewIndex index =
      prepared({group(CleanupCategory::userCache, {item("file", file)})}).index;
  // Without a snapshot the check would fall back to existence alone, and the replacement further
  // down would go unnoticed.
  ASSERT_TRUE(index.fileSnapshots().contains(file));
  EXPECT_TRUE(index.hasUnchangedFilesystemTargets());

  std::stop_source stopped;
  stopped.request_stop();
  // Nothing on disk has changed here. A check that was stopped cannot vouch for the targets, so it
  // answers false.
  EXPECT_FALSE(index.hasUnchangedFilesystemTargets(stopped.get_token()));

  // A new file under the old name is another object.
  const std::string replacement = root.writeFile("cache/replacement", "new");
  // The rename leaves a file at the same path, so an existence test would still succeed. Both
  // texts are three bytes long, so the size would not give the change away either.
  ASSERT_EQ(std::rename(replacement.c_str(), file.c_str()), 0);
  EXPECT_FALSE(index.hasUnchangedFilesystemTargets());

  // Locations that could not be snapshotted are only checked for existence.
  const CleanupPreviewIndex rootOnly =
      prepared({group(CleanupCategory::userCache, {item("root", "/")})}).index;
  EXPECT_TRUE(rootOnly.fileSnapshots().empty());
  EXPECT_TRUE(rootOnly.hasUnchangedFilesystemTargets());
  const CleanupPreviewIndex gone =
      prepared({group(CleanupCategory::userCache, {item("gone", missing)})}).index;
  // This path was never created, so preparing the item works but the later existence check fails.
  EXPECT_FALSE(gone.hasUnchangedFilesystemTargets());
}

TEST_F(CleanupPreviewIndexTests, CancellationPreparesNothing) {
  std::stop_source stopped;
  stopped.request_stop();
  EXPECT_FALSE(CleanupPreviewIndex::prepare(
                   {group(CleanupCategory::userCache, {item("a", root.makeFolder("a"))})}, {},
                   stopped.get_token())
                   .has_value());
  // Cancellation is reported even when there are no groups to go through, so an empty optional is
  // not confused with a finished result that happens to be empty.
  EXPECT_FALSE(CleanupPreviewIndex::prepare({}, {}, stopped.get_token()).has_value());
}

}  // namespace
}  // namespace corvane
