// The application refresh protocol of the software service: freshness, queued requests,
// generations, batches, the sizing pass under the scan permit with its pause, and cancellation.
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include <PlatformKit/FileSystem.hpp>

#include "SoftwareServiceTestSupport.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using testing::app;
using testing::Latch;

// Drives the application side of a software service through refreshes, sizing passes and
// cancellations, and checks what it publishes and when it calls back. A typical test queues a
// script for the listing, asks for a refresh, and uses latches to freeze the listing or a
// measurement mid-way while it inspects state. Work handed to the main queue runs only when the
// test pumps or drains it, so a test decides whether a result arrives before or after a cancel.
// Scripts are consumed in the order they were added, one per listing call, so they must be added
// before the refresh that needs them.
class SoftwareServiceRefreshTests : public testing::SoftwareServiceFixture {
 protected:
  // Size states in list order, so an expectation names the state of A, then B, and so on.
  [[nodiscard]] std::vector<AppSizeState> states() {
    std::vector<AppSizeState> out;
    for (const InstalledApp& each : service().apps()) {
      out.push_back(each.sizeState);
    }
    return out;
  }

  // Sits under the fixture's temporary data folder, which the constructor sets as the context's
  // data home.
  [[nodiscard]] std::string dumpPath() const {
    return root / "data/Corvane/last_software_scan.txt";
  }

  // Records completions by name, in the order they run.
  std::function<void()> completion(const std::string& name) {
    // The name is captured by value because the completion may run long after this call has
    // returned.
    return [this, name] { order.push_back(name); };
  }
  std::vector<std::string> order;
};

TEST_F(SoftwareServiceRefreshTests, ASecondRefreshWaitsForTheRunningListingAndIsServedAfterIt) {
  auto listing = std::make_shared<Latch>();
  // The sizer measures the records set here, not those in the script. Without them it would get a
  // record holding nothing but the path.
  setListed({app("A"), app("B")});
  appListing.add(AppScript{{AppScript::Hold{listing}}, {app("A"), app("B")}});
  service().refresh(true, completion("first"));
  service().refresh(true, completion("second"));
  EXPECT_TRUE(service().isLoading());
  // The listing must have reached its latch before the next check; otherwise an empty order could
  // just mean that it had not started.
  ASSERT_TRUE(pumpUntil([&] { return listing->isWaiting(); }));
  EXPECT_TRUE(order.empty());

  listing->release();
  ASSERT_TRUE(pumpUntil([&] { return order.size() == 2; }));
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
  // One call for two forced refreshes shows that the second was served by the listing already
  // running.
  EXPECT_EQ(appListing.calls(), 1);
  EXPECT_FALSE(service().isLoading());
  EXPECT_EQ(names(service().apps()), (std::vector<std::string>{"A", "B"}));
}

TEST_F(SoftwareServiceRefreshTests, AListIsReusedUpTo899SecondsAndListedAgainAt900) {
  ASSERT_TRUE(publish({app("A", 5, AppSizeState::measured)}));
  // Taken from the service because pumping can move virtual time on, so the publication need not
  // fall on the clock's starting time. The offsets below count from this value: 899 s is still
  // fresh, 900 s is not.
  const Clock::WallTime publishedAt = *service().lastInventoryAt();

  clock->setNow(publishedAt + 899s);
  EXPECT_TRUE(service().hasFreshInventory());
  bool reused = false;
  service().refresh(false, [&] { reused = true; });
  EXPECT_TRUE(reused);  // at once, without a listing
  EXPECT_EQ(appListing.calls(), 1);

  // A date in the future (a clock set back) still counts as fresh.
  clock->setNow(publishedAt - 1h);
  EXPECT_TRUE(service().hasFreshInventory());

  clock->setNow(publishedAt + 900s);
  EXPECT_FALSE(service().hasFreshInventory());
  // The script is added only now, since a listing started by the earlier reuse would have consumed
  // it.
  appListing.add(AppScript{{}, {app("A", 5, AppSizeState::measured)}});
  ASSERT_TRUE(refreshAndWait(false));
  EXPECT_EQ(appListing.calls(), 2);
}

