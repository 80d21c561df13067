// The disk map model's scan pipeline on a scripted scan: the snapshot cache with its merge and
// trim, reuse and seeds, live partial maps, overtaken jobs, stopping, background refreshes and
// the unaccounted volume space.
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "DiskMapModelFixture.hpp"

namespace corvane {
namespace {

using testing::DiskMapModelFixture;
using testing::DiskMapSnapshotBuilder;
using testing::progressReport;

// Takes scans from their start to the final map in time moved by hand. Tests hold the scripted
// walk, advance the clock, send reports and drain the queue, because reports reach the model on a
// drain. Lifting the hold yields the scripted answer, or a bare root of 1 byte where none was set,
// which tells a final map from a live one. Waiting for idle covers the permit too, as an overtaken
// walk may hold it after the model has moved on. The tree built here halves its bytes between a
// folder and a file, and avoids a double slash below /.
DiskUsageSnapshot tree(const std::string& root, std::uint64_t bytes = 100) {
  DiskMapSnapshotBuilder builder(root, bytes);
  builder.folder(root == "/" ? "/a" : root + "/a", bytes / 2)
      .file(root == "/" ? "/b" : root + "/b", bytes / 2);
  return builder.take();
}

// Collects the cached roots in a set, so that a test can compare the whole content of the cache
// without depending on its order.
std::set<std::string> keys(const DiskMapModel& model) {
  std::set<std::string> made;
  for (const auto& [key, snapshot] : model.completedSnapshots()) {
    made.insert(key);
  }
  return made;
}

TEST(DiskMapModelScanTests, ACompleteScanIsShownCachedAndJourneyed) {
  DiskMapModelFixture fixture;
  fixture.scanTo(tree("/data"));
  const DiskMapModel& model = fixture.model;
  ASSERT_TRUE(model.snapshot());
  EXPECT_EQ(model.currentPath(), "/data");
  EXPECT_EQ(model.scopeKind(), DiskScanScopeKind::custom);
  EXPECT_EQ(model.customScopeURL(), "/data");
  EXPECT_EQ(model.children().size(), 2u);
  EXPECT_EQ(model.presentation().entries().size(), 2u);
  EXPECT_EQ(keys(model), (std::set<std::string>{"/data"}));
  EXPECT_EQ(model.scanJourney().status(), ScanJourney::Status::complete);
  // The tree has three nodes but the count is 2, so the root itself is not counted; the bytes are
  // the root's 100.
  EXPECT_EQ(model.scanJourney().stages()[0].count, 2);
  EXPECT_EQ(model.scanJourney().stages()[0].bytes, 100u);
  EXPECT_EQ(model.scanJourney().stages()[1].count, 2);
  EXPECT_EQ(model.liveScannedBytes(), 100u);
  const auto calls = fixture.scanner.calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].options, DiskInteractiveScanOptions::scopeScan());

  // A truncated result is shown but neither cached nor complete.
  DiskUsageSnapshot truncated = tree("/deep");
  // One limit noted on the root is enough to make the whole result incomplete.
  truncated.nodes["/deep"].issues.insert(DiskScanIssue::depthLimit);
  fixture.scanTo(truncated);
  EXPECT_EQ(model.snapshot()->rootPath, "/deep");
  EXPECT_EQ(keys(model), (std::set<std::string>{"/data"}));
  EXPECT_EQ(model.scanJourney().status(), ScanJourney::Status::partial);
}

