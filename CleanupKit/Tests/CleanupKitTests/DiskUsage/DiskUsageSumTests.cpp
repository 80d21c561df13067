/*
 * Checks the scan that reduces a tree to allocated bytes, a completeness flag and a count of
 * visited entries. Each test builds real files and derives the expected bytes from the paths that
 * should count, so no block size is assumed. The root's own blocks belong to the sum, but the root
 * is not one of the counted entries. Budgets give the entry, depth and time limits in that order.
 * Checks that run in a child process return an empty string for success and a description for
 * failure.
 */
#include <gtest/gtest.h>

#include <CleanupKit/DiskUsage/DiskUsageScanner.hpp>
#include <TestSupport/IsolatedMountChild.hpp>
#include <TestSupport/TemporaryDirectory.hpp>
#include <TestSupport/UnprivilegedChild.hpp>

#include "DiskUsageTestSupport.hpp"

namespace corvane {
namespace {

using DiskUsageScanner::CountedAllocatedSum;
using DiskUsageScanner::sumAllocatedBytesCountingEntries;
using testing::allocatedOf;
using testing::neverCancelled;
using testing::TemporaryDirectory;

using testing::generousBudget;

TEST(DiskUsageSumTests, CountsEveryBlockOnceAndNeverFollowsLinks) {
  const TemporaryDirectory tree;
  const std::string big = tree.writeFile("a/big", std::string(40'000, 'x'));
  tree.writeFile("a/b/small", "hello");
  testing::hardLink(big, tree / "a/b/second-link");
  tree.makeFolder("elsewhere");
  tree.writeFile("elsewhere/huge", std::string(200'000, 'y'));
  const std::string link = tree.makeLink("a/to-elsewhere", tree / "elsewhere");

  // "second-link" shares its blocks with "big" and so adds no bytes, but it is still an entry:
  // "big", "b", "small", "second-link" and "to-elsewhere" make 5. The link counts with its own
  // blocks, not the 200,000 bytes behind it.
  const std::uint64_t expected = allocatedOf(tree / "a") + allocatedOf(big) +
                                 allocatedOf(tree / "a/b") + allocatedOf(tree / "a/b/small") +
                                 allocatedOf(link);
  EXPECT_EQ(sumAllocatedBytesCountingEntries(tree / "a", generousBudget, neverCancelled),
            (CountedAllocatedSum{expected, true, 5}));
  // The variant without an entry count must agree, and the trailing slash on the root must make no
  // difference.
  EXPECT_EQ(DiskUsageScanner::sumAllocatedBytes(tree / "a/", generousBudget, neverCancelled),
            (DiskUsageScanner::AllocatedSum{expected, true}));
}

TEST(DiskUsageSumTests, RootsThatAreNotFoldersAreNotListed) {
  const TemporaryDirectory tree;
  const std::string file = tree.writeFile("file", std::string(9'000, 'x'));
  const std::string link = tree.makeLink("link", tree.path());
  const DiskScanBudget noTime(10, 10, 0);
  struct Case {
    const char* name;
    std::string root;
    DiskScanBudget budget;
    CountedAllocatedSum expected;
  };
  // A file or link has nothing to list, so its sum is complete even with no time. A folder without
  // time still reports its own blocks but is incomplete, and a missing root gives zero bytes and
  // is incomplete as well.
  const Case cases[] = {
      {"file", file, generousBudget, {allocatedOf(file), true, 0}},
      {"file without time", file, noTime, {allocatedOf(file), true, 0}},
      {"link to a folder", link, generousBudget, {allocatedOf(link), true, 0}},
      {"missing", tree / "missing", generousBudget, {0, false, 0}},
      {"folder without time", tree.path(), noTime, {allocatedOf(tree.path()), false, 0}},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(sumAllocatedBytesCountingEntries(test.root, test.budget, neverCancelled),
              test.expected)
        << test.name;
  }
}

TEST(DiskUsageSumTests, EntryBudgetStopsWhenTheWalkComesBackForMore) {
  const TemporaryDirectory tree;
  for (int index = 0; index < 6; ++index) {
    tree.writeFile("f" + std::to_string(index), "x");
  }
  // Six files use up a budget of 6 exactly, and the walk stops before it can learn that the
  // listing has ended. A budget of 7 leaves room to reach the end, with the same bytes.
  const CountedAllocatedSum exact =
      sumAllocatedBytesCountingEntries(tree.path(), DiskScanBudget(6, 4, 60), neverCancelled);
  EXPECT_FALSE(exact.isComplete);
  EXPECT_EQ(exact.entriesVisited, 6);
  const CountedAllocatedSum roomy =
      sumAllocatedBytesCountingEntries(tree.path(), DiskScanBudget(7, 4, 60), neverCancelled);
  EXPECT_TRUE(roomy.isComplete);
  EXPECT_EQ(roomy.allocatedBytes, exact.allocatedBytes);
}

TEST(DiskUsageSumTests, DepthLimitCountsOnlyTheFoldersOwnBlocks) {
  const TemporaryDirectory tree;
  tree.writeFile("top", "x");
  tree.writeFile("sub/inner", std::string(50'000, 'x'));
  const CountedAllocatedSum sum =
      sumAllocatedBytesCountingEntries(tree.path(), DiskScanBudget(100, 0, 60), neverCancelled);
  // At depth 0 the root is listed but "sub" is not entered: "top" and "sub" are the 2 entries, and
  // the 50,000 bytes of "inner" are absent.
  EXPECT_EQ(sum, (CountedAllocatedSum{allocatedOf(tree.path()) + allocatedOf(tree / "top") +
                                          allocatedOf(tree / "sub"),
                                      false, 2}));

  // The depth limit only costs completeness when there is a folder it keeps the walk out of.
  const TemporaryDirectory flat;
  flat.writeFile("only", "x");
  EXPECT_TRUE(
      sumAllocatedBytesCountingEntries(flat.path(), DiskScanBudget(100, 0, 60), neverCancelled)
          .isComplete);
}

TEST(DiskUsageSumTests, CancellationIsPolledBeforeEveryEntry) {
  const TemporaryDirectory tree;
  for (const char* name : {"a", "b", "c", "d", "e"}) {
    tree.writeFile(name, "x");
  }
  EXPECT_EQ(sumAllocatedBytesCountingEntries(tree.path(), generousBudget, [] { return true; }),
            (CountedAllocatedSum{allocatedOf(tree.path()), false, 0}));
  // "." and ".." take a poll each wherever the listing puts them.
  const CountedAllocatedSum sum =
      sumAllocatedBytesCountingEntries(tree.path(), generousBudget, testing::cancelledFromPoll(4));
  // Three polls pass before the fourth cancels. If both dot entries come first, one file is
  // visited; if neither does, three are.
  EXPECT_FALSE(sum.isComplete);
  EXPECT_GE(sum.entriesVisited, 1);
  EXPECT_LE(sum.entriesVisited, 3);
}

TEST(DiskUsageSumTests, PlaceholdersAndVanishedEntriesMakeTheSumIncomplete) {
  const TemporaryDirectory tree;
  const std::string placeholder = tree.writeFile("placeholder/content", "x");
  const FileIdentity identity = testing::identityOf(tree / "placeholder");
  // The probe recognises the folder by its identity rather than its path, so it answers the same
  // whether the folder is met during a walk or given as the root.
  const DatalessProbe dataless = [identity](const FileIdentity& probed) {
    return probed == identity;
  };
  const CountedAllocatedSum sum =
      sumAllocatedBytesCountingEntries(tree.path(), generousBudget, neverCancelled, dataless);
  // The placeholder counts as the single entry with its own blocks, and its content is never
  // listed.
  EXPECT_EQ(sum, (CountedAllocatedSum{allocatedOf(tree.path()) + allocatedOf(tree / "placeholder"),
                                      false, 1}));
  // As the root it is not an entry, so the count drops to 0.
  EXPECT_EQ(sumAllocatedBytesCountingEntries(tree / "placeholder", generousBudget, neverCancelled,
                                             dataless),
            (CountedAllocatedSum{allocatedOf(tree / "placeholder"), false, 0}));

  // The listing is buffered on the first read, so entries removed after it still come up and
  // then cannot be examined.
  const TemporaryDirectory vanishing;
  for (const char* name : {"a", "b", "c", "d"}) {
    vanishing.writeFile(name, "x");
  }
  const CountedAllocatedSum afterRemoval = sumAllocatedBytesCountingEntries(
      vanishing.path(), generousBudget, testing::cancelledFromPoll(0, [&](int call) {
        // The first poll comes before anything is read, so the second is the earliest moment at
        // which the names are already buffered.
        if (call == 2) {
          for (const char* name : {"a", "b", "c", "d"}) {
            ::unlink((vanishing / name).c_str());
          }
        }
      }));
  // At most one file can have been examined before the second poll, so at least three are gone
  // when their turn comes. They still count as visited.
  EXPECT_FALSE(afterRemoval.isComplete);
  EXPECT_EQ(afterRemoval.entriesVisited, 4);
}

TEST(DiskUsageSumTests, UnreadableFolderCountsItsOwnBlocksOnly) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root to build a folder the unprivileged user cannot read";
  }
  const TemporaryDirectory tree = testing::treeWithLockedFolder();
  // The locked folder's own blocks can be read through its parent, so they count although its
  // contents cannot be listed.
  const std::uint64_t expected = allocatedOf(tree.path()) + allocatedOf(tree / "open") +
                                 allocatedOf(tree / "open/file") +
                                 allocatedOf(tree / "open/locked");
  EXPECT_TRUE(testing::UnprivilegedChild::run([&]() -> std::string {
    const CountedAllocatedSum sum =
        sumAllocatedBytesCountingEntries(tree.path(), generousBudget, neverCancelled);
    if (sum != CountedAllocatedSum{expected, false, 3}) {
      return "sum " + std::to_string(sum.allocatedBytes) + " complete " +
             std::to_string(sum.isComplete) + " entries " + std::to_string(sum.entriesVisited);
    }
    return {};
  }));
}

TEST(DiskUsageSumTests, AnotherVolumeInsideTheTreeCountsNothing) {
  const TemporaryDirectory tree;
  tree.writeFile("file", "x");
  tree.makeFolder("mounted");
  // The mount point is left out altogether, since once mounted it belongs to the other volume.
  const std::uint64_t expected = allocatedOf(tree.path()) + allocatedOf(tree / "file");
  EXPECT_TRUE(testing::IsolatedMountChild::run([&]() -> std::string {
    if (std::string failure =
            testing::IsolatedMountChild::mountTemporaryFileSystem(tree / "mounted");
        !failure.empty()) {
      return failure;
    }
    // Written after mounting, so the payload lies on the mounted file system and not in the folder
    // beneath it.
    tree.writeFile("mounted/payload", std::string(8000, 'x'));
    const CountedAllocatedSum sum =
        sumAllocatedBytesCountingEntries(tree.path(), generousBudget, neverCancelled);
    // The 2 entries are "file" and the mount point, which is visited but adds no bytes and makes
    // the sum incomplete.
    if (sum != CountedAllocatedSum{expected, false, 2}) {
      return "sum " + std::to_string(sum.allocatedBytes) + " complete " +
             std::to_string(sum.isComplete);
    }
    return {};
  }));
}

}  // namespace
}  // namespace corvane