TEST_F(SoftwareServiceRefreshTests, AnEmptyListIsNeverFresh) {
  // This uses up the only script. The refresh below then plays an unscripted call, which returns
  // an empty list at once but still counts, so the total becomes 2.
  ASSERT_TRUE(publish({}));
  EXPECT_TRUE(service().lastInventoryAt().has_value());
  EXPECT_FALSE(service().hasFreshInventory());
  ASSERT_TRUE(refreshAndWait(false));
  EXPECT_EQ(appListing.calls(), 2);
}

TEST_F(SoftwareServiceRefreshTests, AFreshListResumesSizingAndAnswersAtOnce) {
  setListed({app("A"), app("B")});
  appListing.add(AppScript{{}, {app("A"), app("B")}});
  bool listed = false;
  service().refresh(true, [&] {
    // Cancelling inside the completion stops the pass while both records are still pending, which
    // leaves a list that is fresh but unsized.
    service().cancelInventoryWork();  // before anything is measured
    listed = true;
  });
  ASSERT_TRUE(pumpUntil([&] { return listed; }));
  EXPECT_FALSE(service().isSizingApps());
  EXPECT_EQ(states(), (std::vector<AppSizeState>{AppSizeState::pending, AppSizeState::pending}));

  bool reused = false;
  service().refresh(false, [&] { reused = true; });
  // Nothing has been pumped since the refresh, so the completion must have run inside the call
  // itself.
  EXPECT_TRUE(reused);
  // Reusing the list also restarts the cancelled pass; the listing count below stays at 1.
  EXPECT_TRUE(service().isSizingApps());
  ASSERT_TRUE(pumpUntil([&] { return !service().isSizingApps(); }));
  EXPECT_EQ(states(), (std::vector<AppSizeState>{AppSizeState::measured, AppSizeState::measured}));
  EXPECT_EQ(appListing.calls(), 1);
}

TEST_F(SoftwareServiceRefreshTests, ARefreshStartsAfreshButKeepsTheOldListUntilTheFirstBatch) {
  ASSERT_TRUE(publish({app("Old", 5, AppSizeState::measured)}));
  // The enrichment, its narrative, error and preview action, and the cleaned mark exist only so
  // that the next refresh has something to clear.
  service().beginAIEnrichment("");
  service().finishAIEnrichment(std::string("n"), std::string("e"),
                               {{"t", "/p", std::nullopt, "r"}});
  CleanupResult cleaned;
  cleaned.cleanedCount = 1;
  service().markAppCleaned(service().apps().front(), cleaned);

  auto afterBatch = std::make_shared<Latch>();
  auto beforeBatch = std::make_shared<Latch>();
  std::vector<InstalledApp> firstEight;
  for (int index = 0; index < 8; ++index) {
    firstEight.push_back(app("New" + std::to_string(index)));
  }
  // The two holds split the run into observable moments. Before the first is released no batch has
  // come, so the old list must still show. While the second holds, the eight new records can only
  // have come from the batch, not from the final result.
  appListing.add(AppScript{
      {AppScript::Hold{beforeBatch}, AppScript::Batch{firstEight}, AppScript::Hold{afterBatch}},
      firstEight});
  service().refresh(true);
  const SoftwareService& software = service();
  EXPECT_TRUE(software.isLoading());
  // These are checked straight after the call, without pumping, so the reset has to happen inside
  // refresh itself.
  EXPECT_FALSE(software.aiNarrative() || software.lastAIError() || software.lastInventoryAt());
  EXPECT_FALSE(software.usedAI() || software.isAIEnriching());
  EXPECT_TRUE(software.aiPreviewActions().empty());
  EXPECT_TRUE(software.cleanedAppPaths().empty());
  EXPECT_EQ(software.appScanJourney().status(), ScanJourney::Status::running);
  EXPECT_EQ(software.appScanJourney().activeID(), std::string("scan.stage.apps"));
  EXPECT_EQ(names(software.apps()), (std::vector<std::string>{"Old"}));

  beforeBatch->release();
  // Going from one record to exactly eight shows that the first batch replaces the old list;
  // appending would give nine.
  ASSERT_TRUE(pumpUntil([&] { return software.apps().size() == 8; }));
  EXPECT_TRUE(software.isLoading());
  afterBatch->release();
  ASSERT_TRUE(pumpUntil([&] { return !software.isLoading(); }));
}