TEST(DiskMapModelScanTests, CacheMergesInnerSnapshotsAndTrimsToSix) {
  DiskMapModelFixture fixture;
  DiskMapSnapshotBuilder whole("/", 1000);
  whole.folder("/home", 900)
      .folder("/home/u", 900)
      .folder("/home/u/p", 800)
      .folder("/home/u/p/q", 800);
  fixture.scanTo(whole.take());
  DiskMapSnapshotBuilder home("/home/u", 900);
  home.folder("/home/u/p", 800).folder("/home/u/p/q", 800);
  // Forced, because the cached map of / already covers this folder and an ordinary scan would be
  // answered from it without a walk. The same goes for the inner folder below.
  fixture.scanTo(home.take(), true);
  DiskMapSnapshotBuilder inner("/home/u/p/q", 700);
  inner.file("/home/u/p/q/new", 700);
  fixture.scanTo(inner.take(), true);
  for (const std::string root : {"/", "/home/u"}) {
    const auto& cached = *fixture.model.completedSnapshots().at(root);
    // The newer walk of the inner folder is written into both cached maps around it: its 800 bytes
    // become 700 and its new file appears.
    EXPECT_EQ(cached.nodes.at("/home/u/p/q").allocatedBytes, 700u) << root;
    EXPECT_TRUE(cached.nodes.contains("/home/u/p/q/new")) << root;
  }

  for (int index = 1; index <= 5; ++index) {
    fixture.scanTo(tree("/x" + std::to_string(index)));
  }
  // The three nested maps and these five make 8, and all of them stay. The ninth is what sets off
  // the trim, which then goes down to 6 and not back to 8.
  EXPECT_EQ(fixture.model.completedSnapshots().size(), 8u);
  // "/x0" sorts before every other root, so the trim would take it first were it not the newest.
  fixture.scanTo(tree("/x0"));
  const std::set<std::string> kept = keys(fixture.model);
  EXPECT_EQ(kept.size(), 6u);
  // The whole disk, the home folder and the newest map keep their places whatever their order; the
  // other three places go to the remaining maps.
  EXPECT_TRUE(kept.contains("/"));
  EXPECT_TRUE(kept.contains("/home/u"));
  EXPECT_TRUE(kept.contains("/x0"));
}

TEST(DiskMapModelScanTests, ReusableSnapshotsAnswerWithoutScanning) {
  DiskMapModelFixture fixture;
  DiskMapSnapshotBuilder whole("/", 1000);
  whole.folder("/w", 600).file("/w/f", 600);
  // The entry limit is noted on this folder, so it cannot be taken out of the cached map as a
  // complete answer, although the map of / itself is reused.
  whole.folder("/t", 400, {DiskScanIssue::entryLimit});
  fixture.scanTo(whole.take());
  DiskMapModel& model = fixture.model;
  EXPECT_EQ(model.reusableSnapshot("/")->rootPath, "/");
  const std::optional<DiskUsageSnapshot> extracted = model.reusableSnapshot("/w");
  ASSERT_TRUE(extracted);
  EXPECT_EQ(extracted->rootPath, "/w");
  // The extract holds the folder and its file, and nothing of its siblings.
  EXPECT_EQ(extracted->nodes.size(), 2u);
  EXPECT_FALSE(model.reusableSnapshot("/t"));
  EXPECT_FALSE(model.reusableSnapshot("/missing"));

  // A journey left running by an interrupted run is finished (partial: a stage never completed).
  fixture.scanner.hold(true);
  // No node of the cached map has this path, so a walk starts and can be interrupted.
  model.scan("/elsewhere", false);
  ASSERT_TRUE(fixture.scanner.waitForRunning(2));
  const std::size_t callsBefore = fixture.scanner.calls().size();
  // Answered from the cache within the call: the model is idle again at once, while the overtaken
  // walk still has to return.
  model.scan("/w", false);
  EXPECT_FALSE(model.isScanning());
  EXPECT_EQ(model.snapshot()->rootPath, "/w");
  EXPECT_EQ(model.currentPath(), "/w");
  EXPECT_EQ(model.scanJourney().status(), ScanJourney::Status::partial);
  fixture.scanner.hold(false);
  // Lets the overtaken walk return and give back its permit, so that a result wrongly accepted
  // would show in the checks below.
  ASSERT_TRUE(fixture.waitForIdle());
  EXPECT_EQ(fixture.scanner.calls().size(), callsBefore);
  EXPECT_EQ(model.snapshot()->rootPath, "/w") << "the overtaken scan's result is dropped";
}

