// The disk map model's scopes and navigation on a scripted scan: scope classification of written
// forms, auto-scan, reselecting a scope, breadcrumbs, drilling in with the rescan of folders whose
// small children were left out, rescanning the shown folder, and reacting to changed paths,
// including cleanups noticed while the page is hidden.
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <CleanupKit/Execution/CleanupResourceEvents.hpp>

#include "DiskMapModelFixture.hpp"

namespace corvane {
namespace {

using testing::DiskMapModelFixture;
using testing::DiskMapSnapshotBuilder;

// Moves the model between scopes and folders and checks, after each step, the shown path and how
// many walks the script was asked for. Tests fill the cache with a small tree first, then either
// expect an answer with no new call or hold the script to look at the model while a walk runs. The
// number given to waitForRunning counts calls since the fixture was made, so it grows with each
// scan. Results of a walk reach the model when the main queue is drained. The tree built here adds
// up: 60 down the folder chain and 40 in a file make 100.
DiskUsageSnapshot folderTree(const std::string& root) {
  DiskMapSnapshotBuilder builder(root, 100);
  builder.folder(root + "/a", 60).folder(root + "/a/b", 60).folder(root + "/a/b/c", 60);
  builder.file(root + "/a/b/c/f", 60).file(root + "/z", 40);
  return builder.take();
}

TEST(DiskMapModelNavigationTests, ScopesAreClassifiedByTheirStandardisedPath) {
  struct Case {
    std::string written;
    DiskScanScopeKind kind;
    std::string root;
  };
  // The path is cleaned before it is compared with the root and the fixture's home, so
  // /home/x/../u/. becomes /home/u and counts as home, while /home/u/docs below it is custom.
  const std::vector<Case> cases = {
      {"/", DiskScanScopeKind::wholeDisk, "/"},
      {"/tmp/..", DiskScanScopeKind::wholeDisk, "/"},
      {"/home/u/", DiskScanScopeKind::home, "/home/u"},
      {"/home/u/./docs/..", DiskScanScopeKind::home, "/home/u"},
      {"/home/x/../u/.", DiskScanScopeKind::home, "/home/u"},
      {"/data/./x/", DiskScanScopeKind::custom, "/data/x"},
      {"/home/u/docs", DiskScanScopeKind::custom, "/home/u/docs"},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.written);
    // A fresh model for each row, because a model that has scanned before would start a scan for a
    // scope its cache does not cover.
    DiskMapModelFixture fixture;
    fixture.model.selectScope(testCase.written);
    EXPECT_EQ(fixture.model.scopeKind(), testCase.kind);
    EXPECT_EQ(fixture.model.scanScopeURL(), testCase.root);
    // The volume facts are read for the cleaned path, even though no scan starts.
    EXPECT_EQ(fixture.overviewReads.back(), testCase.root);
    EXPECT_EQ(fixture.model.customScopeURL(), testCase.kind == DiskScanScopeKind::custom
                                                  ? std::optional<std::string>(testCase.root)
                                                  : std::nullopt);
    // Nothing was scanned before, so no scan starts.
    EXPECT_FALSE(fixture.model.isScanning());
    fixture.queue.drain();
    EXPECT_TRUE(fixture.scanner.calls().empty());
  }
  // The last custom folder stays when the scope changes to home.
  DiskMapModelFixture fixture;
  fixture.model.selectScope("/data/x/");
  fixture.model.selectScope("/home/u");
  EXPECT_EQ(fixture.model.customScopeURL(), "/data/x");
}

TEST(DiskMapModelNavigationTests, SelectingScopesUsesTheCacheOrScans) {
  DiskMapModelFixture fixture;
  DiskMapModel& model = fixture.model;
  // The home folder is a node of this tree, which is what lets it be cut out of the whole-disk map
  // later without a walk.
  DiskMapSnapshotBuilder whole("/", 1000);
  whole.folder("/home", 800).folder("/home/u", 800).file("/home/u/f", 800).file("/g", 200);
  fixture.scanTo(whole.take());
  ASSERT_EQ(fixture.scanner.calls().size(), 1u);

  // The same scope with its root shown: nothing happens.
  const DiskMapModel::Snapshot shown = model.snapshot();
  model.selectScope("/");
  EXPECT_EQ(model.snapshot(), shown);

  // Home is extracted from the whole disk at once.
  model.selectScope("/home/u/");
  EXPECT_EQ(model.scopeKind(), DiskScanScopeKind::home);
  EXPECT_EQ(model.snapshot()->rootPath, "/home/u");
  EXPECT_FALSE(model.isScanning());
  model.selectScope("/");
  EXPECT_EQ(model.snapshot()->rootPath, "/");
  // The byte count returns with the cached map instead of keeping the 800 of the home folder.
  EXPECT_EQ(model.liveScannedBytes(), 1000u);

  // A subfolder shown: the same scope goes back to its root from the cache.
  model.open("/home");
  ASSERT_EQ(model.currentPath(), "/home");
  model.selectScope("/");
  EXPECT_EQ(model.currentPath(), "/");
  EXPECT_EQ(fixture.scanner.calls().size(), 1u);

  // Something was scanned, so an uncovered scope scans; selecting it again restarts the scan.
  fixture.scanner.hold(true);
  // This path lies under the cached root but has no node there, so nothing can be extracted and a
  // walk is needed.
  model.selectScope("/elsewhere");
  EXPECT_TRUE(model.isScanning());
  EXPECT_FALSE(model.snapshot());
  ASSERT_TRUE(fixture.scanner.waitForRunning(2));
  model.selectScope("/elsewhere");
  EXPECT_TRUE(model.isScanning());
  // The third call proves the restart: the first was the whole disk, the second the walk now
  // overtaken.
  ASSERT_TRUE(fixture.scanner.waitForRunning(3));
  fixture.scanner.hold(false);
  ASSERT_TRUE(fixture.waitForIdle());
  EXPECT_EQ(model.snapshot()->rootPath, "/elsewhere");
}

TEST(DiskMapModelNavigationTests, BreadcrumbsRunFromTheRootToTheShownFolder) {
  DiskMapModelFixture fixture;
  DiskMapModel& model = fixture.model;
  EXPECT_TRUE(model.breadcrumbs().empty());
  DiskMapSnapshotBuilder whole("/", 100);
  whole.folder("/a", 60).folder("/a/b", 60).folder("/a/b/c", 60).file("/a/b/c/f", 60);
  fixture.scanTo(whole.take());
  model.open("/a/b/c");
  EXPECT_EQ(model.breadcrumbs(), (std::vector<std::string>{"/", "/a", "/a/b", "/a/b/c"}));
  model.selectScope("/");
  EXPECT_EQ(model.breadcrumbs(), std::vector<std::string>{"/"});

  // The scan root is /r/s, so the trail must begin there and not at /r or /.
  DiskUsageSnapshot inner = folderTree("/r/s");
  // A folder planted outside the scan root has no chain of parents leading to it, so its trail is
  // the folder alone.
  DiskUsageNode outside;
  outside.path = "/elsewhere/x";
  outside.isDirectory = true;
  inner.nodes.insertOrAssign(outside);
  fixture.scanTo(inner);
  model.open("/r/s/a/b");
  EXPECT_EQ(model.breadcrumbs(), (std::vector<std::string>{"/r/s", "/r/s/a", "/r/s/a/b"}));
  model.open("/elsewhere/x");
  EXPECT_EQ(model.breadcrumbs(), std::vector<std::string>{"/elsewhere/x"});
}

TEST(DiskMapModelNavigationTests, OpenIsRefusedDuringColdScansAndForFiles) {
  DiskMapModelFixture fixture;
  DiskMapModel& model = fixture.model;
  fixture.scanTo(folderTree("/r"));
  // A file and a path with no node in the map are both ignored, and the shown folder stays.
  model.open("/r/z");
  model.open("/r/missing");
  EXPECT_EQ(model.currentPath(), "/r");
  model.open("/r/a");
  EXPECT_EQ(model.currentPath(), "/r/a");
  EXPECT_EQ(model.children().size(), 1u);

  // During a background refresh drilling in works; during a cold scan it does nothing.
  fixture.scanner.hold(true);
  // Forcing a scan of the root already shown makes it a background refresh, which keeps the map
  // and so leaves something to drill into.
  model.scan("/r", true);
  ASSERT_TRUE(model.isBackgroundRefresh());
  ASSERT_TRUE(fixture.scanner.waitForRunning(2));
  model.open("/r/a/b");
  EXPECT_EQ(model.currentPath(), "/r/a/b");
  // Another root has no map to keep, so this forced scan is a cold one.
  model.scan("/q", true);
  ASSERT_FALSE(model.isBackgroundRefresh());
  ASSERT_TRUE(fixture.scanner.waitForRunning(3));
  // One second is past the 0.85 seconds a cold scan waits before its first live map.
  fixture.advance(1);
  DiskMapSnapshotBuilder partial("/q", 5);
  partial.folder("/q/d", 5);
  partial.node("/q").issues = {DiskScanIssue::inProgress};
  fixture.scanner.report({.entries = 2, .currentPath = "/q/d", .snapshot = partial.take()});
  fixture.queue.drain();
  // The live map is on screen and holds /q/d as a folder, so the refusal below comes from the
  // running cold scan and not from a missing node.
  ASSERT_EQ(model.currentPath(), "/q");
  model.open("/q/d");
  EXPECT_EQ(model.currentPath(), "/q");
  fixture.scanner.hold(false);
  ASSERT_TRUE(fixture.waitForIdle());
  EXPECT_EQ(fixture.scanner.calls().size(), 3u) << "no expansion started";
}

// A folder whose small children were left out, below a folder deeper than the rescan reaches.
DiskUsageSnapshot omittedTree() {
  DiskMapSnapshotBuilder shown("/r", 1100);
  // The gaps are deliberate: /r/a lists 900 of its 1000 bytes and /r/b lists 90 of its 100, so 100
  // and 10 bytes belong to children left out.
  shown.folder("/r/a", 1000, {}, true).folder("/r/a/deep", 900).file("/r/a/deep/x", 900);
  shown.folder("/r/b", 100, {}, true).file("/r/b/big", 90);
  return shown.take();
}

// The rescan of /r/a: the deep folder is cut off at the depth limit and counts nothing, which
// makes /r/a a lower bound; the small files appear.
DiskUsageSnapshot depthLimitedExpansion() {
  // The root is the sum of what this rescan saw, 20 + 50 + 50 = 120, far below the 1000 shown
  // before. The two files of 50 fill exactly the gap of 100 in the shown folder.
  DiskMapSnapshotBuilder expanded("/r/a", 120);
  expanded.node("/r/a").issues = {DiskScanIssue::depthLimit};
  expanded.folder("/r/a/deep", 20, {DiskScanIssue::depthLimit});
  expanded.file("/r/a/s1", 50).file("/r/a/s2", 50);
  return expanded.take();
}

TEST(DiskMapModelNavigationTests, OpeningAFolderShowsItsSmallChildrenAndKeepsItsSize) {
  DiskMapModelFixture fixture;
  DiskMapModel& model = fixture.model;
  fixture.scanTo(omittedTree());
  // Set after the first scan and before the folder is opened, since opening starts the walk that
  // takes this answer.
  fixture.scanner.set(depthLimitedExpansion());
  model.open("/r/a");
  EXPECT_EQ(model.currentPath(), "/r/a");
  // The folder is shown at once with the children already known; the two small files join when the
  // rescan's result arrives on the main queue.
  ASSERT_TRUE(fixture.waitUntil([&] { return model.children().size() == 3; }));
  const auto calls = fixture.scanner.calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].options, DiskInteractiveScanOptions::folderRescan());
  EXPECT_TRUE(calls[1].seeds.empty());
  // An expansion does not count as a scan, so the page does not switch to its scanning state.
  EXPECT_FALSE(model.isScanning());
  const DiskUsageNode opened = *model.current();
  // The complete 1000 wins over the truncated 120, and the omission flag clears because the rescan
  // left nothing out.
  EXPECT_EQ(opened.allocatedBytes, 1000u);
  EXPECT_FALSE(opened.hasTruncatedWalk());
  EXPECT_FALSE(opened.hasOmittedSmallChildren);
  EXPECT_EQ(model.snapshot()->nodes.at("/r/a/deep").allocatedBytes, 900u);
  EXPECT_EQ(model.presentation().entries().front().id, "/r/a/deep");
  // The children now explain the whole folder, 900 + 50 + 50 = 1000, and no entry with this id is
  // made.
  EXPECT_EQ(model.presentation().entry("__metadata__"), nullptr);
  // The cache holds the merged map, and the folder comes out of it complete.
  const std::optional<DiskUsageSnapshot> cached = model.reusableSnapshot("/r/a");
  ASSERT_TRUE(cached);
  EXPECT_EQ(cached->root()->allocatedBytes, 1000u);
  EXPECT_TRUE(cached->nodes.contains("/r/a/s1"));
}