TEST_F(SoftwareServiceRefreshTests, ARefreshDuringAnEnrichmentWaitsAndIsServedWhenItFinishes) {
  ASSERT_TRUE(publish({app("A", 5, AppSizeState::measured)}));
  service().beginAIEnrichment("ignored");
  // Forced, so the fresh list does not satisfy it, and it has to wait for the enrichment to end.
  service().refresh(true, completion("forced"));
  // A fresh list still answers at once.
  service().refresh(false, completion("fresh"));
  // Ages the list to at least 900 s, the point where it stops being fresh, so the same unforced
  // request now waits as well.
  clock->advance(900s);
  service().refresh(false, completion("stale"));
  pumpFor(20ms);
  // Only the request made while the list was fresh has been answered; the other two are still
  // queued, and no second listing has started.
  EXPECT_EQ(order, (std::vector<std::string>{"fresh"}));
  EXPECT_EQ(appListing.calls(), 1);
  EXPECT_TRUE(service().isAIEnriching());
  EXPECT_TRUE(service().usedAI());

  service().finishAIEnrichment(std::string("narrative"), std::nullopt, {});
  // No pumping happens between finishing and this check, so the waiting completions run inside
  // finishAIEnrichment, in the order they were asked for.
  EXPECT_EQ(order, (std::vector<std::string>{"fresh", "forced", "stale"}));
  pumpFor(20ms);
  EXPECT_EQ(appListing.calls(), 1);  // serving them starts no listing
  EXPECT_FALSE(service().isLoading());
  EXPECT_EQ(service().aiNarrative(), std::string("narrative"));
}

TEST_F(SoftwareServiceRefreshTests, AnEnrichmentFinishingWhileAListingRunsLeavesItsWaitersToIt) {
  auto listing = std::make_shared<Latch>();
  appListing.add(AppScript{{AppScript::Hold{listing}}, {app("A", 5, AppSizeState::measured)}});
  service().refresh(true, completion("own"));
  service().refresh(true, completion("queued"));
  service().beginAIEnrichment("");
  // Ending the enrichment would normally serve the waiting requests, but here a listing is in
  // flight, and "queued" has to be answered after "own", once there is a list.
  service().finishAIEnrichment(std::nullopt, std::string("timeout"), {});
  EXPECT_TRUE(order.empty());
  listing->release();
  ASSERT_TRUE(pumpUntil([&] { return order.size() == 2; }));
  EXPECT_EQ(order, (std::vector<std::string>{"own", "queued"}));
}

TEST_F(SoftwareServiceRefreshTests, AForcedRefreshCancelsTheSizingPassAndDropsItsLateMeasurement) {
  const std::vector<InstalledApp> listedApps = {app("A"), app("B")};
  setListed(listedApps);
  auto measuringA = std::make_shared<Latch>();
  // Ignoring cancellation makes the sizer return a real record after the cancel. A hold that
  // honoured it would return nothing, and there would be no late result to drop.
  sizer.hold(listedApps[0].path, measuringA, /*ignoresCancellation=*/true);
  appListing.add(AppScript{{}, listedApps});
  ASSERT_TRUE(refreshAndWait());
  ASSERT_TRUE(pumpUntil([&] { return measuringA->isWaiting(); }));
  EXPECT_TRUE(service().isSizingApps());

  auto secondListing = std::make_shared<Latch>();
  // Holding the second listing keeps the old records on show, so a late value for A would be
  // visible in them.
  appListing.add(AppScript{{AppScript::Hold{secondListing}}, listedApps});
  service().refresh(true, completion("second"));
  EXPECT_FALSE(service().isSizingApps());
  // A released latch stays open, so the second pass measures A without stopping here.
  measuringA->release();  // the old measurement finishes after the cancellation
  pumpFor(30ms);
  EXPECT_EQ(states(), (std::vector<AppSizeState>{AppSizeState::pending, AppSizeState::pending}));

  secondListing->release();
  ASSERT_TRUE(pumpUntil([&] { return !order.empty(); }));
  // The new list starts out pending too: A's late result was dropped, not kept for the next
  // publication.
  EXPECT_EQ(states(), (std::vector<AppSizeState>{AppSizeState::pending, AppSizeState::pending}));
  ASSERT_TRUE(pumpUntil([&] { return !service().isSizingApps(); }));
  EXPECT_EQ(states(), (std::vector<AppSizeState>{AppSizeState::measured, AppSizeState::measured}));
  // The cancelled pass never went on to B.
  EXPECT_EQ(sizer.asked(),
            (std::vector<std::string>{listedApps[0].path, listedApps[0].path, listedApps[1].path}));
}

