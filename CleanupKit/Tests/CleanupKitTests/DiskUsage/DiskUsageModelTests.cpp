/*
 * Checks the value types behind a scan result without scanning a disk: issues and their sets,
 * options and budgets, file identities, and the snapshot with its lookups. Small builders assemble
 * nodes and snapshots by hand, with totals stated rather than summed. The later tests take one
 * nested snapshot, cut a subtree out of it and merge a rescan back in.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include <CleanupKit/DiskUsage/DiskInteractiveScanOptions.hpp>
#include <CleanupKit/DiskUsage/DiskScanBudget.hpp>
#include <CleanupKit/DiskUsage/DiskUsageSnapshot.hpp>
#include <CleanupKit/DiskUsage/FileIdentity.hpp>

namespace corvane {
namespace {

using Issue = DiskScanIssue;

// The bytes are taken as given and not added up from the children, so a test can state totals that
// no longer agree.
DiskUsageNode folder(std::string path, std::uint64_t bytes, std::vector<std::string> children,
                     DiskScanIssueSet issues = {}) {
  return DiskUsageNode{.path = std::move(path),
                       .isDirectory = true,
                       .allocatedBytes = bytes,
                       .children = std::move(children),
                       .issues = issues};
}

DiskUsageNode file(std::string path, std::uint64_t bytes, DiskScanIssueSet issues = {}) {
  return DiskUsageNode{.path = std::move(path), .allocatedBytes = bytes, .issues = issues};
}

// A fixed scan time keeps comparisons repeatable. The nodes are handed over with adopt after the
// snapshot has been made with none.
DiskUsageSnapshot snapshotOf(std::string rootPath, std::vector<DiskUsageNode> nodes,
                             double elapsed = 1.5) {
  DiskUsageSnapshot snapshot{
      std::move(rootPath), {}, Clock::WallTime(std::chrono::seconds(1'700'000'000)), elapsed};
  snapshot.nodes.adopt(std::move(nodes));
  return snapshot;
}

std::vector<std::string> pathsOf(const std::vector<DiskUsageNode>& nodes) {
  std::vector<std::string> paths;
  for (const DiskUsageNode& node : nodes) {
    paths.push_back(node.path);
  }
  return paths;
}

TEST(DiskUsageModelTests, IssuesHaveTheirRawValuesAndTruncationClasses) {
  const auto cases = allCases<DiskScanIssue>();
  ASSERT_EQ(cases.size(), 9u);
  // Checking the first and the last case pins the order of the list as well as the two texts.
  EXPECT_EQ(rawValue(cases.front()), "unreadable");
  EXPECT_EQ(rawValue(cases.back()), "inProgress");
  for (const DiskScanIssue issue : cases) {
    EXPECT_EQ(fromRaw<DiskScanIssue>(rawValue(issue)), issue);
  }
  // Parsing respects upper and lower case, so a near miss gives no issue at all.
  EXPECT_EQ(fromRaw<DiskScanIssue>("Unreadable"), std::nullopt);
  EXPECT_EQ(fromRaw<DiskScanIssue>("timelimit"), std::nullopt);

  // Five of the nine issues mean that the walk stopped early. The others, such as unreadable, make
  // a node incomplete without making it truncated.
  const DiskScanIssueSet truncating = {Issue::entryLimit, Issue::depthLimit, Issue::timeLimit,
                                       Issue::cancelled, Issue::inProgress};
  for (const DiskScanIssue issue : cases) {
    DiskUsageNode node = file("/a", 0, {issue});
    EXPECT_FALSE(node.isComplete()) << rawValue(issue);
    EXPECT_EQ(node.hasTruncatedWalk(), truncating.contains(issue)) << rawValue(issue);
  }
  EXPECT_TRUE(file("/a", 0).isComplete());
  EXPECT_FALSE(file("/a", 0).hasTruncatedWalk());
}

TEST(DiskUsageModelTests, IssueSetBehavesAsASet) {
  DiskScanIssueSet set = {Issue::changed, Issue::changed};
  EXPECT_EQ(set.size(), 1u);
  // One of the two issues is already in the set and must not appear twice.
  set.formUnion({Issue::otherVolume, Issue::changed});
  EXPECT_EQ(set.members(), (std::vector<Issue>{Issue::changed, Issue::otherVolume}));
  set.erase(Issue::changed);
  EXPECT_EQ(set, DiskScanIssueSet{Issue::otherVolume});
  EXPECT_FALSE(set.hasTruncating());
}

TEST(DiskUsageModelTests, NodeNameIsTheLastComponent) {
  // The root has no last component, so its name is the whole path.
  EXPECT_EQ(file("/", 0).name(), "/");
  EXPECT_EQ(file("/Users", 0).name(), "Users");
  EXPECT_EQ(file("/Users/me/file name.txt", 0).name(), "file name.txt");
  EXPECT_EQ(file("/Users/me", 0).id(), "/Users/me");
}

TEST(DiskUsageModelTests, OptionsAndBudgetClamp) {
  // Negative limits become 0, but the worker count cannot fall below 1, as a scan needs one worker
  // to get anywhere.
  const DiskInteractiveScanOptions options(-3, 7, -1, -5, 0);
  EXPECT_EQ(options.maxDepth(), 0);
  EXPECT_EQ(options.minRetainedChildBytesAfterShallowDepth(), 7u);
  EXPECT_EQ(options.shallowFullRetentionDepth(), 0);
  EXPECT_EQ(options.maxRetainedSmallChildrenPerDirectory(), 0);
  EXPECT_EQ(options.workerCount(), 1);

  const DiskInteractiveScanOptions scope = DiskInteractiveScanOptions::scopeScan();
  EXPECT_EQ(scope.maxDepth(), 96);
  EXPECT_EQ(scope.minRetainedChildBytesAfterShallowDepth(), 65'536u);
  EXPECT_EQ(scope.shallowFullRetentionDepth(), 3);
  EXPECT_EQ(scope.maxRetainedSmallChildrenPerDirectory(), 24);
  // The worker count is checked as a range, unlike the fixed values above.
  EXPECT_GE(scope.workerCount(), 2);
  EXPECT_LE(scope.workerCount(), 8);
  EXPECT_EQ(DiskInteractiveScanOptions::folderRescan(),
            DiskInteractiveScanOptions(6, 0, 4, 512, 4));

  const DiskScanBudget clamped(0, -1, -2.5);
  EXPECT_EQ(clamped.maxEntries(), 1);
  EXPECT_EQ(clamped.maxDepth(), 0);
  EXPECT_EQ(clamped.maxSeconds(), 0);
  // NaN compares false with everything, so a plain check for negative values would let it through.
  // It must end up as 0.
  EXPECT_EQ(DiskScanBudget(5, 2, std::nan("")).maxSeconds(), 0);
  EXPECT_EQ(DiskScanBudget(5, 2, 1.5).maxSeconds(), 1.5);
}

TEST(DiskUsageModelTests, FileIdentitiesDifferByDeviceOrInode) {
  EXPECT_EQ((FileIdentity{1, 7}), (FileIdentity{1, 7}));
  EXPECT_NE((FileIdentity{1, 7}), (FileIdentity{2, 7}));
  EXPECT_NE((FileIdentity{1, 7}), (FileIdentity{1, 8}));
  // A hash may collide in general. This asks that the device take part in it, because inode
  // numbers repeat from one volume to another.
  EXPECT_NE(std::hash<FileIdentity>{}({1, 7}), std::hash<FileIdentity>{}({2, 7}));
}

// The largest comes first, then the three files of 10 bytes by path, where "Z" precedes "a"
// because upper case sorts lower in bytes. The path "/r/missing" has no node and is passed over.
TEST(DiskUsageModelTests, ChildrenAreSortedBySizeThenPath) {
  const DiskUsageSnapshot snapshot = snapshotOf(
      "/r", {folder("/r", 60, {"/r/b", "/r/a", "/r/Z", "/r/missing", "/r/big", "/r/empty"}),
             file("/r/b", 10), file("/r/a", 10), file("/r/Z", 10), file("/r/big", 30),
             folder("/r/empty", 0, {})});
  EXPECT_EQ(pathsOf(snapshot.children("/r")),
            (std::vector<std::string>{"/r/big", "/r/Z", "/r/a", "/r/b", "/r/empty"}));
  EXPECT_TRUE(snapshot.children("/r/empty").empty());
  EXPECT_TRUE(snapshot.children("/nowhere").empty());
  // The lookup takes the path as written: a trailing slash finds nothing here, whereas
  // extractingSubtree tidies its argument first.
  EXPECT_TRUE(snapshot.children("/r/").empty());
  ASSERT_NE(snapshot.root(), nullptr);
  EXPECT_EQ(snapshot.root()->allocatedBytes, 60u);
  EXPECT_EQ(snapshotOf("/x", {}).root(), nullptr);
}

// The names b and bc share their beginning, so a bare prefix check for "/r/b" would wrongly pull
// in "/r/bc".
DiskUsageSnapshot nestedSnapshot(DiskScanIssueSet folderIssues = {}) {
  return snapshotOf(
      "/r", {folder("/r", 30, {"/r/b", "/r/bc"}), folder("/r/b", 20, {"/r/b/c"}, folderIssues),
             file("/r/b/c", 20), file("/r/bc", 10)});
}

TEST(DiskUsageModelTests, ExtractingASubtreeKeepsOnlyItsDescendants) {
  const DiskUsageSnapshot whole = nestedSnapshot();
  const std::optional<DiskUsageSnapshot> subtree = whole.extractingSubtree("/r/./b/");
  ASSERT_TRUE(subtree.has_value());
  EXPECT_EQ(subtree->rootPath, "/r/b");
  EXPECT_EQ(subtree->nodes.size(), 2u);
  EXPECT_TRUE(subtree->nodes.contains("/r/b/c"));
  EXPECT_FALSE(subtree->nodes.contains("/r/bc"));
  // The subtree was not timed by itself, so its duration is 0, while the time of the scan carries
  // over.
  EXPECT_EQ(subtree->elapsed, 0);
  EXPECT_EQ(subtree->scannedAt, whole.scannedAt);

  EXPECT_EQ(whole.extractingSubtree("/r/"), whole);
  EXPECT_EQ(whole.extractingSubtree("/r/none"), std::nullopt);
}

TEST(DiskUsageModelTests, ExtractingRefusesTruncatedNodesOnly) {
  for (const DiskScanIssue issue : allCases<DiskScanIssue>()) {
    const DiskUsageSnapshot whole = nestedSnapshot({issue});
    // A subtree with an unreadable folder can still be used. One whose walk was cut short is
    // refused, so the caller gets no snapshot.
    EXPECT_EQ(whole.extractingSubtree("/r/b").has_value(), !isTruncating(issue)) << rawValue(issue);
  }
}

// The root path already ends in a slash, which sets it apart from other parents. Of the three
// nodes, "/" must drop out.
TEST(DiskUsageModelTests, ExtractingUnderTheFileSystemRoot) {
  const DiskUsageSnapshot whole =
      snapshotOf("/", {folder("/", 5, {"/a"}), folder("/a", 5, {"/a/x"}), file("/a/x", 5)});
  const std::optional<DiskUsageSnapshot> subtree = whole.extractingSubtree("/a");
  ASSERT_TRUE(subtree.has_value());
  EXPECT_EQ(subtree->nodes.size(), 2u);
}

TEST(DiskUsageModelTests, MergingStoresTheRescanOverTheCache) {
  const DiskUsageSnapshot cached = nestedSnapshot();
  DiskUsageSnapshot rescan = snapshotOf(
      "/r/b", {folder("/r/b", 50, {"/r/b/d"}, {Issue::unreadable}), file("/r/b/d", 50)}, 9);
  // Moves the rescan an hour on, so that the merged time shows which of the two snapshots it came
  // from.
  rescan.scannedAt += std::chrono::hours(1);

  const DiskUsageSnapshot merged = cached.mergingExpandedSubtree(rescan);
  EXPECT_EQ(merged.rootPath, "/r");
  EXPECT_EQ(merged.elapsed, cached.elapsed);
  EXPECT_EQ(merged.scannedAt, rescan.scannedAt);
  EXPECT_EQ(merged.nodes.at("/r/b").allocatedBytes, 50u);
  EXPECT_EQ(merged.nodes.at("/r/b").issues, DiskScanIssueSet{Issue::unreadable});
  // Stale nodes stay, ancestors keep their old totals.
  EXPECT_TRUE(merged.nodes.contains("/r/b/c"));
  // The root still says 30 although "/r/b" alone now has 50.
  EXPECT_EQ(merged.nodes.at("/r").allocatedBytes, 30u);
  // The stale node is no longer reachable from its parent, since the rescan's child list replaced
  // the old one.
  EXPECT_EQ(pathsOf(merged.children("/r/b")), (std::vector<std::string>{"/r/b/d"}));

  // A rescan without nodes has nothing to store, so the cached nodes must come through untouched.
  DiskUsageSnapshot empty = snapshotOf("/elsewhere", {}, 3);
  const DiskUsageSnapshot unchanged = cached.mergingExpandedSubtree(empty);
  EXPECT_EQ(unchanged.nodes, cached.nodes);
  EXPECT_EQ(unchanged.scannedAt, empty.scannedAt);
}

}  // namespace
}  // namespace corvane