TEST(DiskMapModelScanTests, CachedInnerFoldersSeedOuterScansLargestFirst) {
  DiskMapModelFixture fixture;
  DiskMapSnapshotBuilder small("/home/u/s", 10);
  small.file("/home/u/s/f", 10);
  fixture.scanTo(small.take());
  DiskMapSnapshotBuilder large("/home/u/l", 50);
  large.file("/home/u/l/f", 25).file("/home/u/l/g", 25);
  fixture.scanTo(large.take());
  fixture.scanTo(tree("/home/u/t"));
  // The largest of the four with 500 bytes, but cut short by the time limit, so it must not become
  // a seed.
  DiskUsageSnapshot truncated = tree("/home/u/x", 500);
  truncated.nodes["/home/u/x"].issues.insert(DiskScanIssue::timeLimit);
  fixture.scanTo(truncated);
  fixture.scanner.hold(true);
  fixture.model.scan("/home/u/", false);
  EXPECT_EQ(fixture.model.scopeKind(), DiskScanScopeKind::home);
  // The count starts from the largest seed, 100, and not from the sum of all three, 10 + 50 + 100
  // = 160.
  EXPECT_EQ(fixture.model.liveScannedBytes(), 100u);
  EXPECT_EQ(fixture.model.scannedEntries(), 3);
  EXPECT_EQ(fixture.model.snapshot()->rootPath, "/home/u/x") << "seeded scans keep the map";
  ASSERT_TRUE(fixture.scanner.waitForRunning(5));
  const auto calls = fixture.scanner.calls();
  // Complete maps inside the new root are passed by falling size, 100, 50, 10, which is neither
  // the order of their scans nor that of their names.
  ASSERT_EQ(calls.back().seeds.size(), 3u);
  EXPECT_EQ(calls.back().seeds[0].rootPath, "/home/u/t");
  EXPECT_EQ(calls.back().seeds[1].rootPath, "/home/u/l");
  EXPECT_EQ(calls.back().seeds[2].rootPath, "/home/u/s");
  fixture.scanner.hold(false);
  ASSERT_TRUE(fixture.waitForIdle());
}

TEST(DiskMapModelScanTests, LiveMapsAreThrottled) {
  DiskMapModelFixture fixture;
  DiskMapModel& model = fixture.model;
  fixture.scanner.hold(true);
  model.scan("/big", false);
  ASSERT_TRUE(fixture.scanner.waitForRunning(1));
  const auto report = [&](std::uint64_t bytes, std::int64_t entries) {
    fixture.scanner.report(progressReport("/big", bytes, entries));
    fixture.queue.drain();
  };
  // The first live map is due 0.85 seconds after the start. At 0.84 a report updates the counts
  // but makes no map.
  fixture.advance(0.84);
  report(10, 5);
  EXPECT_FALSE(model.snapshot());
  EXPECT_EQ(model.scannedEntries(), 5);
  EXPECT_EQ(model.liveScannedBytes(), 10u);
  fixture.advance(0.01);
  // The time has come, but a root without bytes is passed over and does not use up the turn: the
  // next report is shown with the clock unmoved.
  report(0, 6);
  EXPECT_FALSE(model.snapshot()) << "a partial root without bytes shows nothing";
  report(20, 7);
  ASSERT_TRUE(model.snapshot());
  EXPECT_EQ(model.snapshot()->root()->allocatedBytes, 20u);
  EXPECT_EQ(model.currentPath(), "/big");
  EXPECT_EQ(model.presentation().unaccountedBytes, 0u);
  // Later maps are due 1.8 seconds after the last one, so 1.79 is too early and another 0.01 is
  // enough. The fixture advances in whole milliseconds, which keeps these sums exact.
  fixture.advance(1.79);
  report(30, 8);
  EXPECT_EQ(model.snapshot()->root()->allocatedBytes, 20u);
  fixture.advance(0.01);
  report(40, 9);
  EXPECT_EQ(model.snapshot()->root()->allocatedBytes, 40u);
  fixture.scanner.hold(false);
  ASSERT_TRUE(fixture.waitForIdle());
  // The final map replaces the live one without waiting for the interval, even though its 1 byte
  // is less than the 40 shown.
  EXPECT_EQ(model.snapshot()->root()->allocatedBytes, 1u);
}

TEST(DiskMapModelScanTests, ReportsWaitingForTheMainThreadMakeOneLiveMapOfTheNewest) {
  DiskMapModelFixture fixture;
  DiskMapModel& model = fixture.model;
  ASSERT_TRUE(fixture.startHeldScan("/big"));
  int maps = 0;
  // Connected after the scan has started, so changes made by the start itself are not counted.
  const Connection counted = model.changed().connect([&](DiskMapModel::Property property) {
    maps += property == DiskMapModel::Property::snapshot ? 1 : 0;
  });
  fixture.advance(0.9);
  // The main thread is busy while the walk reports three times.
  fixture.scanner.report(progressReport("/big", 10, 5));
  fixture.scanner.report(progressReport("/big", 20, 7));
  fixture.scanner.report(progressReport("/big", 30, 9));
  fixture.queue.drain();
  EXPECT_EQ(maps, 1);
  ASSERT_TRUE(model.snapshot());
  EXPECT_EQ(model.snapshot()->root()->allocatedBytes, 30u);
  // The counts come from the newest report as well, and are not added up over the three.
  EXPECT_EQ(model.scannedEntries(), 9);
  EXPECT_EQ(model.liveScannedBytes(), 30u);

  // The final map follows whatever live one was shown.
  fixture.scanner.hold(false);
  ASSERT_TRUE(fixture.waitForIdle());
  EXPECT_EQ(model.snapshot()->root()->allocatedBytes, 1u);
  EXPECT_EQ(model.scanJourney().status(), ScanJourney::Status::complete);
}

