/*
 * Runs the scan that records a node for each entry over real temporary trees, and compares sizes,
 * children and issues with what the file system reports. Most tests go through walk, which
 * supplies a generous budget and a cancel check that never fires, while those needing progress
 * reports or a placeholder probe call the scanner directly. Issues travel upwards: whatever cuts
 * the scan short in a folder must also show on the folders above it, up to the root. Many tests
 * therefore provoke one reason for an incomplete scan and check exactly which nodes carry it.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include <CleanupKit/DiskUsage/DiskUsageScanner.hpp>
#include <TestSupport/IsolatedMountChild.hpp>
#include <TestSupport/TemporaryDirectory.hpp>
#include <TestSupport/UnprivilegedChild.hpp>

#include "DiskUsageTestSupport.hpp"

namespace corvane {
namespace {

using Issue = DiskScanIssue;
using testing::allocatedOf;
using testing::neverCancelled;
using testing::TemporaryDirectory;

using testing::generousBudget;

DiskUsageSnapshot walk(const std::string& root, const DiskScanBudget& budget = generousBudget,
                       const std::function<bool()>& isCancelled = neverCancelled) {
  return DiskUsageScanner::scan(root, budget, isCancelled);
}

// The order of a listing is up to the file system, so child lists are sorted before they are
// compared.
std::vector<std::string> sorted(std::vector<std::string> paths) {
  std::sort(paths.begin(), paths.end());
  return paths;
}

// Beyond the common shape, a walk's directory sizes and issues are the sums and unions of their
// children plus their own.
void expectConsistent(const DiskUsageSnapshot& snapshot) {
  testing::expectWellFormed(snapshot);
  for (const DiskUsageNode& node : snapshot.nodes) {
    // Folders without children are passed over because their size need not be their own blocks:
    // the mount point of another volume, for one, is recorded with 0 bytes.
    if (!node.isDirectory || node.children.empty()) {
      continue;
    }
    const std::string& path = node.path;
    // The sum starts with the folder's own blocks, so a folder of 4,096 bytes with children of
    // 8,192 and 0 must show 12,288.
    std::uint64_t allocated = allocatedOf(path);
    DiskScanIssueSet issues;
    for (const std::string& child : node.children) {
      allocated += snapshot.nodes.at(child).allocatedBytes;
      issues.formUnion(snapshot.nodes.at(child).issues);
    }
    EXPECT_EQ(node.allocatedBytes, allocated) << path;
    // Only containment is required, as a folder can have an issue that none of its children has,
    // such as a limit reached while it was being listed.
    for (const DiskScanIssue issue : issues.members()) {
      EXPECT_TRUE(node.issues.contains(issue)) << path << " lacks " << rawValue(issue);
    }
  }
}

TEST(DiskUsageWalkTests, MeasuresEveryEntryAndCountsHardLinksOnce) {
  const TemporaryDirectory tree;
  const std::string data = tree.writeFile("a/data", std::string(40'000, 'x'));
  tree.writeFile("b/note", "hello");
  testing::hardLink(data, tree / "b/data-link");
  tree.makeLink("b/link", tree / "a");

  // The trailing slash given here must not survive in the root path or in the paths of the
  // children.
  const DiskUsageSnapshot snapshot = walk(tree.path() + "/");
  expectConsistent(snapshot);
  EXPECT_EQ(snapshot.rootPath, tree.path());
  // The root, "a", "a/data", "b", "b/note", "b/data-link" and "b/link" make 7.
  EXPECT_EQ(snapshot.nodes.size(), 7u);
  const DiskUsageNode& root = *snapshot.root();
  EXPECT_TRUE(root.isComplete());
  EXPECT_EQ(sorted(root.children), (std::vector<std::string>{tree / "a", tree / "b"}));
  // Logical size counts both names of the hard-linked file at 40,000 each, 5 for "hello" and the
  // length of the link's target path. Folders add nothing to it.
  EXPECT_EQ(root.logicalBytes, 40'000u * 2 + 5 + (tree / "a").size());

  const DiskUsageNode& first = snapshot.nodes.at(data);
  const DiskUsageNode& second = snapshot.nodes.at(tree / "b/data-link");
  // Which of the two names is met first depends on the listing order, so the test only demands
  // that exactly one of them is the duplicate.
  EXPECT_NE(first.isHardLinkDuplicate, second.isHardLinkDuplicate);
  const DiskUsageNode& duplicate = first.isHardLinkDuplicate ? first : second;
  const DiskUsageNode& counted = first.isHardLinkDuplicate ? second : first;
  EXPECT_EQ(counted.allocatedBytes, allocatedOf(data));
  EXPECT_EQ(duplicate.allocatedBytes, 0u);
  EXPECT_EQ(duplicate.hardLinkBytesCountedElsewhere, allocatedOf(data));
  EXPECT_EQ(duplicate.logicalBytes, 40'000u);
  // The bytes kept out of the allocated total are summed up to the root as well, so a reader can
  // see how much was left out.
  EXPECT_EQ(root.hardLinkBytesCountedElsewhere, allocatedOf(data));

  const DiskUsageNode& link = snapshot.nodes.at(tree / "b/link");
  EXPECT_TRUE(link.isSymbolicLink);
  EXPECT_TRUE(link.children.empty());
}

TEST(DiskUsageWalkTests, RootsThatCannotBeListed) {
  const TemporaryDirectory tree;
  const std::string file = tree.writeFile("file", "content");
  const std::string link = tree.makeLink("link", tree.path());
  struct Case {
    const char* name;
    std::string root;
    DiskUsageNode expected;
  };
  // Whole nodes are compared, and fields not named here keep their defaults, so an unexpected flag
  // or issue would fail too. A missing root is recorded as an unreadable folder.
  const Case cases[] = {
      {"file", file, {.path = file, .allocatedBytes = allocatedOf(file), .logicalBytes = 7}},
      {"link",
       link,
       {.path = link,
        .isSymbolicLink = true,
        .allocatedBytes = allocatedOf(link),
        .logicalBytes = tree.path().size()}},
      {"missing",
       tree / "missing",
       {.path = tree / "missing", .isDirectory = true, .issues = {Issue::unreadable}}},
  };
  for (const Case& test : cases) {
    // With no time left and cancellation requested from the start, any attempt to list would leave
    // a time or cancel issue. None is expected, since these roots are measured without a listing.
    const DiskUsageSnapshot snapshot =
        walk(test.root, DiskScanBudget(1, 0, 0), [] { return true; });
    ASSERT_EQ(snapshot.nodes.size(), 1u) << test.name;
    EXPECT_EQ(*snapshot.root(), test.expected) << test.name;
  }
}

TEST(DiskUsageWalkTests, StopsBeforeTheFirstEntryWithoutTimeOrWhenCancelled) {
  const TemporaryDirectory tree;
  tree.writeFile("file", "x");
  const DiskUsageSnapshot timedOut = walk(tree.path(), DiskScanBudget(10, 4, 0));
  EXPECT_EQ(timedOut.nodes.size(), 1u);
  EXPECT_EQ(timedOut.root()->issues, DiskScanIssueSet{Issue::timeLimit});

  // Both reasons to stop hold here, as the budget has no time either, and cancellation must be the
  // one reported.
  const DiskUsageSnapshot cancelled =
      walk(tree.path(), DiskScanBudget(10, 4, 0), [] { return true; });
  EXPECT_EQ(cancelled.nodes.size(), 1u);
  EXPECT_EQ(cancelled.root()->issues, DiskScanIssueSet{Issue::cancelled});
}

TEST(DiskUsageWalkTests, EntryBudgetMarksTheFolderBeingListedAndItsAncestors) {
  const TemporaryDirectory tree;
  tree.makeFolder("versions");
  for (int index = 0; index < 500; ++index) {
    testing::createFile(tree / "versions/v" + std::to_string(index));
  }
  // One more than the 500 files, which leaves the walk room to find the end of the listing.
  const DiskScanBudget budget(501, 0, 60);
  EXPECT_TRUE(walk(tree / "versions", budget).root()->isComplete());
  tree.writeFile("versions/v500");
  // Now 501 files use up the budget of 501, and the limit is reported even though every file was
  // recorded.
  const DiskUsageSnapshot full = walk(tree / "versions", budget);
  EXPECT_EQ(full.root()->issues, DiskScanIssueSet{Issue::entryLimit});
  EXPECT_EQ(full.root()->children.size(), 501u);

  // The folder holding the last allowed entry is marked even with nothing left to read.
  const DiskUsageSnapshot nested = walk(tree.path(), DiskScanBudget(501, 4, 60));
  expectConsistent(nested);
  EXPECT_EQ(nested.nodes.at(tree / "versions").issues, DiskScanIssueSet{Issue::entryLimit});
  EXPECT_EQ(nested.root()->issues, DiskScanIssueSet{Issue::entryLimit});
  // "versions" itself takes one of the 501 entries and leaves 500 for its files. The root is not
  // charged to the budget, so there are 502 nodes.
  EXPECT_EQ(nested.nodes.size(), 502u);
}

TEST(DiskUsageWalkTests, DepthLimitRecordsFoldersWithTheirOwnSize) {
  const TemporaryDirectory tree;
  tree.writeFile("top", "x");
  tree.writeFile("sub/deeper/file", std::string(10'000, 'x'));
  const DiskUsageSnapshot snapshot = walk(tree.path(), DiskScanBudget(100, 0, 60));
  // The root, "top" and "sub" are recorded; "deeper" and its file are not, because depth 0 lists
  // the root's entries without entering any folder among them.
  EXPECT_EQ(snapshot.nodes.size(), 3u);
  const DiskUsageNode& sub = snapshot.nodes.at(tree / "sub");
  EXPECT_EQ(sub.issues, DiskScanIssueSet{Issue::depthLimit});
  EXPECT_EQ(sub.allocatedBytes, allocatedOf(tree / "sub"));
  EXPECT_TRUE(sub.hasTruncatedWalk());
  EXPECT_EQ(snapshot.root()->issues, DiskScanIssueSet{Issue::depthLimit});
}

TEST(DiskUsageWalkTests, CancellationPropagatesToEveryEnclosingFolder) {
  const TemporaryDirectory tree;
  tree.makeFolder("a/b/c/d/e/f");
  const std::size_t fullTree = walk(tree.path()).nodes.size();
  // Every listing step polls, the "." and ".." steps included, so the tenth poll comes while a
  // folder a few levels down is being listed.
  const DiskUsageSnapshot snapshot =
      walk(tree.path(), generousBudget, testing::cancelledFromPoll(10));
  expectConsistent(snapshot);
  // How many of the nine polls that pass go to dot entries depends on the listing order, so the
  // node count is only bounded and not fixed.
  EXPECT_LT(snapshot.nodes.size(), fullTree);
  EXPECT_GE(snapshot.nodes.size(), 3u);
  // The tree is a single chain, so each recorded node is either the folder being listed or one
  // that encloses it. That is why all of them must carry the cancel issue and no other.
  for (const DiskUsageNode& node : snapshot.nodes) {
    EXPECT_EQ(node.issues, DiskScanIssueSet{Issue::cancelled}) << node.path;
  }
}

TEST(DiskUsageWalkTests, VanishedEntriesAndPlaceholdersAreRecorded) {
  const TemporaryDirectory tree;
  for (const char* name : {"a", "b", "c"}) {
    tree.writeFile(std::string("gone/") + name, "x");
  }
  tree.writeFile("cloud/content", std::string(9'000, 'x'));
  const FileIdentity cloud = testing::identityOf(tree / "cloud");
  // The empty argument is the progress callback, which this test does without; it stands before
  // the cancel check and the placeholder probe.
  const DiskUsageSnapshot snapshot =
      DiskUsageScanner::scan(tree.path(), generousBudget, {}, neverCancelled,
                             [cloud](const FileIdentity& identity) { return identity == cloud; });
  const DiskUsageNode& cloudNode = snapshot.nodes.at(tree / "cloud");
  EXPECT_EQ(cloudNode.issues, DiskScanIssueSet{Issue::cloudPlaceholder});
  // The folder keeps its own blocks, but the 9,000 bytes inside it are not looked at.
  EXPECT_EQ(cloudNode.allocatedBytes, allocatedOf(tree / "cloud"));
  EXPECT_TRUE(cloudNode.children.empty());
  EXPECT_TRUE(snapshot.root()->issues.contains(Issue::cloudPlaceholder));

  // The listing is buffered on the first read, so entries removed after it still come up.
  const DiskUsageSnapshot changed =
      walk(tree / "gone", generousBudget, testing::cancelledFromPoll(0, [&](int call) {
             if (call == 2) {
               for (const char* name : {"a", "b", "c"}) {
                 ::unlink((tree / (std::string("gone/") + name)).c_str());
               }
             }
           }));
  // Losing entries partway marks the folder as changed and not as unreadable, since the folder
  // itself could be listed.
  EXPECT_EQ(changed.root()->issues, DiskScanIssueSet{Issue::changed});
  EXPECT_EQ(changed.nodes.size(), 2u);
}

TEST(DiskUsageWalkTests, UnreadableFolderIsMarkedUpToTheRoot) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root to build a folder the unprivileged user cannot read";
  }
  const TemporaryDirectory tree = testing::treeWithLockedFolder();
  EXPECT_TRUE(testing::UnprivilegedChild::run([&]() -> std::string {
    const DiskUsageSnapshot snapshot = walk(tree.path());
    // The issue must climb from the locked folder through "open" to the root, and no other issue
    // may appear beside it on the way.
    for (const std::string& path : {tree / "open/locked", tree / "open", tree.path()}) {
      if (snapshot.nodes.at(path).issues != DiskScanIssueSet{Issue::unreadable}) {
        return path + " is not marked unreadable alone";
      }
    }
    return snapshot.nodes.contains(tree / "open/locked/secret") ? "listed a locked folder" : "";
  }));
}

TEST(DiskUsageWalkTests, AnotherVolumeIsRecordedButNotEntered) {
  const TemporaryDirectory tree;
  tree.makeFolder("mounted");
  EXPECT_TRUE(testing::IsolatedMountChild::run([&]() -> std::string {
    if (std::string failure =
            testing::IsolatedMountChild::mountTemporaryFileSystem(tree / "mounted");
        !failure.empty()) {
      return failure;
    }
    // This has to follow the mount, or the file would end up in the folder hidden beneath it.
    tree.writeFile("mounted/payload", std::string(8'000, 'x'));
    const DiskUsageSnapshot snapshot = walk(tree.path());
    const DiskUsageNode& mounted = snapshot.nodes.at(tree / "mounted");
    if (mounted.issues != DiskScanIssueSet{Issue::otherVolume} || mounted.allocatedBytes != 0 ||
        !mounted.children.empty() || snapshot.nodes.contains(tree / "mounted/payload")) {
      return "the mounted folder was entered or not marked";
    }
    // The mount point is the root's only entry and counts 0 bytes, so the root's total is just its
    // own blocks.
    if (snapshot.root()->allocatedBytes != allocatedOf(tree.path()) ||
        !snapshot.root()->issues.contains(Issue::otherVolume)) {
      return "the root counted the other volume";
    }
    return {};
  }));
}

TEST(DiskUsageWalkTests, ChildrenOfTheFileSystemRootHaveSingleSlashPaths) {
  // Depth 0 keeps the walk to the top level of the real file system, and the limits on entries and
  // time bound it further.
  const DiskUsageSnapshot snapshot = walk("/", DiskScanBudget(10'000, 0, 5));
  ASSERT_FALSE(snapshot.root()->children.empty());
  for (const std::string& child : snapshot.root()->children) {
    // The last slash must also be the first character: "/usr" passes, while "//usr" has its last
    // slash at index 1.
    EXPECT_EQ(child.rfind('/'), 0u) << child;
    EXPECT_NE(child.substr(0, 2), "//");
  }
}

TEST(DiskUsageWalkTests, ReportsShowRunningTotalsOfAtMost512TopLevelChildren) {
  const TemporaryDirectory tree;
  for (int index = 0; index < 600; ++index) {
    testing::createFile(tree / "f" + std::to_string(index), 1);
  }
  std::vector<DiskUsageProgress> reports;
  const DiskUsageSnapshot snapshot = DiskUsageScanner::scan(
      tree.path(), generousBudget,
      [&](const DiskUsageProgress& progress) { reports.push_back(progress); }, neverCancelled);
  ASSERT_GE(reports.size(), 2u);
  const DiskUsageProgress& initial = reports.front();
  // The first report comes before any entry is read, so it holds the root alone with its own
  // blocks.
  EXPECT_EQ(initial.entries, 0);
  EXPECT_EQ(initial.currentPath, tree.path());
  ASSERT_EQ(initial.snapshot.nodes.size(), 1u);
  EXPECT_EQ(initial.snapshot.root()->issues, DiskScanIssueSet{Issue::inProgress});
  EXPECT_EQ(initial.snapshot.root()->allocatedBytes, allocatedOf(tree.path()));

  const DiskUsageProgress& last = reports.back();
  EXPECT_EQ(last.entries, 600);
  // The 512 children shown plus the root.
  EXPECT_EQ(last.snapshot.nodes.size(), 513u);
  EXPECT_EQ(last.snapshot.root()->children.size(), 512u);
  // The 88 files not shown are still part of the running total, which is why it already equals the
  // final one.
  EXPECT_EQ(last.snapshot.root()->allocatedBytes, snapshot.root()->allocatedBytes);
  // In a report each node is marked as in progress, whereas the snapshot returned at the end must
  // be free of that mark.
  for (const DiskUsageNode& node : last.snapshot.nodes) {
    EXPECT_TRUE(node.issues.contains(Issue::inProgress)) << node.path;
  }
  EXPECT_EQ(snapshot.root()->children.size(), 600u);
  EXPECT_TRUE(snapshot.root()->isComplete());
}

}  // namespace
}  // namespace corvane
