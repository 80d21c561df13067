// A walk that takes recorded folder figures must read, at the root and the two levels below it,
// exactly what a walk that lists everything reads: the same sizes, types and issues, whatever the
// budget, and it must not trust a folder that changed after it was recorded.
#include <algorithm>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include <CleanupKit/DiskUsage/DiskUsageScanner.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "DiskUsageTestSupport.hpp"

namespace corvane {
namespace {

using testing::neverCancelled;
using testing::TemporaryDirectory;

constexpr std::uint64_t notableBytes = 32 * 1024;
using testing::generousBudget;

// What the large-file step reads from a root's walk: the root, its entries, and the files
// directly inside each of its folders that allocate at least the notable size.
std::vector<std::string> topLevelsOf(const DiskUsageSnapshot& snapshot) {
  const auto describe = [](const DiskUsageNode& node) {
    std::string issues;
    for (const DiskScanIssue issue : allCases<DiskScanIssue>()) {
      if (node.issues.contains(issue)) {
        issues += " issue" + std::to_string(static_cast<int>(issue));
      }
    }
    return node.path + (node.isDirectory ? " dir" : "") + (node.isSymbolicLink ? " link" : "") +
           " " + std::to_string(node.allocatedBytes) + "/" + std::to_string(node.logicalBytes) +
           issues;
  };
  std::vector<std::string> lines;
  const DiskUsageNode* root = snapshot.root();
  if (root == nullptr) {
    return lines;
  }
  lines.push_back(describe(*root));
  for (const DiskUsageNode& child : snapshot.children(snapshot.rootPath)) {
    lines.push_back(describe(child));
    for (const DiskUsageNode& inner : snapshot.children(child.path)) {
      if (!inner.isDirectory && inner.allocatedBytes >= notableBytes) {
        lines.push_back("  " + describe(inner));
      }
    }
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

class MeasuredFoldersWalkTests : public ::testing::Test {
 protected:
  TemporaryDirectory root;
  MeasuredFolders measured{notableBytes};

  // Folders at the first, second and third level, nested files of every size around the notable
  // one, a link, an empty folder and a deep chain.
  void SetUp() override {
    root.writeFile("tree/apps/big.bin", std::string(64 * 1024, 'b'));
    root.writeFile("tree/apps/edge.bin", std::string(notableBytes, 'e'));
    root.writeFile("tree/apps/small.txt", "small");
    root.makeLink("tree/apps/latest", "big.bin");
    root.writeFile("tree/apps/nested/inner.bin", std::string(96 * 1024, 'i'));
    root.writeFile("tree/apps/a/b/c/d/deep.bin", std::string(40 * 1024, 'd'));
    root.makeFolder("tree/apps/empty");
    root.writeFile("tree/logs/2024/run.log", std::string(48 * 1024, 'l'));
    root.writeFile("tree/logs/2025/run.log", std::string(8 * 1024, 'l'));
    root.writeFile("tree/logs/top.log", std::string(36 * 1024, 't'));
    root.writeFile("tree/loose.bin", std::string(50 * 1024, 'x'));
    root.writeFile("tree/unmeasured/part/file.bin", std::string(12 * 1024, 'u'));
  }

  [[nodiscard]] std::string tree(std::string_view relative = {}) const {
    return relative.empty() ? root / "tree" : root / ("tree/" + std::string(relative));
  }

  // Sums the folders as the junk scan's item steps would, keeping their records.
  void measure(const std::vector<std::string>& relatives) {
    for (const std::string& relative : relatives) {
      const DiskUsageScanner::CountedAllocatedSum recorded =
          DiskUsageScanner::sumAllocatedBytesRecording(tree(relative), generousBudget,
                                                       neverCancelled, measured);
      EXPECT_EQ(recorded, DiskUsageScanner::sumAllocatedBytesCountingEntries(
                              tree(relative), generousBudget, neverCancelled))
          << relative;
    }
  }

  void expectSameTopLevels(const DiskScanBudget& budget) {
    const DiskUsageSnapshot plain = DiskUsageScanner::scan(tree(), budget, neverCancelled);
    const DiskUsageSnapshot shared =
        DiskUsageScanner::scan(tree(), budget, neverCancelled, measured);
    testing::expectWellFormed(shared);
    EXPECT_EQ(topLevelsOf(shared), topLevelsOf(plain))
        << "entries " << budget.maxEntries() << ", depth " << budget.maxDepth();
  }
};

TEST_F(MeasuredFoldersWalkTests, RecordedFoldersGiveTheTopLevelsOfAFullWalkAtEveryBudget) {
  measure({"apps", "logs/2024", "logs/2025"});
  ASSERT_EQ(measured.size(), 3U);
  const DiskUsageSnapshot plain = DiskUsageScanner::scan(tree(), generousBudget, neverCancelled);
  const DiskUsageSnapshot shared =
      DiskUsageScanner::scan(tree(), generousBudget, neverCancelled, measured);
  EXPECT_EQ(topLevelsOf(shared), topLevelsOf(plain));
  // The records were taken: nothing below them was listed, yet the notable direct files are
  // there.
  EXPECT_FALSE(shared.nodes.contains(tree("apps/nested/inner.bin")));
  EXPECT_FALSE(shared.nodes.contains(tree("logs/2025/run.log")));
  EXPECT_TRUE(shared.nodes.contains(tree("logs/2024/run.log")));
  EXPECT_TRUE(shared.nodes.contains(tree("apps/big.bin")));
  EXPECT_TRUE(shared.nodes.contains(tree("apps/edge.bin")));
  EXPECT_FALSE(shared.nodes.contains(tree("apps/small.txt")));
  EXPECT_TRUE(shared.nodes.at(tree("apps")).hasOmittedSmallChildren);
  EXPECT_LT(shared.nodes.size(), plain.nodes.size());

  // Every entry limit, including those that end the walk inside a recorded folder, right after
  // its last entry and right after it, and every depth limit.
  const std::int64_t allEntries = static_cast<std::int64_t>(plain.nodes.size()) - 1;
  for (std::int64_t limit = 1; limit <= allEntries + 2; ++limit) {
    expectSameTopLevels(DiskScanBudget(limit, 64, 60));
  }
  for (std::int64_t depth = 0; depth <= 7; ++depth) {
    expectSameTopLevels(DiskScanBudget(100'000, depth, 60));
  }
}

TEST_F(MeasuredFoldersWalkTests, AFolderChangedAfterItsRecordIsListedAgain) {
  measure({"apps", "logs"});
  struct Change {
    std::string name;
    std::function<void()> apply;
    // A small file below the changed folder that only a new listing finds.
    std::string listedPath;
  };
  const std::vector<Change> changes = {
      {"a notable file added directly inside",
       [&] { root.writeFile("tree/apps/new.bin", std::string(80 * 1024, 'n')); },
       "apps/nested/inner.bin"},
      {"a file removed directly inside",
       [&] { ASSERT_EQ(::unlink(tree("logs/top.log").c_str()), 0); }, "logs/2024/run.log"},
      {"the folder replaced by another of the same name",
       [&] {
         ASSERT_EQ(::rename(tree("apps").c_str(), (root / "apps-old").c_str()), 0);
         root.writeFile("tree/apps/other.bin", std::string(70 * 1024, 'o'));
         root.writeFile("tree/apps/other.txt", "other");
       },
       "apps/other.txt"},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    change.apply();
    expectSameTopLevels(generousBudget);
    const DiskUsageSnapshot shared =
        DiskUsageScanner::scan(tree(), generousBudget, neverCancelled, measured);
    EXPECT_TRUE(shared.nodes.contains(tree(change.listedPath)));
    measure({"apps", "logs"});
  }
}

TEST_F(MeasuredFoldersWalkTests, OnlyCompleteWalksWithoutSharedFilesAreRecorded) {
  // A second hard link, inside or outside the folder, makes its bytes depend on which link a
  // walk meets first.
  root.writeFile("tree/linked/data.bin", std::string(64 * 1024, 'h'));
  ASSERT_EQ(::link(tree("linked/data.bin").c_str(), tree("loose-link.bin").c_str()), 0);
  // A walk cut short by its budget, and a file, are never records.
  measure({"linked", "loose.bin"});
  (void)DiskUsageScanner::sumAllocatedBytesRecording(tree("apps"), DiskScanBudget(3, 64, 60),
                                                     neverCancelled, measured);
  (void)DiskUsageScanner::sumAllocatedBytesRecording(tree("apps"), DiskScanBudget(100, 1, 60),
                                                     neverCancelled, measured);
  EXPECT_EQ(measured.size(), 0U);
  expectSameTopLevels(generousBudget);

  measure({"apps"});
  EXPECT_EQ(measured.size(), 1U);
  expectSameTopLevels(generousBudget);
}

}  // namespace
}  // namespace corvane