TEST(DiskMapModelScanTests, NoLiveMapIsMadeWhileThePreviousOneIsBuilt) {
  DiskMapModelFixture fixture;
  DiskMapModel& model = fixture.model;
  ASSERT_TRUE(fixture.startHeldScan("/big"));
  std::vector<std::uint64_t> maps;
  const Connection built = model.changed().connect([&](DiskMapModel::Property property) {
    // A change of this property can also mean that the map was cleared, and then there is no root
    // to read.
    if (property != DiskMapModel::Property::snapshot || !model.snapshot()) {
      return;
    }
    maps.push_back(model.snapshot()->root()->allocatedBytes);
    // Limited to the first map, since a report from every build would feed itself.
    if (maps.size() == 1) {
      // Building the first map takes longer than the interval, and the walk reports meanwhile.
      fixture.advance(2.0);
      fixture.scanner.report(progressReport("/big", 30, 8));
    }
  });
  fixture.advance(0.9);
  fixture.scanner.report(progressReport("/big", 20, 7));
  fixture.queue.drain();
  // The report sent from inside the handler was queued during the first drain; a second one makes
  // sure it has been delivered.
  fixture.queue.drain();
  EXPECT_EQ(maps, (std::vector<std::uint64_t>{20}));
  EXPECT_EQ(model.scannedEntries(), 8) << "the counts still arrive";
  EXPECT_EQ(model.liveScannedBytes(), 30u);

  // The interval counts from the end of the build.
  fixture.advance(1.79);
  fixture.scanner.report(progressReport("/big", 40, 9));
  fixture.queue.drain();
  EXPECT_EQ(maps, (std::vector<std::uint64_t>{20}));
  fixture.advance(0.01);
  fixture.scanner.report(progressReport("/big", 50, 10));
  fixture.queue.drain();
  EXPECT_EQ(maps, (std::vector<std::uint64_t>{20, 50}));

  fixture.scanner.hold(false);
  ASSERT_TRUE(fixture.waitForIdle());
  EXPECT_EQ(model.snapshot()->root()->allocatedBytes, 1u);
}

TEST(DiskMapModelScanTests, AnOvertakenJobIsDroppedSilently) {
  DiskMapModelFixture fixture;
  std::set<std::string> shownRoots;
  // Watches from before the first scan, so even a brief showing of the old root would be recorded.
  const Connection watch = fixture.model.changed().connect([&](DiskMapModel::Property property) {
    if (property == DiskMapModel::Property::snapshot && fixture.model.snapshot()) {
      shownRoots.insert(fixture.model.snapshot()->rootPath);
    }
  });
  fixture.scanner.hold(true);
  fixture.model.scan("/old", false);
  // The first walk must be inside the script before it is overtaken; otherwise the test could pass
  // without any result to drop.
  ASSERT_TRUE(fixture.scanner.waitForRunning(1));
  fixture.model.scan("/new", false);
  ASSERT_TRUE(fixture.scanner.waitForRunning(2));
  fixture.queue.drain();
  // The end of the old job, delivered by the drain, must not mark the new one as finished.
  EXPECT_TRUE(fixture.model.isScanning());
  fixture.scanner.hold(false);
  ASSERT_TRUE(fixture.waitForIdle());
  EXPECT_EQ(shownRoots, std::set<std::string>{"/new"});
  EXPECT_EQ(keys(fixture.model), std::set<std::string>{"/new"});
}

