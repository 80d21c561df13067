// The update controller against a stand-in engine on virtual time: the probe schedule, the
// builds and arguments that never update, the engine's answers folded into one stage, cancel per
// stage, the refusals of calls for runs it did not start, and the wait for the path lease.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "UpdateControllerFixture.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using StageKind = AppUpdateStage::Kind;
using testing::UpdateControllerFixture;

// The text is fixed so that tests can recognise it in errorDetail; the reason is what decides the
// stage.
UpdateError noUpdate(std::optional<int> reason) {
  return {UpdateError::noUpdateFound, reason, "up to date"};
}

// Time moves only through advance, so both limits can be tested to the second. One second short of
// the limit starts nothing, and reaching it exactly starts the next probe. The engine's answers
// are played by calling the controller's methods directly.
TEST(AppUpdateControllerTests, ProbesAreSpacedByFifteenMinutesOrOneAfterAFailure) {
  UpdateControllerFixture fixture;
  fixture.controller.checkForUpdateIfNeeded();
  // The engine is made by the first check that needs it, so the fixture has no driver to inspect
  // before this call.
  ASSERT_NE(fixture.driver, nullptr);
  EXPECT_EQ(fixture.kind(), StageKind::probing);
  // Finding an item and ending the cycle are two separate reports. The version from the first must
  // survive the second, which carries no error.
  fixture.controller.didFindValidUpdate(UpdateControllerFixture::acceptableItem("2.1"));
  fixture.controller.didFinishUpdateCycle(UpdateCheckKind::informationOnly, std::nullopt);
  EXPECT_EQ(fixture.controller.stage(), AppUpdateStage::available("2.1"));

  // A second activation within 900 seconds starts nothing.
  fixture.advance(899s);
  fixture.controller.checkForUpdateIfNeeded();
  EXPECT_EQ(fixture.driver->informationChecks, 1);
  fixture.advance(1s);
  fixture.controller.checkForUpdateIfNeeded();
  EXPECT_EQ(fixture.driver->informationChecks, 2);

  // A failed probe ends quietly in idle and allows the next one 60 seconds later.
  fixture.controller.didFinishUpdateCycle(UpdateCheckKind::informationOnly,
                                          UpdateError{UpdateError::failure, std::nullopt, "x"});
  EXPECT_EQ(fixture.kind(), StageKind::idle);
  EXPECT_FALSE(fixture.controller.errorDetail());
  fixture.advance(59s);
  fixture.controller.checkForUpdateIfNeeded();
  EXPECT_EQ(fixture.driver->informationChecks, 2);
  fixture.advance(1s);
  fixture.controller.checkForUpdateIfNeeded();
  EXPECT_EQ(fixture.driver->informationChecks, 3);
  // The three probes, the failed one included, shared one engine. Only an engine that could not
  // start is replaced.
  EXPECT_EQ(fixture.driversMade, 1);
}

TEST(AppUpdateControllerTests, ABusyEngineOrAnUnstartableOneBlocksOrDelaysTheProbe) {
  UpdateControllerFixture fixture;
  fixture.controller.checkForUpdateIfNeeded();
  fixture.controller.didFinishUpdateCycle(UpdateCheckKind::informationOnly, noUpdate(1));
  fixture.driver->busy = true;
  // The full interval has passed, so the busy flag alone can be what holds the probe back.
  fixture.advance(900s);
  fixture.controller.checkForUpdateIfNeeded();
  EXPECT_EQ(fixture.driver->informationChecks, 1);

  // A probe that cannot get an engine stays silent, unlike an update the user asked for. It counts
  // as a failed probe, so the next attempt waits 60 seconds and then makes a new engine.
  UpdateControllerFixture failing({.driverFailsToStart = true});
  failing.controller.checkForUpdateIfNeeded();
  EXPECT_EQ(failing.kind(), StageKind::idle);
  EXPECT_FALSE(failing.controller.errorDetail());
  failing.advance(59s);
  failing.controller.checkForUpdateIfNeeded();
  EXPECT_EQ(failing.driversMade, 1);
  failing.advance(1s);
  failing.controller.checkForUpdateIfNeeded();
  EXPECT_EQ(failing.driversMade, 2);
}