TEST_F(SoftwareServiceRefreshTests, AMeasurementQueuedBeforeARefreshNeverReachesTheNewList) {
  const std::vector<InstalledApp> listedApps = {app("A"), app("B")};
  setListed(listedApps);
  auto measuringA = std::make_shared<Latch>();
  sizer.hold(listedApps[0].path, measuringA);
  appListing.add(AppScript{{}, listedApps});
  ASSERT_TRUE(refreshAndWait());
  ASSERT_TRUE(pumpUntil([&] { return measuringA->isWaiting(); }));

  // The measurement is handed to the main queue before the refresh is asked for there.
  measuringA->release();
  // Waits without pumping, so the finished measurement cannot be applied yet. The count rises as
  // the sizer returns, slightly before the service can hand the result over, and the short sleep
  // that follows leaves time for that.
  ASSERT_TRUE(testing::eventually([&] { return sizer.finished() == 1; }));
  std::this_thread::sleep_for(20ms);
  auto secondListing = std::make_shared<Latch>();
  appListing.add(AppScript{{AppScript::Hold{secondListing}}, listedApps});
  // The refresh comes before the queue is drained, so the result already waiting there belongs to
  // an outdated pass when it finally runs.
  service().refresh(true, completion("second"));
  pumpFor(30ms);
  EXPECT_EQ(states(), (std::vector<AppSizeState>{AppSizeState::pending, AppSizeState::pending}));
  secondListing->release();
  ASSERT_TRUE(pumpUntil([&] { return !order.empty(); }));
}

TEST_F(SoftwareServiceRefreshTests, CancellingStopsEverythingAndServesTheQueuesFirst) {
  auto appHold = std::make_shared<Latch>();
  auto toolHold = std::make_shared<Latch>();
  // The listing notices the cancellation too late: its batch and list still come.
  AppScript late{{AppScript::Hold{appHold}, AppScript::Batch{{app("Late")}}}, {app("Late")}};
  // Makes the hold ignore cancellation and the script play to its end, so a batch and a list
  // arrive after the cancel. The tool script keeps the default and returns an empty list as soon
  // as it is cancelled.
  late.reportsLate = true;
  appListing.add(late);
  toolListing.add(ToolScript{{ToolScript::Stage{"scan.stage.npm"}, ToolScript::Hold{toolHold}},
                             {testing::tool("late")}});
  service().refresh(true, completion("app"));
  service().refresh(true, completion("queued app"));
  service().refreshCLI(true, completion("tools"));
  service().refreshCLI(false, completion("queued tools"));
  // Both listings must be under way before the cancel, or there would be no running work to stop.
  ASSERT_TRUE(pumpUntil([&] { return toolHold->isWaiting() && appHold->isWaiting(); }));

  service().cancelInventoryWork();
  // The queued requests are answered inside the cancel call. The two that own a running listing
  // are answered only when that listing returns.
  EXPECT_EQ(order, (std::vector<std::string>{"queued app", "queued tools"}));
  EXPECT_FALSE(service().isLoading());
  EXPECT_FALSE(service().isCLILoading());
  EXPECT_EQ(service().appScanJourney().status(), ScanJourney::Status::stopped);
  EXPECT_EQ(service().cliScanJourney().status(), ScanJourney::Status::stopped);
  EXPECT_FALSE(service().appScanJourney().activeID().has_value());

  appHold->release();
  // Only the number is checked, because the app and tool listings end independently and either may
  // come first.
  ASSERT_TRUE(pumpUntil([&] { return order.size() == 4; }));
  // The owners have been called back, yet the late batch and list were not published and no
  // inventory date was set.
  EXPECT_TRUE(service().apps().empty());
  EXPECT_TRUE(service().cliTools().empty());
  EXPECT_FALSE(service().lastInventoryAt().has_value());
  EXPECT_FALSE(service().isLoading());
}

