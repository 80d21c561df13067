/*
 * Runs whole scans through a cleanup service and checks what its callers can see: phase, hint,
 * groups, selection, journey and preview paths. A scan takes the front script queued with
 * scanner.add, so a script must be added before the scan that is to play it, and a scan without
 * one finds nothing. Results reach the service's state only as the test drains the main queue,
 * which pumpUntil does between checks. Tests that look at a scan midway park it on a Hold step and
 * then release, cancel or supersede it.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <CleanupKit/Junk/JunkScanCategories.hpp>
#include <PlatformKit/FileSystem.hpp>

#include "CleanupServiceTestSupport.hpp"

namespace corvane {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using JourneyStatus = ScanJourney::Status;
using Scanner = testing::ScriptedScanner;
using Property = CleanupService::Property;

class CleanupServiceTests : public testing::CleanupServiceFixture {};

TEST_F(CleanupServiceTests, AScanPublishesItsGroupsThenThePreparedPreview) {
  CleanableItem big = item("big", "home/Library/Caches/Big", 9000);
  CleanableItem small = item("small", "home/Library/Caches/Small", 1000);
  // Selected on the way in, so the check after the scan shows that the service cleared the flag,
  // not that it was never set.
  small.isSelected = true;
  scanner.add({{Scanner::Progress{0, "scan.waiting"}, Scanner::Progress{0, "userCache"},
                group(CleanupCategory::userCache, {big, small}),
                Scanner::Progress{1.0 / 15, "userLogs|Logs"}, group(CleanupCategory::userLogs, {}),
                Scanner::Progress{2.0 / 15, "browsers"}, Scanner::Hold{}}});

  std::vector<Property> changes;
  const Connection observer =
      service().changed().connect([&](Property property) { changes.push_back(property); });
  bool finished = false;
  EXPECT_TRUE(service().startScan({}, [&] { finished = true; }));
  // The queue has not been drained since startScan, so the phase, the hint and the first change
  // notice must be set by that call itself.
  EXPECT_EQ(service().phase(), (CleanupPhase(CleanupPhase::Scanning{0, "preparing"})));
  EXPECT_EQ(service().scanHint(), "preparing");
  EXPECT_EQ(changes.front(), Property::phase);

  // While it runs: received groups with items, the journey's active and completed stages.
  ASSERT_TRUE(pumpUntil([&] { return scanner.isHolding(); }));
  // pumpUntil drains before it tests the condition, so reports posted between its last drain and
  // the start of the hold may still be queued. Without this extra drain the phase could lag behind
  // the last progress step.
  queue.drain();
  EXPECT_THAT(groupIDs(), ElementsAre("big", "small"));
  EXPECT_EQ(service().phase(), (CleanupPhase(CleanupPhase::Scanning{2.0 / 15, "browsers"})));
  EXPECT_EQ(service().scanJourney().status(), JourneyStatus::running);
  EXPECT_EQ(service().scanJourney().activeID(), "browsers");
  EXPECT_EQ(service().scanJourney().stages()[1],
            (ScanJourney::Stage{"userLogs", true, false, 0, 0}));
  // The last two numbers are item count and bytes: two items, 9000 + 1000 = 10000. The empty
  // userLogs group above completes its stage with 0 and 0.
  EXPECT_EQ(service().scanJourney().stages()[0],
            (ScanJourney::Stage{"userCache", true, false, 2, 10000}));

  scanner.release();
  ASSERT_TRUE(pumpUntil([&] { return finished; }));
  EXPECT_EQ(service().phase(), CleanupPhase(CleanupPhase::Preview{}));
  EXPECT_EQ(service().scanHint(), "done");
  // Prepared: nothing arrives selected.
  EXPECT_FALSE(find("small")->isSelected);
  EXPECT_EQ(service().totalBytes(), 10000u);
  EXPECT_EQ(service().selectedCount(), 0);
  EXPECT_EQ(service().lastScanCompletedAt(), clock->now());
  EXPECT_TRUE(service().hasFreshPreview());

  // Every category completes, in step order, the ones without a group with nothing.
  const ScanJourney& journey = service().scanJourney();
  EXPECT_EQ(journey.status(), JourneyStatus::complete);
  ASSERT_EQ(journey.stages().size(), cleanupScanCategories.size());
  EXPECT_EQ(journey.stages()[2], (ScanJourney::Stage{"browsers", true, false, 0, 0}));
  EXPECT_EQ(journey.stages().back().id, "systemLogs");

  const Result<std::string> dump =
      FileSystem::readFile(root / "data/Corvane/last_cleanup_scan.txt");
  ASSERT_TRUE(dump.hasValue());
  // One group, not two: the empty userLogs group was reported during the scan but counts for
  // nothing in the written summary.
  EXPECT_NE(dump->find("groups: 1\ntotalBytes: 10000\n"), std::string::npos);
}

TEST_F(CleanupServiceTests, ANewerScanDropsWhatTheOlderOneStillReports) {
  // The trailing true sets reportsLate. After its hold is cancelled this script still delivers
  // "late" and returns both groups, which gives the service stale results to reject.
  scanner.add({{group(CleanupCategory::userCache, {item("old", "a")}), Scanner::Hold{},
                group(CleanupCategory::userLogs, {item("late", "b")})},
               true});
  scanner.add({{group(CleanupCategory::trash, {item("new", "c")})}});

  int olderCompletions = 0;
  service().startScan({.force = true}, [&] { ++olderCompletions; });
  // The older scan must have taken its script before the newer one starts, since scripts are
  // handed out in call order.
  ASSERT_TRUE(pumpUntil([&] { return scanner.isHolding(); }));
  // Nothing calls release, so the older scan can leave its hold only because starting this one
  // cancels it.
  ASSERT_TRUE(scan());
  // Waiting for the older completion makes sure the late results had their chance to do damage
  // before the groups are checked. The drain that follows would also expose a second completion
  // call.
  ASSERT_TRUE(pumpUntil([&] { return olderCompletions > 0; }));
  queue.drain();

  EXPECT_EQ(olderCompletions, 1);
  EXPECT_THAT(groupIDs(), ElementsAre("new"));
  EXPECT_EQ(service().phase(), CleanupPhase(CleanupPhase::Preview{}));
}

TEST_F(CleanupServiceTests, ACancelledScanResumesWithoutItsCompletedStages) {
  scanner.add({{Scanner::Progress{0, "userCache"},
                group(CleanupCategory::userCache, {item("cache", "a", 100)}),
                group(CleanupCategory::userLogs, {item("log", "b", 50)}),
                Scanner::Progress{2.0 / 15, "browsers"}, Scanner::Hold{}}});
  bool firstDone = false;
  service().startScan({.force = true}, [&] { firstDone = true; });
  // Holding alone is not enough here, because both groups must have reached the service before the
  // cancel for it to keep them.
  ASSERT_TRUE(pumpUntil([&] { return scanner.isHolding() && groupIDs().size() == 2; }));
  queue.drain();

  service().cancelScan();
  EXPECT_EQ(service().phase(), CleanupPhase(CleanupPhase::Idle{}));
  EXPECT_EQ(service().scanHint(), "");
  // The cancelled script returns nothing, so these two items can only come from the group
  // callbacks received before the stop.
  EXPECT_THAT(groupIDs(), ElementsAre("cache", "log"));
  EXPECT_EQ(service().scanJourney().status(), JourneyStatus::stopped);
  EXPECT_FALSE(service().scanJourney().activeID().has_value());
  ASSERT_TRUE(pumpUntil([&] { return firstDone; }));

  // The userCache group is bait: the scripted scanner drops it only if the service passes that
  // category as skipped, so "again" would show up in the groups if the skip set were wrong.
  scanner.add({{group(CleanupCategory::userCache, {item("again", "c")}),
                group(CleanupCategory::browsers, {item("browser", "d", 10)})}});
  bool resumed = false;
  service().continueScan([&] { resumed = true; });
  ASSERT_TRUE(pumpUntil([&] { return resumed; }));

  // Browsers was active but had delivered no group when the scan stopped, so it is not skipped and
  // is scanned again.
  EXPECT_EQ(scanner.calls().back(),
            (std::set<CleanupCategory>{CleanupCategory::userCache, CleanupCategory::userLogs}));
  EXPECT_THAT(groupIDs(), ElementsAre("cache", "log", "browser"));
  const ScanJourney& journey = service().scanJourney();
  EXPECT_EQ(journey.status(), JourneyStatus::complete);
  // Count and bytes still come from the first run (one item of 100), as the resumed scan skipped
  // this stage.
  EXPECT_EQ(journey.stages()[0], (ScanJourney::Stage{"userCache", true, false, 1, 100}));
  EXPECT_EQ(journey.stages()[2], (ScanJourney::Stage{"browsers", true, false, 1, 10}));

  // After a reset nothing is stopped, so continuing scans everything.
  service().reset();
  EXPECT_THAT(groupIDs(), IsEmpty());
  EXPECT_EQ(service().scanJourney(), ScanJourney());
  bool fresh = false;
  service().continueScan([&] { fresh = true; });
  ASSERT_TRUE(pumpUntil([&] { return fresh; }));
  // No script is left for this scan, so it finds nothing; what matters is that it was called with
  // an empty skip set.
  EXPECT_THAT(scanner.calls().back(), IsEmpty());
}

TEST_F(CleanupServiceTests, ARescanCarriesTheSelectionOverByIdentity) {
  const CleanableItem folder = item("folder", "caches", 1000);
  // Lies inside the folder item on disk, so its 300 bytes are already part of the folder's 1000.
  const CleanableItem inner = item("inner", "caches/inner", 300);
  const CleanableItem risky = item("risky", "risky", 10, CleanupRisk::skip);
  const CleanableItem other = item("other", "other", 20);
  scanner.add({{group(CleanupCategory::userCache, {folder, inner, risky, other})}});
  ASSERT_TRUE(scan());

  service().setSelected("folder", true);
  service().setSelected("inner", true);
  service().setSelected("risky", true);
  service().setSelected("unknown", true);
  EXPECT_FALSE(find("risky")->isSelected);
  // Four calls, two selections: the item with risk skip refuses to be selected and the unknown id
  // is ignored.
  EXPECT_EQ(service().selectedCount(), 2);
  // The folder's contents are not counted again.
  EXPECT_EQ(service().selectedBytes(), 1000u);

  // The next scan names the same locations under new ids.
  auto renamed = [](CleanableItem copy, const std::string& id) {
    copy.id = id;
    return copy;
  };
  scanner.add(
      {{group(CleanupCategory::userCache, {renamed(folder, "folder2"), renamed(inner, "inner2"),
                                           renamed(risky, "risky2"), renamed(other, "other2")})}});
  // Only the path links the old items to the new ones, since each id has changed. "other2" stays
  // unselected because its predecessor was.
  ASSERT_TRUE(scan({.force = true, .preservingSelection = true}));
  EXPECT_TRUE(find("folder2")->isSelected);
  EXPECT_TRUE(find("inner2")->isSelected);
  EXPECT_FALSE(find("other2")->isSelected);
  EXPECT_EQ(service().selectedCount(), 2);

  scanner.add({{group(CleanupCategory::userCache, {renamed(folder, "folder3")})}});
  ASSERT_TRUE(scan({.force = true}));
  // Without preservingSelection the same path comes back unselected, although "folder2" was
  // selected just before.
  EXPECT_FALSE(find("folder3")->isSelected);
}

TEST_F(CleanupServiceTests, PreviewPathsComeFromTheIndexWhenItKnowsTheItem) {
  CleanableItem withExtra = item("known", "a");
  // The second extra path is the item's own path with a trailing slash, so it must be recognised
  // as a repeat and dropped, leaving a and b.
  withExtra.extraPaths = {root.makeFolder("b"), withExtra.path + "/"};
  scanner.add({{group(CleanupCategory::userCache, {withExtra})}});
  ASSERT_TRUE(scan());

  EXPECT_THAT(service().previewPaths(withExtra), ElementsAre(root / "a", root / "b"));
  CleanableItem unknown = withExtra;
  // With an id the service has never seen, the paths must come from the item passed in. Here the
  // repeat is b listed twice.
  unknown.id = "unknown";
  unknown.extraPaths = {root / "b", root / "b"};
  EXPECT_THAT(service().previewPaths(unknown), ElementsAre(root / "a", root / "b"));
}

}  // namespace
}  // namespace corvane