TEST(DiskMapModelNavigationTests, OpeningAnotherFolderDropsTheFirstExpansion) {
  DiskMapModelFixture fixture;
  DiskMapModel& model = fixture.model;
  fixture.scanTo(omittedTree());
  fixture.scanner.set(depthLimitedExpansion());
  DiskMapSnapshotBuilder sibling("/r/b", 100);
  sibling.file("/r/b/big", 90).file("/r/b/small", 10);
  fixture.scanner.set(sibling.take());
  fixture.scanner.hold(true);
  model.open("/r/a");
  // Waiting here makes sure that the walk of /r/a is really under way before the other folder is
  // opened.
  ASSERT_TRUE(fixture.scanner.waitForRunning(2));
  model.open("/r/b");
  ASSERT_TRUE(fixture.scanner.waitForRunning(3));
  fixture.scanner.hold(false);
  ASSERT_TRUE(fixture.waitUntil([&] { return model.snapshot()->nodes.contains("/r/b/small"); }));
  // The manual clock has no hold over the walk's thread, so real time is given for a late result
  // of /r/a to be queued; the drain would then deliver it and the next check would notice.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  fixture.queue.drain();
  EXPECT_FALSE(model.snapshot()->nodes.contains("/r/a/s1"));
  EXPECT_EQ(model.currentPath(), "/r/b");
  EXPECT_EQ(model.children().size(), 2u);
}

