// Folding a depth-limited folder rescan into the shown map: complete shown nodes keep their
// sizes against truncated rescan nodes but learn their new children; everything else is replaced
// or joins.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Tests/CorvaneTests/Views/DiskMap/DiskMapSnapshotBuilder.hpp"
#include "Views/DiskMap/Detail/DiskMapExpansionMerge.hpp"

namespace corvane {
namespace {

using testing::DiskMapSnapshotBuilder;

// Merges a rescan of /r/a into a shown map of /r, once per table row, and checks which side wins.
// A row sets the issues and the omission flag of /r/a on both sides, and the merged size tells the
// winner: 500 is the shown node, 120 the rescanned one. The checks after that hold for every row,
// whichever side won.
TEST(DiskMapExpansionMergeTests, TruncatedRescanNodesNeverShrinkCompleteOnes) {
  struct Case {
    std::string name;
    DiskScanIssueSet shownIssues;
    bool shownOmitted;
    DiskScanIssueSet rescanIssues;
    bool rescanOmitted;
    std::uint64_t bytes;
    DiskScanIssueSet issues;
    bool omitted;
  };
  // The shown size survives when the shown node was not cut short and the rescan was. Unreadable
  // does not count as cut short, while a time limit does, so the last row takes 120. Issues come
  // from the winning side, but the omission flag clears wherever the rescan left nothing out.
  const std::vector<Case> cases = {
      {"complete kept against depth limit",
       {},
       true,
       {DiskScanIssue::depthLimit},
       false,
       500,
       {},
       false},
      {"both omitted stays omitted", {}, true, {DiskScanIssue::depthLimit}, true, 500, {}, true},
      {"unreadable counts as complete",
       {DiskScanIssue::unreadable},
       true,
       {DiskScanIssue::entryLimit},
       true,
       500,
       {DiskScanIssue::unreadable},
       true},
      {"complete rescan replaces", {}, true, {}, false, 120, {}, false},
      {"truncated shown is replaced",
       {DiskScanIssue::timeLimit},
       true,
       {DiskScanIssue::depthLimit},
       false,
       120,
       {DiskScanIssue::depthLimit},
       false},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    DiskMapSnapshotBuilder shown("/r", 600);
    // The listed file explains 400 of the 500 bytes; the rest stands for children left out of the
    // map.
    shown.folder("/r/a", 500, testCase.shownIssues, testCase.shownOmitted).file("/r/a/big", 400);
    shown.file("/r/other", 100);
    DiskMapSnapshotBuilder rescan("/r/a", 120);
    rescan.node("/r/a").issues = testCase.rescanIssues;
    rescan.node("/r/a").hasOmittedSmallChildren = testCase.rescanOmitted;
    rescan.file("/r/a/small", 20).file("/r/a/big", 100);
    DiskUsageSnapshot expanded = rescan.take();
    expanded.scannedAt = Clock::WallTime(std::chrono::seconds(99));
    const DiskUsageSnapshot merged = DiskMapExpansionMerge::merged(shown.snapshot(), expanded);
    const DiskUsageNode& folder = merged.nodes.at("/r/a");
    EXPECT_EQ(folder.allocatedBytes, testCase.bytes);
    EXPECT_EQ(folder.issues, testCase.issues);
    EXPECT_EQ(folder.hasOmittedSmallChildren, testCase.omitted);
    std::vector<std::string> children = folder.children;
    // Sorted because the merge promises no order of children.
    std::sort(children.begin(), children.end());
    EXPECT_EQ(children, (std::vector<std::string>{"/r/a/big", "/r/a/small"}));
    EXPECT_EQ(merged.nodes.at("/r/a/small").allocatedBytes, 20u);
    EXPECT_EQ(merged.nodes.at("/r/a/big").allocatedBytes, 100u) << "complete rescan nodes replace";
    EXPECT_EQ(merged.rootPath, "/r");
    EXPECT_EQ(merged.scannedAt, expanded.scannedAt);
    // Ancestors are not summed again: /r stays at 600 even in rows where /r/a falls from 500 to
    // 120.
    EXPECT_EQ(merged.nodes.at("/r").allocatedBytes, 600u);
  }
}

}  // namespace
}  // namespace corvane