TEST_F(SoftwareServiceRefreshTests, ASupersededListingNeitherPublishesNorEndsTheNewOnesLoading) {
  auto first = std::make_shared<Latch>();
  AppScript superseded{{AppScript::Hold{first}, AppScript::Batch{{app("Old")}}}, {app("Old")}};
  // Lets the cancelled listing still deliver its batch and result, which is what the service has
  // to refuse.
  superseded.reportsLate = true;
  appListing.add(superseded);
  auto second = std::make_shared<Latch>();
  appListing.add(AppScript{{AppScript::Hold{second}}, {app("New", 5, AppSizeState::measured)}});

  service().refresh(true, completion("first"));
  ASSERT_TRUE(pumpUntil([&] { return first->isWaiting(); }));
  service().cancelInventoryWork();
  service().refresh(true, completion("second"));
  // Both listings are now in flight, each at its own latch, so releasing the first cannot affect
  // when the second ends.
  ASSERT_TRUE(pumpUntil([&] { return second->isWaiting(); }));

  first->release();
  ASSERT_TRUE(pumpUntil([&] { return order.size() == 1; }));
  EXPECT_EQ(order.front(), "first");
  EXPECT_TRUE(service().apps().empty());
  // The end of the old listing calls its own completion but must leave the loading flag alone,
  // since that now belongs to the second one.
  EXPECT_TRUE(service().isLoading());

  second->release();
  ASSERT_TRUE(pumpUntil([&] { return order.size() == 2; }));
  EXPECT_EQ(names(service().apps()), (std::vector<std::string>{"New"}));
}

TEST_F(SoftwareServiceRefreshTests, AnAppMarkedCleanedDuringThePassIsSkippedAndLeftPending) {
  const std::vector<InstalledApp> listedApps = {app("A"), app("B"), app("C")};
  setListed(listedApps);
  auto measuringA = std::make_shared<Latch>();
  sizer.hold(listedApps[0].path, measuringA);
  appListing.add(AppScript{{}, listedApps});
  ASSERT_TRUE(refreshAndWait());
  // The pass is stopped inside A, so B is marked before its turn comes.
  ASSERT_TRUE(pumpUntil([&] { return measuringA->isWaiting(); }));
  CleanupResult removed;
  removed.succeededPaths = {listedApps[1].path};
  service().markAppCleaned(listedApps[1], removed);
  measuringA->release();
  ASSERT_TRUE(pumpUntil([&] { return !service().isSizingApps(); }));

  EXPECT_EQ(states(), (std::vector<AppSizeState>{AppSizeState::measured, AppSizeState::pending,
                                                 AppSizeState::measured}));
  // B is never handed to the sizer, so it stays pending instead of becoming unavailable.
  EXPECT_EQ(sizer.asked(), (std::vector<std::string>{listedApps[0].path, listedApps[2].path}));
  const ScanJourney& journey = service().appScanJourney();
  EXPECT_EQ(journey.status(), ScanJourney::Status::partial);
  ASSERT_EQ(journey.stages().size(), 3u);
  // Two of the three applications were measured, so the sizing stage counts 2 and the journey ends
  // partial; a complete pass over three counts 3.
  EXPECT_EQ(journey.stages()[1], (ScanJourney::Stage{"scan.stage.app_sizes", true, true, 2, {}}));
}