// Reasons 1 and 2 mean the build is current; reason 3 and a missing reason mean no update can be
// had. The stage is the same for a probe and for the user's update, but only the latter shows the
// engine's text.
TEST(AppUpdateControllerTests, NoUpdateReasonsGiveCurrentOrUnavailable) {
  struct Case {
    std::optional<int> reason;
    StageKind probe;
  };
  for (const Case& c :
       {Case{1, StageKind::current}, Case{2, StageKind::current}, Case{3, StageKind::unavailable},
        Case{std::nullopt, StageKind::unavailable}}) {
    SCOPED_TRACE(c.reason.value_or(-1));
    UpdateControllerFixture fixture;
    fixture.controller.checkForUpdateIfNeeded();
    fixture.controller.didFinishUpdateCycle(UpdateCheckKind::informationOnly, noUpdate(c.reason));
    EXPECT_EQ(fixture.kind(), c.probe);
    EXPECT_FALSE(fixture.controller.errorDetail());

    // A user's update that finds nothing shows the engine's text.
    bool acknowledged = false;
    // No time has passed since the probe, so this also shows that the spacing of probes does not
    // hold up the user.
    fixture.controller.downloadAndInstall();
    // The engine hands over a callback to be told that the result was taken in, and the controller
    // must call it.
    fixture.controller.updateNotFound(noUpdate(c.reason), [&] { acknowledged = true; });
    EXPECT_EQ(fixture.kind(), c.probe);
    EXPECT_EQ(fixture.controller.errorDetail(), "up to date");
    EXPECT_TRUE(acknowledged);
  }
}

TEST(AppUpdateControllerTests, UnacceptableItemsAreNotOfferedAndEndAUsersUpdate) {
  std::vector<UpdateItem> items;
  // Each item starts out acceptable and then breaks one condition, so a refusal can come from that
  // condition alone.
  items.push_back(UpdateControllerFixture::acceptableItem());
  items.back().informationOnly = true;
  items.push_back(UpdateControllerFixture::acceptableItem());
  items.back().majorUpgrade = true;
  items.push_back(UpdateControllerFixture::acceptableItem());
  items.back().archiveURL.reset();
  items.push_back(UpdateControllerFixture::acceptableItem());
  // The address has the right host but lies in a beta folder below the releases, so checking the
  // host alone would let it pass.
  items.back().archiveURL = "https://updates.corvane.test/corvane/releases/beta/app.zip";
  items.push_back(UpdateControllerFixture::acceptableItem(""));
  for (const UpdateItem& item : items) {
    UpdateControllerFixture fixture;
    fixture.controller.checkForUpdateIfNeeded();
    fixture.controller.didFindValidUpdate(item);
    fixture.controller.didFinishUpdateCycle(UpdateCheckKind::informationOnly, std::nullopt);
    // The refused item was dropped when it was found, so a cycle that ends without an error has
    // nothing to offer and returns to idle.
    EXPECT_EQ(fixture.kind(), StageKind::idle);

    if (item.version.empty()) {
      continue;  // only the probe needs a version
    }
    std::vector<UpdateChoice> replies;
    fixture.controller.downloadAndInstall();
    // In the user's run the engine waits for an answer, so a refused item has to be dismissed,
    // exactly once, and the stage tells the user why nothing happens.
    fixture.controller.updateFound(item, UpdateItemStage::notDownloaded,
                                   [&](UpdateChoice choice) { replies.push_back(choice); });
    EXPECT_EQ(fixture.kind(), StageKind::unavailable);
    EXPECT_EQ(replies, std::vector<UpdateChoice>{UpdateChoice::dismiss});
  }

  // The display version is shown when the feed gives one.
  UpdateControllerFixture fixture;
  fixture.controller.checkForUpdateIfNeeded();
  auto item = UpdateControllerFixture::acceptableItem("2000");
  item.displayVersion = "2.0 (2000)";
  fixture.controller.didFindValidUpdate(item);
  fixture.controller.didFinishUpdateCycle(UpdateCheckKind::informationOnly, std::nullopt);
  EXPECT_EQ(fixture.controller.stage(), AppUpdateStage::available("2.0 (2000)"));
}

