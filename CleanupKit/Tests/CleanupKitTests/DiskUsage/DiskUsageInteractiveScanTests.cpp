/*
 * Runs the interactive scanner on real temporary trees and compares the snapshot with block counts
 * read from the file system. Most tests build a tree, call scan with chosen options and look up
 * nodes by their full path; the helpers work out independently which total the root must have. The
 * cases cover which entries get a node, which only count in their folder's totals, and how issues
 * travel up to the root. Tests that need mounts or a locked folder run their body in a helper that
 * takes a failure text back, where an empty text means success.
 */
#include <algorithm>
#include <filesystem>
#include <set>
#include <unordered_set>

#include <gtest/gtest.h>

#include <CleanupKit/DiskUsage/DiskUsageScanner.hpp>
#include <PlatformKit/Path.hpp>
#include <TestSupport/IsolatedMountChild.hpp>
#include <TestSupport/TemporaryDirectory.hpp>
#include <TestSupport/UnprivilegedChild.hpp>

#include "DiskUsageTestSupport.hpp"

namespace corvane {
namespace {

using Issue = DiskScanIssue;
using testing::allocatedOf;
using testing::expectWellFormed;
using testing::neverCancelled;
using testing::TemporaryDirectory;

// In order: the depth limit, the bytes a deep entry needs to keep its node, the depth down to
// which folders keep all their entries, the number of small files kept one level below that, and
// the worker count.
const DiskInteractiveScanOptions scope(96, 65'536, 3, 24, 4);

// Leaves out the progress callback. Tests that count reports call scanInteractive themselves.
DiskUsageSnapshot scan(const std::string& root, const DiskInteractiveScanOptions& options = scope,
                       const std::function<bool()>& isCancelled = neverCancelled,
                       const DatalessProbe& isDataless = {}) {
  return DiskUsageScanner::scanInteractive(root, options, {}, {}, isCancelled, isDataless);
}

// What the scan must count below `root`: the root's own blocks and every file once, folders'
// own blocks excluded.
std::uint64_t expectedAllocated(const std::string& root) {
  // The iterator below does not yield the root itself, so its blocks are added up front.
  std::uint64_t total = allocatedOf(root);
  std::unordered_set<FileIdentity> seen;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    // is_directory follows links, so a link to a folder would pass for a folder here. The second
    // test makes it count with its own blocks, as the scan does.
    if (!entry.is_directory() || entry.is_symlink()) {
      const std::string path = entry.path().string();
      const struct stat status = testing::statusOf(path);
      // A file with one name is added straight away. One with several names is added only when its
      // identity is new, so three names of one file add its blocks once.
      if (status.st_nlink < 2 || seen.insert(testing::identityOf(path)).second) {
        total += allocatedOf(path);
      }
    }
  }
  return total;
}

// Returns a sorted set, so two snapshots can be compared without regard to the order in which
// their nodes are iterated.
std::set<std::string> keysOf(const DiskUsageSnapshot& snapshot) {
  std::set<std::string> keys;
  for (const DiskUsageNode& node : snapshot.nodes) {
    keys.insert(node.path);
  }
  return keys;
}

TEST(DiskUsageInteractiveScanTests, RootsThatAreNotListedGiveOneNode) {
  const TemporaryDirectory tree;
  const std::string file = tree.writeFile("file", "content");
  const std::string link = tree.makeLink("link", tree.path());
  const std::string folder = tree.makeFolder("folder");
  const FileIdentity folderIdentity = testing::identityOf(folder);
  // The expected node is compared as a whole, so a field that a case does not mention must have
  // its default value in the result too.
  struct Case {
    const char* name;
    std::string root;
    std::function<bool()> isCancelled;
    DatalessProbe isDataless;
    DiskUsageNode expected;
  };
  // The 7 logical bytes are the length of "content". A symbolic link's size is the length of the
  // target it stores, here the path of the tree. The missing root still gets a node, marked as a
  // folder and unreadable, with no bytes.
  const Case cases[] = {
      {"missing",
       tree / "missing",
       neverCancelled,
       {},
       {.path = tree / "missing", .isDirectory = true, .issues = {Issue::unreadable}}},
      {"file",
       file,
       neverCancelled,
       {},
       {.path = file, .allocatedBytes = allocatedOf(file), .logicalBytes = 7}},
      {"link",
       link,
       neverCancelled,
       {},
       {.path = link,
        .isSymbolicLink = true,
        .allocatedBytes = allocatedOf(link),
        .logicalBytes = tree.path().size()}},
      {"cancelled",
       folder,
       [] { return true; },
       {},
       {.path = folder,
        .isDirectory = true,
        .allocatedBytes = allocatedOf(folder),
        .issues = {Issue::cancelled}}},
      {"placeholder",
       folder,
       neverCancelled,
       [&](const FileIdentity& identity) { return identity == folderIdentity; },
       {.path = folder,
        .isDirectory = true,
        .allocatedBytes = allocatedOf(folder),
        .issues = {Issue::cloudPlaceholder}}},
  };
  for (const Case& test : cases) {
    int reports = 0;
    const DiskUsageSnapshot snapshot = DiskUsageScanner::scanInteractive(
        test.root, scope, {}, [&](const DiskUsageProgress&) { ++reports; }, test.isCancelled,
        test.isDataless);
    // Stops the test before root() is dereferenced on a snapshot that has no node.
    ASSERT_EQ(snapshot.nodes.size(), 1u) << test.name;
    EXPECT_EQ(*snapshot.root(), test.expected) << test.name;
    EXPECT_EQ(snapshot.elapsed, 0) << test.name;
    // No folder is listed in these cases, so the callback must stay silent, also for the folder
    // that is cancelled from the start.
    EXPECT_EQ(reports, 0) << test.name;
  }
}

TEST(DiskUsageInteractiveScanTests, EmptyFolderGivesItsOwnBlocksAndTwoReports) {
  const TemporaryDirectory tree;
  std::vector<DiskUsageProgress> reports;
  // The root is passed with "/./" at its end, while the node and the reports must carry the plain
  // path.
  const DiskUsageSnapshot snapshot = DiskUsageScanner::scanInteractive(
      tree.path() + "/./", scope, {},
      [&](const DiskUsageProgress& progress) { reports.push_back(progress); }, neverCancelled);
  ASSERT_EQ(snapshot.nodes.size(), 1u);
  EXPECT_EQ(*snapshot.root(), (DiskUsageNode{.path = tree.path(),
                                             .isDirectory = true,
                                             .allocatedBytes = allocatedOf(tree.path())}));
  ASSERT_EQ(reports.size(), 2u);
  // Both reports show the root as still in progress and already with its own blocks. The final
  // node above has no issue, so the mark must be gone by the time the scan returns.
  for (const DiskUsageProgress& report : reports) {
    EXPECT_EQ(report.currentPath, tree.path());
    EXPECT_EQ(report.snapshot.root()->issues, DiskScanIssueSet{Issue::inProgress});
    EXPECT_EQ(report.snapshot.root()->allocatedBytes, allocatedOf(tree.path()));
    EXPECT_EQ(report.snapshot.elapsed, 0);
  }
}

// The tree has 4 x 3 x 3 = 36 innermost folders at depth 5. Their files of 70,000 to 72,000 bytes
// pass the limit of 65,536 and the 100-byte ones do not, so the workers have to agree on what is
// left out as well as on the sums.
TEST(DiskUsageInteractiveScanTests, TotalsAndNodesAgreeForAnyWorkerCount) {
  const TemporaryDirectory tree;
  for (int top = 0; top < 4; ++top) {
    for (int middle = 0; middle < 3; ++middle) {
      const std::string folder = "t" + std::to_string(top) + "/m" + std::to_string(middle);
      for (int leaf = 0; leaf < 3; ++leaf) {
        const std::string deepest =
            tree.makeFolder(folder + "/l" + std::to_string(leaf) + "/deep/deeper");
        testing::createFile(deepest + "/big", 70'000 + 1'000 * leaf);
        testing::createFile(deepest + "/small", 100);
      }
      // The / binds tighter than the +, so "/file" is appended to the finished path of the folder.
      testing::createFile(tree / folder + "/file", 3'000 * (middle + 1));
    }
  }
  tree.makeLink("t0/link", "../t1");
  // The two scans differ only in the last option, one worker against eight.
  const DiskUsageSnapshot single =
      scan(tree.path(), DiskInteractiveScanOptions(96, 65'536, 3, 24, 1));
  const DiskUsageSnapshot parallel =
      scan(tree.path(), DiskInteractiveScanOptions(96, 65'536, 3, 24, 8));
  for (const DiskUsageSnapshot* snapshot : {&single, &parallel}) {
    expectWellFormed(*snapshot);
    // Files without a node of their own still count here, since expectedAllocated knows nothing of
    // the limits.
    EXPECT_EQ(snapshot->root()->allocatedBytes, expectedAllocated(tree.path()));
    EXPECT_TRUE(snapshot->root()->isComplete());
  }
  // Which entries get a node must not depend on how the folders were shared out among the workers.
  EXPECT_EQ(keysOf(single), keysOf(parallel));
  EXPECT_EQ(single.root()->logicalBytes, parallel.root()->logicalBytes);
  // The link is measured as itself.
  EXPECT_TRUE(single.nodes.at(tree / "t0/link").isSymbolicLink);
  // Were the link followed, the contents of t1 would turn up a second time below t0.
  EXPECT_TRUE(single.nodes.at(tree / "t0/link").children.empty());
}

// Three names in three folders lead to one file of 1 MiB. Its blocks must be charged to one name,
// while the logical size shows on each.
TEST(DiskUsageInteractiveScanTests, HardLinksCarryTheirBytesOnce) {
  const TemporaryDirectory tree;
  const std::string original = tree.writeFile("a/data", std::string(1 << 20, 'x'));
  tree.makeFolder("b/c");
  testing::hardLink(original, tree / "b/data");
  testing::hardLink(original, tree / "b/c/data");
  const DiskUsageSnapshot snapshot =
      scan(tree.path(), DiskInteractiveScanOptions(96, 65'536, 3, 24, 4));
  // The test leaves open which name carries the blocks, because with four workers the order in
  // which the folders are reached is not fixed. It only asks that exactly one does.
  int counted = 0;
  for (const std::string& path : {original, tree / "b/data", tree / "b/c/data"}) {
    const DiskUsageNode& node = snapshot.nodes.at(path);
    EXPECT_EQ(node.logicalBytes, 1u << 20) << path;
    if (node.isHardLinkDuplicate) {
      EXPECT_EQ(node.allocatedBytes, 0u) << path;
      EXPECT_EQ(node.hardLinkBytesCountedElsewhere, allocatedOf(original)) << path;
    } else {
      EXPECT_EQ(node.allocatedBytes, allocatedOf(original)) << path;
      ++counted;
    }
  }
  EXPECT_EQ(counted, 1);
  EXPECT_EQ(snapshot.root()->allocatedBytes, expectedAllocated(tree.path()));
  // The two duplicates pass the blocks they did not count up to the root, so nothing is lost from
  // view: one share is in allocatedBytes and two are here.
  EXPECT_EQ(snapshot.root()->hardLinkBytesCountedElsewhere, 2 * allocatedOf(original));
  // Logical sizes are summed per name, 3 x 1 MiB, and the folders themselves add nothing.
  EXPECT_EQ(snapshot.root()->logicalBytes, 3u << 20);
}

// Depths count from the root: a is 1, c is 3, d is 4 and e is 5. With a shallow depth of 3, folder
// c keeps all its entries, while d and e are subject to the limit of 65,536 bytes.
TEST(DiskUsageInteractiveScanTests, SmallFilesAndFoldersBelowTheShallowDepthAreLeftOut) {
  const TemporaryDirectory tree;
  tree.makeFolder("a/b/c/d/e");
  testing::createFile(tree / "a/b/c/small", 10'240);
  testing::createFile(tree / "a/b/c/d/e/small", 10'240);
  testing::createFile(tree / "a/b/c/d/e/big", 100'000);
  tree.makeFolder("a/b/c/kept4");
  testing::createFile(tree / "a/b/c/kept4/content", 40'960);
  // Same content as kept4 but one level deeper. Its parent d is past the shallow depth, so the
  // 40,960 bytes are too few for a node.
  tree.makeFolder("a/b/c/d/pruned5");
  testing::createFile(tree / "a/b/c/d/pruned5/content", 40'960);

  const DiskUsageSnapshot snapshot = scan(tree.path());
  expectWellFormed(snapshot);
  EXPECT_TRUE(snapshot.nodes.contains(tree / "a/b/c/small"));
  EXPECT_FALSE(snapshot.nodes.contains(tree / "a/b/c/d/e/small"));
  EXPECT_TRUE(snapshot.nodes.contains(tree / "a/b/c/d/e/big"));
  const DiskUsageNode& deep = snapshot.nodes.at(tree / "a/b/c/d/e");
  EXPECT_TRUE(deep.hasOmittedSmallChildren);
  // The left-out file is still part of the sum, and the folder's own blocks are not.
  EXPECT_EQ(deep.allocatedBytes,
            allocatedOf(tree / "a/b/c/d/e/small") + allocatedOf(tree / "a/b/c/d/e/big"));
  // 10,240 bytes of the left-out file plus 100,000 of the kept one.
  EXPECT_EQ(deep.logicalBytes, 110'240u);

  EXPECT_TRUE(snapshot.nodes.contains(tree / "a/b/c/kept4"));
  EXPECT_FALSE(snapshot.nodes.contains(tree / "a/b/c/d/pruned5"));
  // The flag sits on the folder that lost an entry, here d through pruned5, and does not spread to
  // its parent c. The allowance for small files in a depth 4 folder does not save a small folder.
  EXPECT_TRUE(snapshot.nodes.at(tree / "a/b/c/d").hasOmittedSmallChildren);
  EXPECT_FALSE(snapshot.nodes.at(tree / "a/b/c").hasOmittedSmallChildren);
  EXPECT_EQ(snapshot.root()->allocatedBytes, expectedAllocated(tree.path()));
}

// With the limit raised to 1 MiB, all 30 files in each folder are small. Folder d at depth 4 may
// keep 24 of them, but e at depth 5 keeps none.
TEST(DiskUsageInteractiveScanTests, DepthFourFoldersKeepTheLargestSmallFiles) {
  const TemporaryDirectory tree;
  tree.makeFolder("a/b/c/d/e");
  std::vector<std::pair<std::uint64_t, std::string>> sized;
  for (int index = 1; index <= 30; ++index) {
    const std::string path = tree / "a/b/c/d/f" + std::to_string(index);
    testing::createFile(path, 4'096 * index);
    sized.emplace_back(allocatedOf(path), path);
    testing::createFile(tree / "a/b/c/d/e/f" + std::to_string(index), 4'096 * index);
  }
  // Sorting through reverse iterators puts the largest first, so the rank in this vector is the
  // order in which files earn a place.
  std::sort(sized.rbegin(), sized.rend());
  // Rank 23 is the last file kept and rank 24 the first one dropped. If both took up the same
  // blocks, the tie rule would decide, and the loop below could fail for the wrong reason.
  ASSERT_NE(sized[23].first, sized[24].first) << "the fixture needs distinct sizes";

  const DiskUsageSnapshot snapshot =
      scan(tree.path(), DiskInteractiveScanOptions(96, 1 << 20, 3, 24, 2));
  for (std::size_t rank = 0; rank < sized.size(); ++rank) {
    // Ranks 0 to 23 must have a node and ranks 24 to 29 must not.
    EXPECT_EQ(snapshot.nodes.contains(sized[rank].second), rank < 24) << sized[rank].second;
  }
  EXPECT_TRUE(snapshot.nodes.at(tree / "a/b/c/d").hasOmittedSmallChildren);
  const DiskUsageNode& deeper = snapshot.nodes.at(tree / "a/b/c/d/e");
  EXPECT_TRUE(deeper.children.empty());
  EXPECT_TRUE(deeper.hasOmittedSmallChildren);
  // The small files dropped from both folders remain in the total.
  EXPECT_EQ(snapshot.root()->allocatedBytes, expectedAllocated(tree.path()));
}

TEST(DiskUsageInteractiveScanTests, SmallFilesOfEqualSizeKeepTheFirstListed) {
  const TemporaryDirectory tree;
  const std::string folder = tree.makeFolder("a/b/c/d");
  for (int index = 0; index < 30; ++index) {
    testing::createFile(folder + "/f" + std::to_string(index), 4'096);
  }
  // Deeper than depth 2 the scan keeps the order in which the system lists a folder.
  std::vector<std::string> listed;
  // This listing supplies the expected order, so the folder must not change between here and the
  // scan.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    listed.push_back(entry.path().string());
  }
  ASSERT_EQ(listed.size(), 30u);

  const DiskUsageSnapshot snapshot =
      scan(tree.path(), DiskInteractiveScanOptions(96, 1 << 20, 3, 24, 2));
  const DiskUsageNode& node = snapshot.nodes.at(folder);
  // Compares the order too, not just the membership: the children must be the first 24 names as
  // the system listed them.
  EXPECT_EQ(node.children, std::vector<std::string>(listed.begin(), listed.begin() + 24));
  EXPECT_TRUE(node.hasOmittedSmallChildren);
  for (std::size_t index = 24; index < listed.size(); ++index) {
    EXPECT_FALSE(snapshot.nodes.contains(listed[index])) << listed[index];
  }
}

// Some well-known folder names come first in a fixed order, then the other folders by name, then
// the files.
TEST(DiskUsageInteractiveScanTests, ShallowFoldersListTheUsuallyLargestNamesFirst) {
  const TemporaryDirectory tree;
  for (const char* folder : {"zeta", "Users", "Library", ".cache", "alpha", "Documents"}) {
    tree.makeFolder(folder);
  }
  tree.writeFile("b.txt", "x");
  // A file with a well-known folder name gains nothing from it and is placed among the files,
  // after zeta.
  tree.writeFile("Applications", "x");
  tree.makeFolder("alpha/mid/Music");
  tree.makeFolder("alpha/mid/aaa");
  const DiskUsageSnapshot snapshot = scan(tree.path());
  EXPECT_EQ(snapshot.root()->children,
            (std::vector<std::string>{tree / "Users", tree / "Library", tree / "Documents",
                                      tree / ".cache", tree / "alpha", tree / "zeta",
                                      tree / "Applications", tree / "b.txt"}));
  // The folder mid lies at depth 2, the last depth at which the scan orders the entries itself.
  EXPECT_EQ(snapshot.nodes.at(tree / "alpha/mid").children,
            (std::vector<std::string>{tree / "alpha/mid/Music", tree / "alpha/mid/aaa"}));
}

TEST(DiskUsageInteractiveScanTests, KernelFileSystemsAreNeverRecorded) {
  // A depth limit of 0 lists the entries of "/" without entering its folders, which keeps the scan
  // of a whole machine short. It is also why the root must report depthLimit below.
  const DiskUsageSnapshot whole = scan("/", DiskInteractiveScanOptions(0, 65'536, 3, 24, 2));
  for (const std::string& skipped : DiskUsageScanner::syntheticSkippedPaths()) {
    EXPECT_FALSE(whole.nodes.contains(skipped)) << skipped;
  }
  ASSERT_FALSE(whole.root()->children.empty());
  for (const std::string& child : whole.root()->children) {
    // The last slash must be the first character, as in "/usr". A path joined with a doubled
    // slash, "//usr", would give 1.
    EXPECT_EQ(child.rfind('/'), 0u) << child;
  }
  EXPECT_TRUE(whole.root()->issues.contains(Issue::depthLimit));

  // The skipping goes by full path, not by name: folders called dev and proc elsewhere are scanned
  // like others.
  const TemporaryDirectory tree;
  tree.writeFile("dev/null-like", "x");
  tree.makeFolder("proc");
  const DiskUsageSnapshot fixture = scan(tree.path());
  EXPECT_TRUE(fixture.nodes.contains(tree / "dev/null-like"));
  EXPECT_TRUE(fixture.nodes.contains(tree / "proc"));
}

// Three mounts stand in the tree: another volume on a folder, a second path to the folder
// "shared", and a file of the other volume on top of a file.
TEST(DiskUsageInteractiveScanTests, OtherVolumesAndSecondPathsAreNotCountedAgain) {
  const TemporaryDirectory tree;
  tree.makeFolder("volume");
  tree.writeFile("shared/content", std::string(20'000, 'x'));
  tree.makeFolder("again");
  tree.writeFile("covered", "x");
  EXPECT_TRUE(testing::IsolatedMountChild::run([&]() -> std::string {
    // Both calls run, in this order, before the loop looks at the first result. The first failure
    // text ends the body.
    for (const std::string& failure :
         {testing::IsolatedMountChild::mountTemporaryFileSystem(tree / "volume"),
          testing::IsolatedMountChild::bind(tree / "shared", tree / "again")}) {
      if (!failure.empty()) {
        return failure;
      }
    }
    // A file of the other volume laid over a file of the tree.
    tree.writeFile("volume/payload", std::string(9'000, 'x'));
    // The payload has to be written after the volume is mounted, or the mount would hide it, and
    // it has to exist before it can be bound.
    if (std::string failure =
            testing::IsolatedMountChild::bind(tree / "volume/payload", tree / "covered");
        !failure.empty()) {
      return failure;
    }
    const DiskUsageSnapshot snapshot = scan(tree.path());
    const DiskUsageNode& volume = snapshot.nodes.at(tree / "volume");
    // The mount point keeps a node so that it can be shown, but adds no bytes, and its contents
    // get no nodes.
    if (volume.issues != DiskScanIssueSet{Issue::otherVolume} || volume.allocatedBytes != 0 ||
        snapshot.nodes.contains(tree / "volume/payload")) {
      return "the other volume was entered or not marked";
    }
    if (snapshot.nodes.at(tree / "covered").issues != DiskScanIssueSet{Issue::otherVolume} ||
        snapshot.nodes.at(tree / "covered").allocatedBytes != 0) {
      return "a file of the other volume was counted";
    }
    const DiskUsageNode& shared = snapshot.nodes.at(tree / "shared");
    const DiskUsageNode& again = snapshot.nodes.at(tree / "again");
    // Both paths lead to the same folder, and either may be reached first. The test therefore
    // works out which one was listed and asks that the other be empty, without bytes and without
    // an issue.
    const DiskUsageNode& empty = shared.children.empty() ? shared : again;
    const DiskUsageNode& listed = shared.children.empty() ? again : shared;
    if (listed.children.size() != 1 || !empty.children.empty() || empty.allocatedBytes != 0 ||
        !empty.issues.empty()) {
      return "the folder behind two paths was not listed exactly once";
    }
    // What remains is the root's own blocks and the shared file once. The volume, the covered file
    // and the second path add nothing.
    if (!snapshot.root()->issues.contains(Issue::otherVolume) ||
        snapshot.root()->allocatedBytes !=
            allocatedOf(tree.path()) + allocatedOf(tree / "shared/content")) {
      return "the root total is wrong";
    }
    return {};
  }));
}

TEST(DiskUsageInteractiveScanTests, UnreadableFolderIsMarkedUpToTheRoot) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root to build a folder the unprivileged user cannot read";
  }
  const TemporaryDirectory tree = testing::treeWithLockedFolder();
  EXPECT_TRUE(testing::UnprivilegedChild::run([&]() -> std::string {
    const DiskUsageSnapshot snapshot = scan(tree.path());
    // Set equality asks for unreadable and no other issue, on the locked folder, its parent and
    // the root alike.
    for (const std::string& path : {tree / "open/locked", tree / "open", tree.path()}) {
      if (!snapshot.nodes.contains(path) ||
          snapshot.nodes.at(path).issues != DiskScanIssueSet{Issue::unreadable}) {
        return path + " is not marked unreadable alone";
      }
    }
    if (snapshot.nodes.contains(tree / "open/locked/secret")) {
      return "listed a locked folder";
    }
    // A root that can be examined but not opened.
    const DiskUsageSnapshot locked = scan(tree / "open/locked");
    // As the root of a scan, the locked folder still counts its own blocks, because its status can
    // be read even though its entries cannot.
    if (locked.nodes.size() != 1 || locked.root()->issues != DiskScanIssueSet{Issue::unreadable} ||
        locked.root()->allocatedBytes != allocatedOf(tree / "open/locked")) {
      return "the locked root is not a lone unreadable node with its own blocks";
    }
    return "";
  }));
}

// The options of folderRescan allow depth 6. Folder 6 is still listed, so folder 7 gets a node but
// is not entered, and folder 8 with its file stays unknown.
TEST(DiskUsageInteractiveScanTests, FoldersBeyondTheDepthLimitStayWithZeroSizes) {
  const TemporaryDirectory tree;
  testing::createFile(tree.makeFolder("1/2/3/4/5/6/7/8") + "/file", 50'000);
  const DiskUsageSnapshot snapshot = scan(tree.path(), DiskInteractiveScanOptions::folderRescan());
  expectWellFormed(snapshot);
  const DiskUsageNode& limited = snapshot.nodes.at(tree / "1/2/3/4/5/6/7");
  EXPECT_EQ(limited.issues, DiskScanIssueSet{Issue::depthLimit});
  EXPECT_EQ(limited.allocatedBytes, 0u);
  EXPECT_FALSE(snapshot.nodes.contains(tree / "1/2/3/4/5/6/7/8"));
  // Climbs from folder 6 up to folder 1, since each ancestor must show that something below it was
  // not walked. The root ends the loop and is checked after it.
  for (std::string path = tree / "1/2/3/4/5/6"; path != tree.path();
       path = Path::deletingLastComponent(path)) {
    EXPECT_TRUE(snapshot.nodes.at(path).issues.contains(Issue::depthLimit)) << path;
  }
  EXPECT_TRUE(snapshot.root()->hasTruncatedWalk());
}

TEST(DiskUsageInteractiveScanTests, CancellationMarksTheRootAndEveryFolderNotListed) {
  const TemporaryDirectory tree;
  for (int index = 0; index < 12; ++index) {
    testing::createFile(tree.makeFolder("f" + std::to_string(index)) + "/file", 1'000);
  }
  // One worker polls before each hand-out, around each listing and before each entry, so the
  // scan stops part way through the folders.
  const DiskUsageSnapshot snapshot =
      scan(tree.path(), DiskInteractiveScanOptions(96, 65'536, 3, 24, 1),
           testing::cancelledFromPoll(40));
  expectWellFormed(snapshot);
  EXPECT_TRUE(snapshot.root()->issues.contains(Issue::cancelled));
  int listed = 0;
  int unlisted = 0;
  for (int index = 0; index < 12; ++index) {
    const DiskUsageNode& folder = snapshot.nodes.at(tree / "f" + std::to_string(index));
    // Each folder holds one file at a depth where nothing is left out, so a folder without
    // children is one that was not listed.
    if (folder.children.empty()) {
      EXPECT_TRUE(folder.issues.contains(Issue::cancelled)) << folder.path;
      ++unlisted;
    } else {
      EXPECT_TRUE(folder.issues.empty()) << folder.path;
      ++listed;
    }
  }
  // Both kinds must occur, or the chosen poll fell before or after the listing of the folders and
  // the loop proved little. A change in how often the scan polls may call for another number
  // above.
  EXPECT_GT(listed, 0);
  EXPECT_GT(unlisted, 0);
}

TEST(DiskUsageInteractiveScanTests, PlaceholdersAreRecordedAndNotEntered) {
  const TemporaryDirectory tree;
  tree.writeFile("cloud-folder/content", std::string(9'000, 'x'));
  const std::string deepFile = tree.writeFile("a/b/c/d/e/cloud-file", "x");
  // Enough beside it that its folder is not pruned as small.
  testing::createFile(tree / "a/b/c/d/e/big", 100'000);
  // The probe receives identities, not paths, so those of the two chosen entries are read
  // beforehand.
  const FileIdentity folder = testing::identityOf(tree / "cloud-folder");
  const FileIdentity file = testing::identityOf(deepFile);
  const DiskUsageSnapshot snapshot =
      scan(tree.path(), scope, neverCancelled,
           [&](const FileIdentity& identity) { return identity == folder || identity == file; });
  expectWellFormed(snapshot);
  const DiskUsageNode& placeholderFolder = snapshot.nodes.at(tree / "cloud-folder");
  EXPECT_EQ(placeholderFolder.issues, DiskScanIssueSet{Issue::cloudPlaceholder});
  EXPECT_TRUE(placeholderFolder.children.empty());
  // A small file deep down is kept because of its issue, which stays on it.
  EXPECT_EQ(snapshot.nodes.at(deepFile).issues, DiskScanIssueSet{Issue::cloudPlaceholder});
  EXPECT_TRUE(snapshot.nodes.at(tree / "a/b/c/d/e").issues.empty());
  // This mark comes from cloud-folder, as a folder's issue is passed up. The cloud file's issue is
  // not, which is why its parent e has none.
  EXPECT_EQ(snapshot.root()->issues, DiskScanIssueSet{Issue::cloudPlaceholder});
}

}  // namespace
}  // namespace corvane