TEST_F(SoftwareServiceRefreshTests, ABundleThatChangedOrVanishedBeforeMeasuringBecomesUnavailable) {
  const std::vector<InstalledApp> listedApps = {app("Kept"),   app("Newer"),   app("Renamed"),
                                                app("Gone"),   app("Unsized"), app("Moved"),
                                                app("Partial")};
  setListed(listedApps);
  // Each answer below differs from the listed record in one way that makes it unusable: version,
  // identifier, no record, still pending, or path. The 7 bytes are a marker that must not turn up
  // in the published list.
  InstalledApp newer = listedApps[1];
  newer.version = "2.0";
  newer.bytes = 7;
  newer.sizeState = AppSizeState::measured;
  sizer.answer(newer.path, newer);
  InstalledApp renamed = listedApps[2];
  renamed.bundleIdentifier = "org.other.Renamed";
  renamed.bytes = 7;
  renamed.sizeState = AppSizeState::measured;
  sizer.answer(renamed.path, renamed);
  sizer.answer(listedApps[3].path, std::nullopt);
  sizer.answer(listedApps[4].path, listedApps[4]);  // still pending
  InstalledApp moved = listedApps[5];
  moved.path = "/Applications/Elsewhere.app";
  moved.bytes = 7;
  moved.sizeState = AppSizeState::measured;
  // Keyed by the listed path, because that is what the sizer is asked for; the record it returns
  // names another one.
  sizer.answer(listedApps[5].path, moved);
  InstalledApp partial = listedApps[6];
  partial.bytes = 3;
  partial.relatedBytes = 4;
  partial.sizeState = AppSizeState::partial;
  sizer.answer(partial.path, partial);

  ASSERT_TRUE(publish(listedApps));
  const std::vector<InstalledApp>& apps = service().apps();
  ASSERT_EQ(apps.size(), listedApps.size());
  EXPECT_EQ(apps[0].sizeState, AppSizeState::measured);
  // Indexes 1 to 5 are the rejected answers. Comparing whole records shows that only the state
  // changed and that neither the 7 bytes nor the differing version, identifier or path got
  // through.
  for (std::size_t index = 1; index <= 5; ++index) {
    InstalledApp expected = listedApps[index];
    expected.sizeState = AppSizeState::unavailable;
    EXPECT_EQ(apps[index], expected) << expected.name;
  }
  // A partial measurement of the right bundle is accepted as it is, with its 3 and 4 bytes, but it
  // still makes the journey partial.
  EXPECT_EQ(apps[6], partial);
  EXPECT_EQ(service().appScanJourney().status(), ScanJourney::Status::partial);
}

TEST_F(SoftwareServiceRefreshTests, ACompletePassRunsEveryStageAndWritesTheDump) {
  ASSERT_TRUE(publish({app("A"), app("B"), app("C")}));
  const ScanJourney& journey = service().appScanJourney();
  EXPECT_EQ(journey.status(), ScanJourney::Status::complete);
  EXPECT_EQ(journey.stages(), (std::vector<ScanJourney::Stage>{
                                  {"scan.stage.apps", true, false, 3, {}},
                                  {"scan.stage.app_sizes", true, false, 3, {}},
                                  {"scan.stage.verify", true, false, 3, {}},
                              }));
  // A missing dump reads as an empty string, so the two searches below fail instead of the read.
  const std::string dump = FileSystem::readFile(dumpPath()).valueOr("");
  EXPECT_NE(dump.find("appCount: 3\n"), std::string::npos);
  EXPECT_NE(dump.find("usedAI: false\n"), std::string::npos);

  // With nothing pending, resuming goes straight to the end and writes the dump again.
  ASSERT_EQ(::unlink(dumpPath().c_str()), 0);
  // A copy, because `journey` refers to the service's own object and would change along with it.
  const ScanJourney before = journey;
  service().resumeSizeCalculation();
  EXPECT_FALSE(service().isSizingApps());
  EXPECT_EQ(service().appScanJourney(), before);
  EXPECT_TRUE(FileSystem::exists(dumpPath()));
}