TEST(DiskMapModelNavigationTests, OnlyDestroyingTheModelStopsAnExpansionWalk) {
  auto fixture = std::make_unique<DiskMapModelFixture>();
  fixture->scanTo(omittedTree());
  fixture->scanner.set(depthLimitedExpansion());
  // The hold is never lifted in this test, so a walk can leave the script just by being cancelled.
  fixture->scanner.hold(true);
  fixture->model.open("/r/a");
  ASSERT_TRUE(fixture->scanner.waitForRunning(2));
  fixture->model.stop();
  fixture->model.scan("/q", true);
  // The third call arrives while the expansion is still held, so an expansion does not keep an
  // ordinary scan from walking.
  ASSERT_TRUE(fixture->scanner.waitForRunning(3));
  fixture->model.stop();
  // Of the two held walks the stop ends the one of /q, which brings the count from 2 to 1.
  ASSERT_TRUE(fixture->waitUntil([&] { return fixture->scanner.running() == 1; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(fixture->scanner.running(), 1) << "the expansion walk runs on";
  // Destruction asks the walk to stop and waits for it.
  fixture.reset();
}

TEST(DiskMapModelNavigationTests, RescanningASubfolderMakesItTheScope) {
  DiskMapModelFixture fixture;
  fixture.scanTo(folderTree("/home/u"));
  fixture.model.open("/home/u/a");
  fixture.scanner.hold(true);
  // A rescan does not settle for the cache: the map of /home/u covers this folder, yet a walk
  // starts and the shown map is cleared because the root changes.
  fixture.model.rescanCurrent();
  EXPECT_EQ(fixture.model.scopeKind(), DiskScanScopeKind::custom);
  EXPECT_EQ(fixture.model.scanScopeURL(), "/home/u/a");
  EXPECT_FALSE(fixture.model.isBackgroundRefresh());
  EXPECT_FALSE(fixture.model.snapshot());
  fixture.scanner.hold(false);
  ASSERT_TRUE(fixture.waitForIdle());
  // At the scope root with its map shown it is a background refresh.
  fixture.scanner.hold(true);
  fixture.model.rescanCurrent();
  EXPECT_TRUE(fixture.model.isBackgroundRefresh());
  fixture.scanner.hold(false);
  ASSERT_TRUE(fixture.waitForIdle());
}

TEST(DiskMapModelNavigationTests, ChangedPathsOverlappingTheRootRescanIt) {
  struct Case {
    std::vector<std::string> paths;
    bool rescans;
  };
  // Overlap counts in both directions, for paths inside the root and for its ancestors, and one
  // matching path in a list is enough. It goes by whole path components: /r/sx begins with the
  // text /r/s but is a sibling.
  const std::vector<Case> cases = {
      {{"/r/s/a/f"}, true},     {{"/r/s/"}, true},  {{"/r"}, true},  {{"/"}, true},
      {{"/q", "/r/s/a"}, true}, {{"/r/sx"}, false}, {{"/q"}, false}, {{}, false},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.paths.empty() ? std::string("empty") : testCase.paths.back());
    DiskMapModelFixture fixture;
    fixture.scanTo(folderTree("/r/s"));
    const std::size_t reads = fixture.overviewReads.size();
    fixture.model.resourcesChanged(testCase.paths);
    // The volume facts are read again for every notice, even an empty one, since freed space can
    // change them without touching the map.
    EXPECT_GT(fixture.overviewReads.size(), reads);
    EXPECT_EQ(fixture.model.isScanning(), testCase.rescans);
    ASSERT_TRUE(fixture.waitForIdle());
    EXPECT_EQ(fixture.scanner.calls().size(), testCase.rescans ? 2u : 1u);
  }
}

TEST(DiskMapModelNavigationTests, ACleanupWhileHiddenDropsTheCacheAndRescansOnceWhenShown) {
  DiskMapModelFixture fixture;
  DiskMapModel& model = fixture.model;
  fixture.scanTo(folderTree("/q"));
  fixture.scanTo(folderTree("/r"));
  ASSERT_EQ(model.completedSnapshots().size(), 2u);
  // The notices are published from other threads and joined, so both have been sent before the
  // queue is drained.
  std::thread([&] { CleanupResourceEvents::publish({"/r/a/b"}, fixture.notifications); }).join();
  std::thread([&] { CleanupResourceEvents::publish({"/r/z"}, fixture.notifications); }).join();
  fixture.queue.drain();
  // Just the map that overlaps the changed paths is dropped; the one of /q stays usable.
  EXPECT_FALSE(model.completedSnapshots().contains("/r"));
  EXPECT_TRUE(model.completedSnapshots().contains("/q"));
  EXPECT_FALSE(model.isScanning());
  EXPECT_EQ(fixture.scanner.calls().size(), 2u);
  // The dropped map is no longer reused.
  EXPECT_FALSE(model.reusableSnapshot("/r/a"));

  model.setPageShown(true);
  // The old map is still on screen although it left the cache, so the catch-up scan runs behind
  // it. Two notices lead to one scan, the third call in all.
  EXPECT_TRUE(model.isBackgroundRefresh());
  ASSERT_TRUE(fixture.waitForIdle());
  EXPECT_EQ(fixture.scanner.calls().size(), 3u);
  model.setPageShown(false);
  // The first showing used up the pending rescan, so hiding and showing the page again starts
  // nothing.
  model.setPageShown(true);
  EXPECT_FALSE(model.isScanning());

  // While shown, a notice rescans at once.
  CleanupResourceEvents::publish({"/r"}, fixture.notifications);
  fixture.queue.drain();
  EXPECT_TRUE(model.isScanning());
  ASSERT_TRUE(fixture.waitForIdle());
  EXPECT_EQ(fixture.scanner.calls().size(), 4u);
}

}  // namespace
}  // namespace corvane