// Both refusals come before any engine is made, hence the counts of zero. The icon export ignores
// even the user's request, whereas a development build answers it with a stage of its own.
TEST(AppUpdateControllerTests, TheIconExportAndADevelopmentBuildNeverUpdate) {
  UpdateControllerFixture exporting(
      {.arguments = {"/opt/corvane/bin/corvane", "--export-app-icon"}});
  exporting.controller.checkForUpdateIfNeeded();
  exporting.controller.downloadAndInstall();
  EXPECT_EQ(exporting.kind(), StageKind::idle);
  EXPECT_EQ(exporting.driversMade, 0);

  UpdateControllerFixture development({.production = false});
  development.controller.checkForUpdateIfNeeded();
  EXPECT_EQ(development.kind(), StageKind::idle);
  development.controller.downloadAndInstall();
  EXPECT_EQ(development.kind(), StageKind::development);
  // A later automatic check must not wipe out the stage the user's request has just produced.
  development.controller.checkForUpdateIfNeeded();
  EXPECT_EQ(development.kind(), StageKind::development);
  EXPECT_EQ(development.driversMade, 0);
}

// Percentages are whole, never rounded up and capped at 100. There is none while the length is
// zero or no data has come, even if the length is known.
TEST(AppUpdateControllerTests, DownloadPercentFollowsTheAnnouncedLength) {
  struct Case {
    std::uint64_t expected;
    std::vector<std::uint64_t> received;
    std::optional<int> percent;
  };
  const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  // The last rows guard the arithmetic at the top of the range. One byte short of the maximum must
  // give 99, but as doubles both numbers are equal and would give 100. Adding the maximum twice
  // must not wrap round: the sum would become max - 1 and show 99 instead of 100.
  for (const Case& c : {Case{0, {300}, std::nullopt}, Case{1000, {}, std::nullopt},
                        Case{1000, {300}, 30}, Case{1000, {999}, 99}, Case{1000, {600, 600}, 100},
                        Case{max, {max - 1}, 99}, Case{max, {max, max}, 100}}) {
    UpdateControllerFixture fixture;
    fixture.controller.downloadAndInstall();
    // Puts the run into the downloading stage first, so the length and the data that follow belong
    // to a download.
    fixture.controller.downloadInitiated([] {});
    fixture.controller.expectedContentLength(c.expected);
    for (const std::uint64_t bytes : c.received) {
      fixture.controller.dataReceived(bytes);
    }
    EXPECT_EQ(fixture.controller.stage(), AppUpdateStage::downloading(c.percent)) << c.expected;
  }
}

// The fraction is limited to 0 to 1 and the percent cut off, not rounded: 0.999 gives 99.9 and
// shows 99. A fraction that is not finite has no percent at all, infinity included, which is not
// treated as a full bar.
TEST(AppUpdateControllerTests, ExtractionPercentIsClampedAndTruncated) {
  struct Case {
    double fraction;
    std::optional<int> percent;
  };
  for (const Case& c : {Case{1.7, 100}, Case{-0.2, 0}, Case{0.999, 99}, Case{0.5, 50},
                        Case{std::nan(""), std::nullopt},
                        Case{std::numeric_limits<double>::infinity(), std::nullopt}}) {
    UpdateControllerFixture fixture;
    fixture.controller.downloadAndInstall();
    fixture.controller.downloadInitiated([] {});
    fixture.controller.extractionStarted();
    // Sets 25 percent first, so the rows without a percent prove that a bad report clears the old
    // value instead of leaving it on show.
    fixture.controller.extractionProgress(0.25);
    fixture.controller.extractionProgress(c.fraction);
    EXPECT_EQ(fixture.controller.stage(), AppUpdateStage::preparing(c.percent)) << c.fraction;
  }
  // Outside extraction a progress report changes nothing.
  UpdateControllerFixture fixture;
  fixture.controller.extractionProgress(0.5);
  EXPECT_EQ(fixture.kind(), StageKind::idle);
}