TEST_F(SoftwareServiceRefreshTests, MeasurementsWaitForThePermitAndLetOthersInBetween) {
  const std::vector<InstalledApp> listedApps = {app("A"), app("B")};
  setListed(listedApps);
  // The scans log from their own threads, so the log needs a lock. It is declared before those
  // threads, which are joined before it is destroyed.
  std::mutex logMutex;
  std::vector<std::string> log;
  const auto note = [&](const std::string& entry) {
    std::lock_guard lock(logMutex);
    log.push_back(entry);
  };
  auto otherScan = std::make_shared<Latch>();
  std::jthread holder([&](std::stop_token stop) {
    (void)permit.withPermit(false, stop, [&] {
      otherScan->wait({});
      note("other");
      return 0;
    });
  });
  // The other scan must own the permit before the refresh starts, or the sizing pass could get
  // there first.
  ASSERT_TRUE(testing::eventually([&] { return permit.isHeld(); }));

  auto measuringA = std::make_shared<Latch>();
  sizer.hold(listedApps[0].path, measuringA);
  auto measuringB = std::make_shared<Latch>();
  sizer.hold(listedApps[1].path, measuringB);
  appListing.add(AppScript{{}, listedApps});
  ASSERT_TRUE(refreshAndWait());
  // Waiting in line behind the other scan, however slowly the sizing thread gets there.
  ASSERT_TRUE(pumpUntil([&] { return permit.waiterCount() == 1u; }));
  pumpFor(30ms);
  EXPECT_TRUE(sizer.asked().empty());

  otherScan->release();
  ASSERT_TRUE(pumpUntil([&] { return measuringA->isWaiting(); }));
  // A second scan asks while A is measured: it gets the permit before B.
  auto thirdScan = std::jthread([&](std::stop_token stop) {
    (void)permit.withPermit(false, stop, [&] {
      note("third");
      return 0;
    });
  });
  // The third scan has to be in line before A finishes. With A holding the permit, the single
  // waiter is that scan; B has not asked yet.
  ASSERT_TRUE(testing::eventually([&] { return permit.waiterCount() == 1; }));
  measuringA->release();
  ASSERT_TRUE(pumpUntil([&] { return measuringB->isWaiting(); }));
  {
    std::lock_guard lock(logMutex);
    // B is being measured by now, so finding "third" in the log shows that the permit was given up
    // between A and B, not kept for the whole pass.
    EXPECT_EQ(log, (std::vector<std::string>{"other", "third"}));
  }
  measuringB->release();
  ASSERT_TRUE(pumpUntil([&] { return !service().isSizingApps(); }));
  thirdScan.join();
  EXPECT_TRUE(sizer.alwaysUnderPermit());
  EXPECT_EQ(states(), (std::vector<AppSizeState>{AppSizeState::measured, AppSizeState::measured}));
}

TEST_F(SoftwareServiceRefreshTests, CancellingWhileWaitingForThePermitMeasuresNothing) {
  setListed({app("A")});
  auto otherScan = std::make_shared<Latch>();
  std::jthread holder([&](std::stop_token stop) {
    (void)permit.withPermit(false, stop, [&] {
      otherScan->wait({});
      return 0;
    });
  });
  ASSERT_TRUE(testing::eventually([&] { return permit.isHeld(); }));
  appListing.add(AppScript{{}, {app("A")}});
  ASSERT_TRUE(refreshAndWait());
  ASSERT_TRUE(pumpUntil([&] { return permit.waiterCount() == 1; }));

  service().cancelInventoryWork();
  // The waiter leaves the line while the other scan still holds the permit, and without the main
  // queue being pumped.
  ASSERT_TRUE(testing::eventually([&] { return permit.waiterCount() == 0; }));
  // Released only after the waiter has gone. The pumping that follows gives a measurement the
  // chance to start if the cancel had not taken effect.
  otherScan->release();
  pumpFor(30ms);
  EXPECT_TRUE(sizer.asked().empty());
  EXPECT_EQ(states(), (std::vector<AppSizeState>{AppSizeState::pending}));
  EXPECT_EQ(service().appScanJourney().status(), ScanJourney::Status::stopped);
}