TEST(DiskMapModelScanTests, StopWhileWalkingShowsThePartialResult) {
  DiskMapModelFixture fixture;
  fixture.scanner.set(tree("/walk"));
  ASSERT_TRUE(fixture.startHeldScan("/walk"));
  fixture.model.stop();
  // The model is idle as soon as stop returns; the walk notices the cancellation later and its
  // partial map then arrives through the main queue.
  EXPECT_FALSE(fixture.model.isScanning());
  EXPECT_EQ(fixture.model.scanJourney().status(), ScanJourney::Status::stopped);
  ASSERT_TRUE(fixture.waitUntil([&] { return fixture.model.snapshot() != nullptr; }));
  EXPECT_TRUE(fixture.model.snapshot()->root()->issues.contains(DiskScanIssue::cancelled));
  // A partial map is good enough to look at but is not cached, as it would answer later scans with
  // too little.
  EXPECT_TRUE(fixture.model.completedSnapshots().empty());
  // Checked again because the late result must not turn the stopped journey into a finished one.
  EXPECT_EQ(fixture.model.scanJourney().status(), ScanJourney::Status::stopped);
  EXPECT_EQ(fixture.model.presentation().entries().size(), 2u);
}

TEST(DiskMapModelScanTests, StopWhileWaitingForThePermitKeepsTheMap) {
  DiskMapModelFixture fixture;
  fixture.scanTo(tree("/shown"));
  std::mutex mutex;
  std::condition_variable released;
  bool release = false;
  // Another thread takes the permit, so the model's scan has to queue and never reaches the
  // script.
  std::jthread holder([&] {
    (void)fixture.coordinator.withPermit(false, {}, [&] {
      std::unique_lock lock(mutex);
      released.wait(lock, [&] { return release; });
      return 0;
    });
  });
  // The permit must be taken before the model asks for it, or its scan would walk instead of
  // waiting.
  ASSERT_TRUE(fixture.waitUntil([&] { return fixture.coordinator.isHeld(); }));
  fixture.model.scan("/other", true);
  ASSERT_TRUE(fixture.waitUntil([&] { return fixture.coordinator.waiterCount() == 1; }));
  fixture.model.stop();
  // The stopped scan leaves the line while the permit is still held elsewhere, so stopping does
  // not depend on the holder finishing.
  ASSERT_TRUE(fixture.waitUntil([&] { return fixture.coordinator.waiterCount() == 0; }));
  fixture.queue.drain();
  {
    // The flag is set under the mutex that the waiting predicate uses, so the wake-up cannot fall
    // between its check and its sleep.
    std::lock_guard lock(mutex);
    release = true;
  }
  released.notify_all();
  holder.join();
  fixture.queue.drain();
  EXPECT_FALSE(fixture.model.isScanning());
  EXPECT_FALSE(fixture.model.snapshot()) << "a forced scan of another root cleared the map";
  // The one call is the scan of /shown; the stopped scan never walked and so has no partial result
  // to show.
  EXPECT_EQ(fixture.scanner.calls().size(), 1u);
  EXPECT_EQ(fixture.model.scanJourney().status(), ScanJourney::Status::stopped);

  // Without a forced clearing the previous map stays in place.
  fixture.scanTo(tree("/kept"));
  std::jthread second([&] {
    (void)fixture.coordinator.withPermit(false, {}, [&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      return 0;
    });
  });
  ASSERT_TRUE(fixture.waitUntil([&] { return fixture.coordinator.isHeld(); }));
  // Forced like the scan before, but for the root on screen, so it is a background refresh and the
  // map is not cleared.
  fixture.model.scan("/kept", true);
  EXPECT_TRUE(fixture.model.isBackgroundRefresh());
  fixture.model.stop();
  second.join();
  ASSERT_TRUE(fixture.waitForIdle());
  EXPECT_EQ(fixture.model.snapshot()->rootPath, "/kept");
  // The map is the finished one from before and not a partial result of the stopped refresh.
  EXPECT_FALSE(fixture.model.snapshot()->root()->issues.contains(DiskScanIssue::cancelled));
}