// Each row drives a fresh controller into one stage and counts calls of the engine's cancel
// callback. Where cancel acts, the callback must run exactly once; elsewhere neither the stage nor
// the count may change.
TEST(AppUpdateControllerTests, CancelActsOnlyWhileCheckingDownloadingOrWaiting) {
  struct Case {
    const char* name;
    std::function<void(UpdateControllerFixture&, int& cancels)> reach;
    StageKind after;
  };
  const std::vector<Case> cases = {
      {"checking",
       [](UpdateControllerFixture& f, int& cancels) {
         f.controller.downloadAndInstall();
         f.controller.userInitiatedCheckStarted([&cancels] { ++cancels; });
       },
       StageKind::cancelled},
      {"downloading",
       [](UpdateControllerFixture& f, int& cancels) {
         f.controller.downloadAndInstall();
         f.controller.downloadInitiated([&cancels] { ++cancels; });
       },
       StageKind::cancelled},
      {"preparing",
       [](UpdateControllerFixture& f, int& cancels) {
         f.controller.downloadAndInstall();
         f.controller.downloadInitiated([&cancels] { ++cancels; });
         // The download's callback was registered, but once extraction starts it must no longer be
         // used, so the expected count stays 0.
         f.controller.extractionStarted();
       },
       StageKind::preparing},
      {"installing",
       [](UpdateControllerFixture& f, int&) {
         (void)f.readyToInstall();
         // The attempt to take the lease is queued, so the stage reaches installing only after the
         // queue has run.
         f.queue.drain();
       },
       StageKind::installing},
      {"available",
       [](UpdateControllerFixture& f, int&) {
         f.controller.checkForUpdateIfNeeded();
         f.controller.didFindValidUpdate(UpdateControllerFixture::acceptableItem());
         f.controller.didFinishUpdateCycle(UpdateCheckKind::informationOnly, std::nullopt);
       },
       StageKind::available},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UpdateControllerFixture fixture;
    int cancels = 0;
    c.reach(fixture, cancels);
    fixture.controller.cancel();
    EXPECT_EQ(fixture.kind(), c.after);
    EXPECT_EQ(cancels, c.after == StageKind::cancelled ? 1 : 0);
  }

  // While waiting, the pending install request is answered with skip and no lease is taken.
  UpdateControllerFixture waiting;
  // Taken before the install request: the update wants a lease on the whole tree, which clashes
  // with this folder, so the request stays waiting.
  const auto holder = waiting.coordinator.acquire({"/home/user/Library/Caches"});
  const auto replies = waiting.readyToInstall();
  waiting.queue.drain();
  EXPECT_EQ(waiting.kind(), StageKind::waitingToInstall);
  waiting.controller.cancel();
  EXPECT_EQ(waiting.kind(), StageKind::cancelled);
  EXPECT_EQ(*replies, std::vector<UpdateChoice>{UpdateChoice::skip});
  // With the path free again, a retry that outlived the cancel could take the lease. Time moves on
  // to give it the chance, and the count of zero shows that none did.
  waiting.coordinator.release(*holder);
  waiting.advance(1s);
  EXPECT_EQ(waiting.coordinator.leaseCount(), 0u);
}