TEST_F(SoftwareServiceRefreshTests, TheNextApplicationWaitsOneHundredMillisecondsOfQueueTime) {
  const std::vector<InstalledApp> listedApps = {app("A"), app("B")};
  setListed(listedApps);
  appListing.add(AppScript{{}, listedApps});
  service().refresh(true);
  // Drained without moving time on.
  const auto drainFor = [&](std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
      queue.drain();
      std::this_thread::sleep_for(1ms);
    }
  };
  ASSERT_TRUE(testing::eventually([&] {
    queue.drain();
    return !service().apps().empty() && service().apps()[0].sizeState == AppSizeState::measured;
  }));
  drainFor(30ms);
  EXPECT_EQ(sizer.asked().size(), 1u);
  // At 99 ms the second application must still wait; the 1 ms added further down brings the total
  // to 100 and lets it through.
  clock->advance(99ms);
  drainFor(30ms);
  EXPECT_EQ(sizer.asked().size(), 1u);
  clock->advance(1ms);
  ASSERT_TRUE(testing::eventually([&] {
    queue.drain();
    return sizer.asked().size() == 2;
  }));
}

TEST_F(SoftwareServiceRefreshTests, TestHandlersReplaceListingAndMeasuringWithoutBatchesOrDump) {
  service().setTestInventoryHandler([] { return std::vector<InstalledApp>{app("A"), app("B")}; });
  // Written on the sizing thread and read by the test. Once false it stays false, so one
  // measurement without the permit is enough to fail.
  std::atomic<bool> alwaysUnderPermit = true;
  service().setTestSizeHandler([&](const InstalledApp& listed) -> std::optional<InstalledApp> {
    alwaysUnderPermit = alwaysUnderPermit && permit.isHeld();
    InstalledApp measured = listed;
    measured.bytes = 42;
    measured.sizeState = AppSizeState::measured;
    return measured;
  });
  int appsAnnouncements = 0;
  const Connection counting = service().changed().connect([&](SoftwareService::Property property) {
    appsAnnouncements += property == SoftwareService::Property::apps ? 1 : 0;
  });
  ASSERT_TRUE(refreshAndWait());
  // Checked before waiting for the sizing pass, so announcements made by later measurements are
  // not counted.
  EXPECT_EQ(appsAnnouncements, 1);  // the final list only
  ASSERT_TRUE(pumpUntil([&] { return !service().isSizingApps(); }));
  // Neither scripted inventory was used, so the records and the 42 bytes came from the handlers
  // alone.
  EXPECT_EQ(appListing.calls(), 0);
  EXPECT_TRUE(sizer.asked().empty());
  EXPECT_TRUE(alwaysUnderPermit);
  EXPECT_EQ(service().apps()[1].bytes, 42u);
  EXPECT_EQ(service().appScanJourney().status(), ScanJourney::Status::complete);
  EXPECT_FALSE(FileSystem::exists(dumpPath()));
}

TEST_F(SoftwareServiceRefreshTests, DestroyingTheServiceStopsItsWorkAndCallsNoCompletion) {
  auto listing = std::make_shared<Latch>();
  appListing.add(AppScript{{AppScript::Hold{listing}}, {app("A")}});
  {
    // A separate service, so that the test can destroy it at the end of the block. It shares the
    // fixture's scripts, because copies of a scripted listing share one state.
    SoftwareService brief(context, queue, center, permit, inventory());
    brief.refresh(true, completion("never"));
    // The latch is never released, so the listing can leave it early only if destroying the
    // service makes its cancellation check answer true.
    ASSERT_TRUE(testing::eventually([&] { return listing->isWaiting(); }));
  }
  // Runs whatever the destroyed service may have left on the queue; none of it may reach the
  // completion.
  pumpFor(20ms);
  EXPECT_TRUE(order.empty());
}

}  // namespace
}  // namespace corvane