TEST(DiskMapModelScanTests, BackgroundRefreshKeepsOrLosesTheShownFolder) {
  for (const bool vanished : {false, true}) {
    SCOPED_TRACE(vanished ? "vanished" : "still there");
    DiskMapModelFixture fixture;
    DiskMapSnapshotBuilder first("/r", 100);
    first.folder("/r/a", 60).file("/r/a/f", 60).file("/r/b", 40);
    fixture.scanTo(first.take());
    fixture.model.open("/r/a");
    ASSERT_EQ(fixture.model.currentPath(), "/r/a");
    // Both variants total 90 against the first scan's 100, so the final size proves that the new
    // map arrived whether or not the folder survived.
    DiskMapSnapshotBuilder second("/r", 90);
    if (vanished) {
      second.file("/r/b", 90);
    } else {
      second.folder("/r/a", 50).file("/r/a/f", 50).file("/r/b", 40);
    }
    fixture.scanner.set(second.take());
    fixture.scanner.hold(true);
    fixture.model.scan("/r", true);
    EXPECT_TRUE(fixture.model.isBackgroundRefresh());
    EXPECT_EQ(fixture.model.currentPath(), "/r/a");
    ASSERT_TRUE(fixture.scanner.waitForRunning(2));
    // Five seconds are well past both live map intervals, so the missing partial map is due to the
    // refresh and not to throttling.
    fixture.advance(5);
    fixture.scanner.report(progressReport("/r", 70, 3));
    fixture.queue.drain();
    EXPECT_EQ(fixture.model.snapshot()->root()->allocatedBytes, 100u) << "no partial maps";
    EXPECT_EQ(fixture.model.liveScannedBytes(), 70u);
    fixture.scanner.hold(false);
    ASSERT_TRUE(fixture.waitForIdle());
    EXPECT_FALSE(fixture.model.isBackgroundRefresh());
    EXPECT_EQ(fixture.model.snapshot()->root()->allocatedBytes, 90u);
    // The open folder is kept across the new map if it still has a node there; otherwise the model
    // falls back to /r.
    EXPECT_EQ(fixture.model.currentPath(), vanished ? "/r" : "/r/a");
  }
}

TEST(DiskMapModelScanTests, UnaccountedSpaceFromSixtyFourMebibytes) {
  constexpr std::uint64_t mebibytes64 = 64ull * 1024 * 1024;
  struct Case {
    std::string mountPath;
    std::uint64_t used;
    DiskScanIssueSet issues;
    std::uint64_t expected;
  };
  // The scanned root holds 100 bytes, so the gap is the used bytes less 100, shown from exactly 64
  // MiB and reported as 0 one byte below. With 50 used the difference would be negative, and the
  // unsigned result must be 0 instead of wrapping. A trailing slash on the mount path still
  // matches, another mount does not. A cancelled walk says too little to compare, while unreadable
  // parts do not prevent it.
  const std::vector<Case> cases = {
      {"/vol", 100 + mebibytes64 - 1, {}, 0},
      {"/vol", 100 + mebibytes64, {}, mebibytes64},
      {"/vol/", 100 + mebibytes64, {}, mebibytes64},
      {"/other", 100 + mebibytes64, {}, 0},
      {"/vol", 50, {}, 0},
      {"/vol", 100 + mebibytes64, {DiskScanIssue::cancelled}, 0},
      {"/vol", 100 + mebibytes64, {DiskScanIssue::unreadable}, mebibytes64},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.mountPath + " " + std::to_string(testCase.used));
    DiskMapModelFixture fixture;
    DiskUsageSnapshot snapshot = tree("/vol");
    snapshot.nodes["/vol"].issues = testCase.issues;
    fixture.scanner.set(snapshot);
    fixture.model.scan("/vol", false);
    ASSERT_TRUE(fixture.waitForIdle());
    // Set after the scan has finished, so the refresh alone must bring the new figure into the
    // presentation without another walk.
    fixture.volume = DiskVolumeSpaceOverview{.volumeName = "v",
                                             .mountPath = testCase.mountPath,
                                             .totalBytes = 1ull << 40,
                                             .usedBytes = testCase.used};
    fixture.model.refreshEnvironment();
    EXPECT_EQ(fixture.model.presentation().unaccountedBytes, testCase.expected);
  }
  // Nothing while a foreground scan runs.
  DiskMapModelFixture fixture;
  fixture.volume = DiskVolumeSpaceOverview{.mountPath = "/vol", .usedBytes = 1ull << 40};
  fixture.scanner.hold(true);
  fixture.model.scan("/vol", false);
  ASSERT_TRUE(fixture.scanner.waitForRunning(1));
  // Enough for the first live map, which the check below requires: the 0 has to come from the
  // running scan and not from an absent map.
  fixture.advance(1);
  fixture.scanner.report(progressReport("/vol", 100, 1));
  fixture.queue.drain();
  ASSERT_TRUE(fixture.model.snapshot());
  EXPECT_EQ(fixture.model.presentation().unaccountedBytes, 0u);
  fixture.scanner.hold(false);
  ASSERT_TRUE(fixture.waitForIdle());
  // Once the scan is over the same volume facts count, and the final root of 1 byte leaves nearly
  // the whole volume unaccounted for.
  EXPECT_GT(fixture.model.presentation().unaccountedBytes, 0u);
}

}  // namespace
}  // namespace corvane