// The controller accepts an engine call only if it fits the run it started itself. The test goes
// through no run, a probe, the user's update and an ended run, with one counter for all cancels,
// so each expected number includes the earlier ones.
TEST(AppUpdateControllerTests, CallsForRunsItDidNotStartAreRefused) {
  UpdateControllerFixture fixture;
  // A background check is always refused; the others only match their own run.
  EXPECT_FALSE(fixture.controller.mayPerformUpdateCheck(UpdateCheckKind::background));
  // Without a run even a check of the user's kind is refused, because the controller did not ask
  // for it.
  EXPECT_FALSE(fixture.controller.mayPerformUpdateCheck(UpdateCheckKind::userInitiated));
  fixture.controller.checkForUpdateIfNeeded();
  EXPECT_TRUE(fixture.controller.mayPerformUpdateCheck(UpdateCheckKind::informationOnly));
  EXPECT_FALSE(fixture.controller.mayPerformUpdateCheck(UpdateCheckKind::userInitiated));
  EXPECT_FALSE(fixture.controller.mayPerformUpdateCheck(UpdateCheckKind::background));

  // A download or user check during a probe is cancelled at once; a found update dismissed.
  int cancels = 0;
  fixture.controller.downloadInitiated([&] { ++cancels; });
  fixture.controller.userInitiatedCheckStarted([&] { ++cancels; });
  std::vector<UpdateChoice> replies;
  fixture.controller.updateFound(UpdateControllerFixture::acceptableItem(),
                                 UpdateItemStage::notDownloaded,
                                 [&](UpdateChoice choice) { replies.push_back(choice); });
  // The two refusals differ: a found update is answered with dismiss, but a finished one ready to
  // install with skip. Neither may disturb the running probe.
  fixture.controller.readyToInstallAndRelaunch(
      [&](UpdateChoice choice) { replies.push_back(choice); });
  EXPECT_EQ(cancels, 2);
  EXPECT_EQ(replies, (std::vector<UpdateChoice>{UpdateChoice::dismiss, UpdateChoice::skip}));
  EXPECT_EQ(fixture.kind(), StageKind::probing);
  // A dismissal during a probe leaves it running.
  fixture.controller.dismissUpdateInstallation();
  EXPECT_EQ(fixture.kind(), StageKind::probing);
  fixture.controller.didFinishUpdateCycle(UpdateCheckKind::informationOnly, noUpdate(1));

  // In a user's update: the download starts when the item is accepted.
  fixture.advance(900s);
  fixture.controller.downloadAndInstall();
  EXPECT_TRUE(fixture.controller.mayPerformUpdateCheck(UpdateCheckKind::userInitiated));
  fixture.controller.updateFound(UpdateControllerFixture::acceptableItem(),
                                 UpdateItemStage::notDownloaded,
                                 [&](UpdateChoice choice) { replies.push_back(choice); });
  // The item is acceptable and the run is the user's, so the answer is install without a further
  // question.
  EXPECT_EQ(replies.back(), UpdateChoice::install);
  // A dismissal in a busy stage cancels the run.
  fixture.controller.downloadInitiated([&] { ++cancels; });
  fixture.controller.dismissUpdateInstallation();
  EXPECT_EQ(fixture.kind(), StageKind::cancelled);
  // The count is still 2: the engine itself withdrew, so the controller records the cancelled
  // stage without calling the engine's callback.
  EXPECT_EQ(cancels, 2);

  // A dismissal in an idle stage only ends the run: a later download is cancelled at once.
  fixture.controller.downloadAndInstall();
  // The empty braces pass no acknowledgement, which the controller must accept while still keeping
  // the engine's text.
  fixture.controller.updaterError({UpdateError::failure, std::nullopt, "broken"}, {});
  EXPECT_EQ(fixture.kind(), StageKind::failed);
  EXPECT_EQ(fixture.controller.errorDetail(), "broken");
  // The failure stays visible after the dismissal, so the user can still read it; only the run
  // behind it is gone. That is why the next download finds no owner and raises the count to 3.
  fixture.controller.dismissUpdateInstallation();
  EXPECT_EQ(fixture.kind(), StageKind::failed);
  fixture.controller.downloadInitiated([&] { ++cancels; });
  EXPECT_EQ(cancels, 3);
}

// The opposite of a probe's silent failure: the user asked, so the stage becomes failed and keeps
// the text.
TEST(AppUpdateControllerTests, AnUpdateThatCannotStartFailsWithTheEnginesText) {
  UpdateControllerFixture fixture({.driverFailsToStart = true});
  fixture.controller.downloadAndInstall();
  EXPECT_EQ(fixture.kind(), StageKind::failed);
  EXPECT_EQ(fixture.controller.errorDetail(), "no engine");
  // The user may try again: a new engine is made.
  fixture.controller.downloadAndInstall();
  // No time was advanced between the two attempts, so the 60 second wait after a failed probe does
  // not apply to the user.
  EXPECT_EQ(fixture.driversMade, 2);
}

