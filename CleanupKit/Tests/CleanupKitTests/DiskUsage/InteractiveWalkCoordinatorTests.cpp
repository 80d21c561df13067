/*
 * Checks the live reports and the results of an interactive folder scan against real temporary
 * trees. One helper builds the coordinator directly, sends a first report, runs the walk and keeps
 * the reports beside the result, so a test can compare the last live view with the finished
 * figures. Another goes through the public scanner to see which snapshots of earlier scans may
 * replace a folder's own listing. Live views are expected to be cut by depth, count and size,
 * while their totals still cover what was cut away.
 */
#include <algorithm>
#include <mutex>

#include <gtest/gtest.h>

#include <CleanupKit/DiskUsage/Detail/InteractiveWalkCoordinator.hpp>
#include <CleanupKit/DiskUsage/DiskUsageScanner.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "DiskUsageTestSupport.hpp"

namespace corvane {
namespace {

using Detail::InteractiveWalkCoordinator;
using Issue = DiskScanIssue;
using testing::allocatedOf;
using testing::neverCancelled;
using testing::TemporaryDirectory;

// The last argument is the number of workers. With a single worker the folders are booked in a
// repeatable order, which the tests that expect exact child lists rely on.
const DiskInteractiveScanOptions oneWorker(96, 65'536, 3, 24, 1);

// The reports stay in order of arrival, and the tests pick them by position: the root alone comes
// first, the finished tree last, and the live views lie between.
struct Recorded {
  std::vector<DiskUsageProgress> reports;
  DiskUsageSnapshot result;
};

// Runs a scan of `root` (with one worker unless `options` say otherwise) and a report after every
// booked folder, so the live reports can be checked at known points.
Recorded scanReportingEveryFolder(const std::string& root,
                                  const std::vector<DiskUsageSnapshot>& seeds = {},
                                  const DiskInteractiveScanOptions& options = oneWorker) {
  Recorded recorded;
  std::mutex reportsLock;
  const DiskUsageProgressHandler record = [&](const DiskUsageProgress& progress) {
    // With several workers reports may arrive from different threads, so the vector is changed
    // under a lock. It is read without one after the run has returned.
    const std::lock_guard lock(reportsLock);
    recorded.reports.push_back(progress);
  };
  const struct stat status = testing::statusOf(root);
  // The map holds pointers into `seeds`, so that vector must outlive the run. For two seeds with
  // the same root path, emplace keeps the first.
  std::unordered_map<std::string, const DiskUsageSnapshot*> seedByPath;
  for (const DiskUsageSnapshot& seed : seeds) {
    seedByPath.emplace(seed.rootPath, &seed);
  }
  // The root's own allocation is passed in, since st_blocks counts units of 512 bytes whatever the
  // block size of the file system. This lets the first report show the root's size before anything
  // is listed.
  InteractiveWalkCoordinator coordinator({root, status.st_dev, testing::identityOf(root),
                                          static_cast<std::uint64_t>(status.st_blocks) * 512},
                                         options, std::move(seedByPath), record, neverCancelled, {},
                                         {});
  // This must come before the run: it makes the report with no entries that
  // FirstReportHoldsTheRootAlone expects at the front.
  coordinator.emitProgressSnapshot(root, true);
  recorded.result = coordinator.run(Detail::MonotonicClock::now());
  return recorded;
}

// The last report made while folders were still being listed.
const DiskUsageSnapshot& lastLiveSnapshot(const Recorded& recorded) {
  // The final report repeats the result, so the live view wanted here is the one before it. Three
  // reports are the least for which that is not also the opening report of the root alone.
  EXPECT_GE(recorded.reports.size(), 3u);
  return recorded.reports[recorded.reports.size() - 2].snapshot;
}

TEST(InteractiveWalkCoordinatorTests, FirstReportHoldsTheRootAlone) {
  const TemporaryDirectory tree;
  tree.writeFile("a/file", "x");
  const Recorded recorded = scanReportingEveryFolder(tree.path());
  const DiskUsageProgress& first = recorded.reports.front();
  EXPECT_EQ(first.entries, 0);
  ASSERT_EQ(first.snapshot.nodes.size(), 1u);
  EXPECT_EQ(*first.snapshot.root(), (DiskUsageNode{.path = tree.path(),
                                                   .isDirectory = true,
                                                   .allocatedBytes = allocatedOf(tree.path()),
                                                   .issues = {Issue::inProgress}}));
}

// Sizes repeat after a hundred folders, so each size occurs three times. A cut at 64 is 21 full
// groups and one folder more, so it falls among three equals: one is shown and two are left out.
TEST(InteractiveWalkCoordinatorTests, LiveReportShowsTheLargestOfManyFolders) {
  const TemporaryDirectory tree;
  for (int index = 0; index < 300; ++index) {
    const std::string folder = tree.makeFolder("f" + std::to_string(index));
    testing::createFile(folder + "/content", 4'096 * (1 + index % 100));
  }
  const Recorded recorded = scanReportingEveryFolder(tree.path());
  const DiskUsageSnapshot& live = lastLiveSnapshot(recorded);
  const std::vector<std::string>& shown = live.root()->children;
  ASSERT_EQ(shown.size(), 64u);
  // Starting from the largest value lets the first shown folder set the minimum.
  std::uint64_t smallestShown = UINT64_MAX;
  for (const std::string& path : shown) {
    const DiskUsageNode& node = live.nodes.at(path);
    EXPECT_EQ(node.issues, DiskScanIssueSet{Issue::inProgress});
    // Each folder holds a single file, so once it is booked its live total is already final,
    // although the node is still marked as in progress.
    EXPECT_EQ(node.allocatedBytes, recorded.result.nodes.at(path).allocatedBytes);
    smallestShown = std::min(smallestShown, node.allocatedBytes);
  }
  for (const std::string& path : recorded.result.root()->children) {
    if (std::find(shown.begin(), shown.end(), path) == shown.end()) {
      // Equality must be allowed, because folders as large as the smallest shown one are left out
      // too.
      EXPECT_LE(recorded.result.nodes.at(path).allocatedBytes, smallestShown) << path;
    }
  }
}

// Three rules are checked in one tree: folders that hold nothing are not shown, a folder shows at
// most 16 files, and the files shown run from the largest down.
TEST(InteractiveWalkCoordinatorTests, LiveReportLeavesOutEmptyFoldersAndCapsFiles) {
  const TemporaryDirectory tree;
  for (const char* empty : {"a/empty1", "a/empty2"}) {
    tree.makeFolder(empty);
  }
  testing::createFile(tree.makeFolder("a/full") + "/content", 5'000);
  tree.makeFolder("many");
  tree.makeFolder("few");
  std::vector<std::string> manyFiles;
  for (int index = 0; index < 20; ++index) {
    // Counting from 100 gives every name three digits, so order by name equals order of creation.
    // The 16 files expected from the 20 made are therefore file100 to file115.
    manyFiles.push_back(tree / "many/file" + std::to_string(100 + index));
    testing::createFile(manyFiles.back(), 4'000);
    if (index < 10) {
      // Sizes fall from 9,000 to 4,500 bytes as the names rise, so file100 must come first and
      // file109 last. Files that round up to the same allocation keep their order by name, which
      // gives the same sequence.
      testing::createFile(tree / "few/file" + std::to_string(100 + index), 9'000 - 500 * index);
    }
  }
  // This is the eleventh file in a folder that stays below the cap of 16, so a list of ten shows
  // that it was left out for being empty.
  testing::createFile(tree / "few/empty", 0);
  const Recorded recorded = scanReportingEveryFolder(tree.path());
  const DiskUsageSnapshot& live = lastLiveSnapshot(recorded);

  EXPECT_EQ(live.nodes.at(tree / "a").children, std::vector<std::string>{tree / "a/full"});
  // Equal sizes keep the listing order, which at this depth is by name.
  EXPECT_EQ(live.nodes.at(tree / "many").children,
            std::vector<std::string>(manyFiles.begin(), manyFiles.begin() + 16));
  const std::vector<std::string>& few = live.nodes.at(tree / "few").children;
  EXPECT_EQ(few.size(), 10u);
  EXPECT_EQ(few.front(), tree / "few/file100");
  EXPECT_EQ(few.back(), tree / "few/file109");
  for (const std::string& file : few) {
    EXPECT_TRUE(live.nodes.at(file).issues.contains(Issue::inProgress));
  }
}

// The live depth here is 3. The folder at depth 3 still lists its child, that child at depth 4
// appears without children, and depth 5 is absent. The root's total nevertheless includes the
// 100,000 byte file at the bottom.
TEST(InteractiveWalkCoordinatorTests, LiveReportStopsAtTheLiveDepth) {
  const TemporaryDirectory tree;
  testing::createFile(tree.makeFolder("1/2/3/4/5") + "/file", 100'000);
  const Recorded recorded = scanReportingEveryFolder(tree.path());
  const DiskUsageSnapshot& live = lastLiveSnapshot(recorded);
  EXPECT_EQ(live.nodes.at(tree / "1/2/3").children, std::vector<std::string>{tree / "1/2/3/4"});
  EXPECT_TRUE(live.nodes.at(tree / "1/2/3/4").children.empty());
  EXPECT_FALSE(live.nodes.contains(tree / "1/2/3/4/5"));
  EXPECT_EQ(live.root()->allocatedBytes, recorded.result.root()->allocatedBytes);
}

// The order of booking is not repeatable with four workers, so this test checks rules that hold
// for every report instead of exact contents. The folders reach below the live depth, so sizes
// found deeper down must still be added to ancestors that are shown.
TEST(InteractiveWalkCoordinatorTests, LiveReportsOfParallelWorkersHoldOnlyWhatWasBooked) {
  const TemporaryDirectory tree;
  for (int top = 0; top < 6; ++top) {
    for (int middle = 0; middle < 6; ++middle) {
      const std::string folder = tree.makeFolder("t" + std::to_string(top) + "/m" +
                                                 std::to_string(middle) + "/deep/deeper/deepest");
      testing::createFile(folder + "/file", 4'096 * (1 + (top * 6 + middle) % 9));
      testing::createFile(tree / "t" + std::to_string(top) + "/f" + std::to_string(middle), 8'192);
    }
  }
  const Recorded recorded =
      scanReportingEveryFolder(tree.path(), {}, DiskInteractiveScanOptions(96, 65'536, 3, 24, 4));
  ASSERT_GE(recorded.reports.size(), 3u);
  const DiskUsageNodeMap& final = recorded.reports.back().snapshot.nodes;
  // The last report is left out because it is the one compared against. Adding one to the index,
  // rather than subtracting one from the size, avoids wrapping below zero.
  for (std::size_t index = 0; index + 1 < recorded.reports.size(); ++index) {
    const DiskUsageSnapshot& live = recorded.reports[index].snapshot;
    ASSERT_NE(live.root(), nullptr);
    for (const DiskUsageNode& node : live.nodes) {
      const std::string& path = node.path;
      ASSERT_TRUE(final.contains(path)) << path;
      // Running totals only grow towards the result.
      EXPECT_LE(node.allocatedBytes, final.at(path).allocatedBytes) << path;
      // A reader follows child paths through the node map, so a live view must not list a child
      // that it does not hold.
      for (const std::string& child : node.children) {
        EXPECT_TRUE(live.nodes.contains(child)) << path << " lists " << child;
      }
    }
  }
  EXPECT_EQ(recorded.result.root()->allocatedBytes, final.at(tree.path()).allocatedBytes);
}

// The two entries are the folder and its file; the root is not counted, just as the first report
// starts at zero.
TEST(InteractiveWalkCoordinatorTests, FinalReportIsTheResultMarkedInProgress) {
  const TemporaryDirectory tree;
  testing::createFile(tree.makeFolder("a") + "/file", 10'000);
  const Recorded recorded = scanReportingEveryFolder(tree.path());
  const DiskUsageProgress& last = recorded.reports.back();
  EXPECT_EQ(last.entries, 2);
  EXPECT_EQ(last.currentPath, tree.path());
  EXPECT_EQ(last.snapshot.elapsed, 0);
  EXPECT_EQ(last.snapshot.root()->issues, DiskScanIssueSet{Issue::inProgress});
  EXPECT_TRUE(recorded.result.root()->issues.empty());
  DiskUsageSnapshot unmarked = last.snapshot;
  // Removing the mark from the root alone makes the node maps equal, so no other node of the final
  // report differs from the result.
  unmarked.nodes.at(tree.path()).issues.erase(Issue::inProgress);
  EXPECT_EQ(unmarked.nodes, recorded.result.nodes);
}

// A snapshot of an earlier scan of `path`: its root with the given figures and one marker file
// that no scan of the real folder would produce.
DiskUsageSnapshot seedFor(const std::string& path, std::uint64_t bytes,
                          DiskScanIssueSet issues = {}, const std::string& marker = "seeded") {
  // The logical size is set to half the allocated size, so a test can tell if the two were
  // swapped, and the flag for omitted children is set so that its survival can be checked.
  DiskUsageSnapshot seed{path, {}, Clock::WallTime(), 0.5};
  const std::string markerPath = path + "/" + marker;
  seed.nodes.insertOrAssign(DiskUsageNode{.path = path,
                                          .isDirectory = true,
                                          .allocatedBytes = bytes,
                                          .logicalBytes = bytes / 2,
                                          .children = {markerPath},
                                          .issues = issues,
                                          .hasOmittedSmallChildren = true});
  seed.nodes.insertOrAssign(DiskUsageNode{.path = markerPath, .allocatedBytes = bytes});
  return seed;
}

// Passes the seeds on as given, unlike scanReportingEveryFolder, which builds the map itself. The
// choice among unsuitable, nested or repeated seeds is thus made by the code under test.
DiskUsageSnapshot scanWithSeeds(const std::string& root,
                                const std::vector<DiskUsageSnapshot>& seeds) {
  return DiskUsageScanner::scanInteractive(root, DiskInteractiveScanOptions(96, 65'536, 3, 24, 2),
                                           seeds, {}, neverCancelled);
}

TEST(InteractiveWalkCoordinatorTests, SeedsStandInForTheirFolders) {
  const TemporaryDirectory tree;
  testing::createFile(tree.makeFolder("cached") + "/real", 4'000);
  testing::createFile(tree / "top", 4'000);

  const DiskUsageSnapshot result = scanWithSeeds(tree.path(), {seedFor(tree / "cached", 1 << 20)});
  EXPECT_TRUE(result.nodes.contains(tree / "cached/seeded"));
  EXPECT_FALSE(result.nodes.contains(tree / "cached/real"));
  const DiskUsageNode& cached = result.nodes.at(tree / "cached");
  EXPECT_EQ(cached.allocatedBytes, 1u << 20);
  EXPECT_TRUE(cached.hasOmittedSmallChildren);
  // The seed's figure replaces everything about the folder, including its own blocks, so neither
  // those nor the 4,000 bytes of the real file are added. In the logical total, folders add
  // nothing: 4,000 from the top file and half of the seed's 1 << 20.
  EXPECT_EQ(result.root()->allocatedBytes,
            allocatedOf(tree.path()) + allocatedOf(tree / "top") + (1u << 20));
  EXPECT_EQ(result.root()->logicalBytes, 4'000u + (1u << 19));
}

// Each case scans the same tree. Finding the real inner file means the seed was refused; finding a
// marker, or missing the real file, means a seed was used. The nested case shows that the outer
// seed wins even when given second, and the repeated case that the first one wins.
TEST(InteractiveWalkCoordinatorTests, SeedsThatCannotStandInAreIgnored) {
  const TemporaryDirectory tree;
  testing::createFile(tree.makeFolder("cached/inner") + "/real", 4'000);
  const TemporaryDirectory elsewhere;
  // The seed claims to be a file while a folder stands at that path on disk, so it cannot describe
  // that folder.
  DiskUsageSnapshot fileSeed = seedFor(tree / "cached", 100);
  fileSeed.nodes.at(tree / "cached").isDirectory = false;
  struct Case {
    const char* name;
    std::vector<DiskUsageSnapshot> seeds;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  const std::vector<Case> cases = {
      {"truncated",
       {seedFor(tree / "cached", 100, {Issue::timeLimit})},
       {tree / "cached/inner/real"},
       {tree / "cached/seeded"}},
      {"still in progress",
       {seedFor(tree / "cached", 100, {Issue::inProgress})},
       {tree / "cached/inner/real"},
       {tree / "cached/seeded"}},
      {"root not a folder", {fileSeed}, {tree / "cached/inner/real"}, {tree / "cached/seeded"}},
      {"the scan root",
       {seedFor(tree.path(), 100)},
       {tree / "cached/inner/real"},
       {tree / "seeded"}},
      {"outside the root", {seedFor(elsewhere.path(), 100)}, {tree / "cached/inner/real"}, {}},
      {"inner given first",
       {seedFor(tree / "cached/inner", 100, {}, "inner-marker"),
        seedFor(tree / "cached", 100, {}, "outer-marker")},
       {tree / "cached/outer-marker"},
       {tree / "cached/inner/inner-marker", tree / "cached/inner/real"}},
      {"same path twice",
       {seedFor(tree / "cached", 100, {}, "first"), seedFor(tree / "cached", 100, {}, "second")},
       {tree / "cached/first"},
       {tree / "cached/second"}},
      {"unclean path with an unclean issue",
       {seedFor(tree / "cached/./inner", 100, {Issue::unreadable})},
       {},
       {tree / "cached/inner/real"}},
  };
  for (const Case& test : cases) {
    const DiskUsageSnapshot result = scanWithSeeds(tree.path(), test.seeds);
    for (const std::string& path : test.present) {
      EXPECT_TRUE(result.nodes.contains(path)) << test.name << ": " << path;
    }
    for (const std::string& path : test.absent) {
      EXPECT_FALSE(result.nodes.contains(path)) << test.name << ": " << path;
    }
  }
}

// The seed has 30 children in rising order of size, and the live view shows the 24 largest, from
// c29 down to c6. Nodes from the seed are not marked as in progress, since their figures are
// already complete.
TEST(InteractiveWalkCoordinatorTests, LiveReportShowsAShallowViewOfMountedSeeds) {
  const TemporaryDirectory tree;
  tree.makeFolder("cached");
  const std::string root = tree / "cached";
  DiskUsageSnapshot seed{root, {}, Clock::WallTime(), 1};
  DiskUsageNode seedRoot{.path = root, .isDirectory = true, .issues = {Issue::unreadable}};
  for (int index = 0; index < 30; ++index) {
    const std::string child = root + "/c" + std::to_string(index);
    const std::string grandchild = child + "/g";
    seed.nodes.insertOrAssign(DiskUsageNode{.path = child,
                                            .isDirectory = true,
                                            .allocatedBytes = static_cast<std::uint64_t>(index),
                                            .children = {grandchild}});
    seed.nodes.insertOrAssign(DiskUsageNode{.path = grandchild, .allocatedBytes = 1});
    seedRoot.children.push_back(child);
    seedRoot.allocatedBytes += static_cast<std::uint64_t>(index) + 1;
  }
  // The root node goes in last because the loop above was still filling its children and total,
  // which comes to 465 bytes.
  seed.nodes.insertOrAssign(seedRoot);

  const Recorded recorded = scanReportingEveryFolder(tree.path(), {seed});
  const DiskUsageSnapshot& live = lastLiveSnapshot(recorded);
  const DiskUsageNode& shown = live.nodes.at(root);
  EXPECT_EQ(shown.issues, DiskScanIssueSet{Issue::unreadable});
  EXPECT_EQ(shown.allocatedBytes, seedRoot.allocatedBytes);
  ASSERT_EQ(shown.children.size(), 24u);
  EXPECT_EQ(shown.children.front(), root + "/c29");
  EXPECT_EQ(shown.children.back(), root + "/c6");
  EXPECT_EQ(live.nodes.at(root + "/c29").children, std::vector<std::string>{root + "/c29/g"});
  EXPECT_TRUE(live.nodes.at(root + "/c29/g").issues.empty());
  EXPECT_FALSE(live.nodes.contains(root + "/c0"));
  // The result holds the seed's nodes unchanged.
  EXPECT_EQ(recorded.result.nodes.at(root + "/c0"), seed.nodes.at(root + "/c0"));
  // An issue recorded in a seed also reaches the root of the new scan, so an incomplete part is
  // not hidden by reuse.
  EXPECT_EQ(recorded.result.root()->issues, DiskScanIssueSet{Issue::unreadable});
}

}  // namespace
}  // namespace corvane