// Follows one installation from the blocked lease to its release. The install answer is held back
// until the lease is granted, because the engine may start replacing files as soon as it gets it.
TEST(AppUpdateControllerTests, TheInstallationWaitsForTheLeaseAndHoldsItUntilTheRunEnds) {
  UpdateControllerFixture fixture;
  const auto cleanup = fixture.coordinator.acquire({"/home/user/.cache/thumbnails"});
  ASSERT_TRUE(cleanup);
  const auto replies = fixture.readyToInstall();
  fixture.advance(1s);
  EXPECT_EQ(fixture.kind(), StageKind::waitingToInstall);
  // An answer at this point would let the installation run alongside the cleanup that still holds
  // its folder.
  EXPECT_TRUE(replies->empty());

  // A second request to install is answered with skip; the first keeps waiting.
  std::vector<UpdateChoice> second;
  fixture.controller.readyToInstallAndRelaunch(
      [&](UpdateChoice choice) { second.push_back(choice); });
  EXPECT_EQ(second, std::vector<UpdateChoice>{UpdateChoice::skip});

  fixture.coordinator.release(*cleanup);
  // The controller is not told about the release but tries again after this delay, so time has to
  // pass before the stage can change.
  fixture.advance(AppUpdateController::leaseRetryDelay);
  EXPECT_EQ(fixture.kind(), StageKind::installing);
  EXPECT_EQ(*replies, std::vector<UpdateChoice>{UpdateChoice::install});
  // While the update holds "/", every other destructive operation is refused.
  EXPECT_FALSE(fixture.coordinator.acquire({"/home/user/.cache/thumbnails"}));

  bool acknowledged = false;
  fixture.controller.updateInstalledAndRelaunched([&] { acknowledged = true; });
  EXPECT_EQ(fixture.kind(), StageKind::current);
  EXPECT_TRUE(acknowledged);
  // The lease is given back through the queue, so without this drain the folder could still be
  // refused below.
  fixture.queue.drain();
  const auto after = fixture.coordinator.acquire({"/home/user/.cache/thumbnails"});
  EXPECT_TRUE(after);
}

// The engine can report an update whose installation was already under way. Answering it at once
// would go around the lease, so it takes the same path as a request to install.
TEST(AppUpdateControllerTests, AFoundUpdateAlreadyInstallingWaitsForTheLeaseToo) {
  UpdateControllerFixture fixture;
  std::vector<UpdateChoice> replies;
  fixture.controller.downloadAndInstall();
  fixture.controller.updateFound(UpdateControllerFixture::acceptableItem(),
                                 UpdateItemStage::installing,
                                 [&](UpdateChoice choice) { replies.push_back(choice); });
  // Nobody else holds a path, yet the stage is first waiting: the lease is only tried when the
  // queue runs.
  EXPECT_EQ(fixture.kind(), StageKind::waitingToInstall);
  fixture.queue.drain();
  EXPECT_EQ(fixture.kind(), StageKind::installing);
  EXPECT_EQ(replies, std::vector<UpdateChoice>{UpdateChoice::install});
  // An engine error ends the run and gives the lease back.
  fixture.controller.updaterError({UpdateError::failure, std::nullopt, "swap failed"}, {});
  fixture.queue.drain();
  EXPECT_EQ(fixture.coordinator.leaseCount(), 0u);
  EXPECT_EQ(fixture.kind(), StageKind::failed);
}

// The engine asks the controller for both. All three permissions are joined in one check, so
// granting any of them fails the test; checks are left to the controller's own schedule.
TEST(AppUpdateControllerTests, FeedAddressAndPermissionsAreTheControllersOwn) {
  UpdateControllerFixture fixture;
  EXPECT_EQ(fixture.controller.feedURLString(),
            "https://updates.corvane.test/corvane/releases/appcast.xml");
  const auto permission = fixture.controller.permissionRequest();
  EXPECT_FALSE(permission.automaticChecks || permission.automaticDownloads ||
               permission.sendSystemProfile);
}

}  // namespace
}  // namespace corvane
