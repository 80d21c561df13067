/*
 * Checks how long a cleanup preview may be trusted and what makes the service drop it: age, a
 * replaced file, or a reported change that touches a listed item. The tests scan through a
 * scripted scanner, move a manual clock and drain the queue by hand, so expiry happens when a test
 * lets it. Advancing the clock alone makes a preview stale; removing it takes a turn of the queue
 * or a call that checks. A dropped preview leaves the service idle with the reason on record.
 */
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <CleanupKit/Execution/CleanupResourceEvents.hpp>
#include <PlatformKit/FileSystem.hpp>

#include "CleanupServiceTestSupport.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using ::testing::IsEmpty;
using Scanner = testing::ScriptedScanner;

class CleanupServiceFreshnessTests : public testing::CleanupServiceFixture {
 protected:
  // One scan whose preview holds a single cache folder.
  void scanCache(const std::string& id = "cache") {
    scanner.add({{group(CleanupCategory::userCache, {item(id, "home/Library/Caches/App")})}});
    ASSERT_TRUE(scan());
    ASSERT_TRUE(service().hasFreshPreview());
  }

  // A drop has to clear the groups, the total and the completion time together and leave the
  // reason behind, otherwise the page could show figures for a preview that no longer exists.
  void expectDropped(CleanupPreparationFailure reason) {
    EXPECT_EQ(service().phase(), CleanupPhase(CleanupPhase::Idle{}));
    EXPECT_THAT(service().groups(), IsEmpty());
    EXPECT_EQ(service().preparationFailure(), reason);
    EXPECT_EQ(service().totalBytes(), 0u);
    EXPECT_FALSE(service().lastScanCompletedAt().has_value());
  }

  // The paths are weighed asynchronously, so this pumps the queue until the completion has run.
  // Afterwards a test can rely on the decision having been made, even when the preview was kept.
  bool weigh(std::vector<std::string> paths) {
    bool weighed = false;
    service().invalidateAfterResourceChange(std::move(paths), [&] { weighed = true; });
    return pumpUntil([&] { return weighed; });
  }

  std::optional<bool> reconcile() {
    // Starts empty so that an answer of false can be told from no answer at all.
    std::optional<bool> answer;
    service().reconcilePreviewOnReturn([&](bool value) { answer = value; });
    EXPECT_TRUE(pumpUntil([&] { return answer.has_value(); }));
    return answer;
  }

  std::string cachePath() { return root / "home/Library/Caches/App"; }
};

TEST_F(CleanupServiceFreshnessTests, AFreshPreviewIsReusedUnlessForced) {
  scanCache();
  // One second short of the limit. The completion runs before startScan returns, and the scanner
  // is not called a second time.
  clock->advance(599s);
  bool called = false;
  EXPECT_TRUE(service().startScan({}, [&] { called = true; }));
  EXPECT_TRUE(called);
  EXPECT_EQ(scanner.calls().size(), 1u);
  EXPECT_EQ(service().phase(), CleanupPhase(CleanupPhase::Preview{}));

  scanCache("forced");
  EXPECT_EQ(scanner.calls().size(), 2u);
  EXPECT_NE(find("forced"), nullptr);

  // At 600 s the preview is stale and a plain start scans again.
  clock->advance(600s);
  EXPECT_TRUE(service().hasStalePreview());
  scanner.add({{group(CleanupCategory::userCache, {item("stale", "home/Library/Caches/App")})}});
  ASSERT_TRUE(scan({}));
  EXPECT_EQ(scanner.calls().size(), 3u);
  EXPECT_NE(find("stale"), nullptr);
}

// The first scan would expire at 600 s, but a second one at 300 s moves the limit to 900 s. The
// steps check 600 s and 899 s, where the newer preview must survive the older deadline, and then
// 900 s.
TEST_F(CleanupServiceFreshnessTests, ThePreviewExpiresOnlyForTheDateItWasScheduledFor) {
  scanCache();
  clock->advance(300s);
  scanCache("newer");

  clock->advance(300s);
  queue.drain();
  EXPECT_EQ(service().phase(), CleanupPhase(CleanupPhase::Preview{}));

  clock->advance(299s);
  queue.drain();
  EXPECT_EQ(service().phase(), CleanupPhase(CleanupPhase::Preview{}));
  clock->advance(1s);
  queue.drain();
  expectDropped(CleanupPreparationFailure::expiredPreview);
}

TEST_F(CleanupServiceFreshnessTests, TimeAsleepCountsTowardsExpiry) {
  scanCache();
  // 700 s is past the limit, yet the preview is still shown after the queue has run, because the
  // wait does not progress during sleep.
  clock->sleep(700s);
  queue.drain();
  EXPECT_EQ(service().phase(), CleanupPhase(CleanupPhase::Preview{}));
  // The wait notices within a minute of waking.
  clock->advance(60s);
  queue.drain();
  expectDropped(CleanupPreparationFailure::expiredPreview);
}

TEST_F(CleanupServiceFreshnessTests, ReturningToThePageChecksTheFilesOnDisk) {
  const std::string file = root.writeFile("home/Library/Caches/file.bin", "cached");
  CleanableItem cached = item("file", "unused");
  cached.path = file;
  scanner.add({{group(CleanupCategory::userCache, {cached})}});
  ASSERT_TRUE(scan());

  EXPECT_EQ(reconcile(), true);
  EXPECT_EQ(service().phase(), CleanupPhase(CleanupPhase::Preview{}));

  const std::string replacement = root.writeFile("home/Library/Caches/new.bin", "other");
  // The rename puts a different file under the listed path. Something still exists there, so a
  // check for existence alone would miss the change.
  ASSERT_EQ(std::rename(replacement.c_str(), file.c_str()), 0);
  EXPECT_EQ(reconcile(), false);
  expectDropped(CleanupPreparationFailure::changedTargets);

  // Without a preview there is nothing to reconcile.
  EXPECT_EQ(reconcile(), false);
  EXPECT_EQ(service().preparationFailure(), CleanupPreparationFailure::changedTargets);
}

TEST_F(CleanupServiceFreshnessTests, ReturningToAStalePreviewDropsItAsExpired) {
  scanCache();
  clock->advance(600s);
  // Answered before the expiry task had its turn.
  EXPECT_EQ(reconcile(), false);
  expectDropped(CleanupPreparationFailure::expiredPreview);
}

TEST_F(CleanupServiceFreshnessTests, ACancelledReturnCheckAnswersFalseAndKeepsThePreview) {
  scanCache();
  std::stop_source caller;
  // The stop is requested before the call, so the check is cancelled from the outset. Here false
  // means that nothing was confirmed, not that the preview was dropped.
  caller.request_stop();
  std::optional<bool> answer;
  service().reconcilePreviewOnReturn([&](bool value) { answer = value; }, caller.get_token());
  ASSERT_TRUE(pumpUntil([&] { return answer.has_value(); }));
  EXPECT_FALSE(*answer);
  EXPECT_EQ(service().phase(), CleanupPhase(CleanupPhase::Preview{}));
}

TEST_F(CleanupServiceFreshnessTests, AChangeDuringTheScanDropsThePreviewWhenItEnds) {
  scanner.add({{group(CleanupCategory::userCache, {item("cache", "home/Library/Caches/App")}),
                Scanner::Hold{}}});
  bool finished = false;
  service().startScan({.force = true}, [&] { finished = true; });
  ASSERT_TRUE(pumpUntil([&] { return scanner.isHolding(); }));

  // The folder above the item changed.
  ASSERT_TRUE(weigh({root / "home/Library/Caches"}));
  // The change is remembered but not acted on while the scan is held. It takes effect once the
  // scan has ended, although the preview is new by then.
  EXPECT_NE(service().phase().as<CleanupPhase::Scanning>(), nullptr);
  scanner.release();
  ASSERT_TRUE(pumpUntil([&] { return finished; }));
  expectDropped(CleanupPreparationFailure::changedTargets);
}

TEST_F(CleanupServiceFreshnessTests, AChangeAfterTheScanDropsOnlyAPreviewItTouches) {
  scanCache();
  ASSERT_TRUE(weigh({}));
  // The first path merely begins like the item's and the second lies beside its parent, so neither
  // touches it. An empty list, weighed above, touches nothing either.
  ASSERT_TRUE(weigh({cachePath() + "-other", root / "home/Library/Logs"}));
  EXPECT_EQ(service().phase(), CleanupPhase(CleanupPhase::Preview{}));

  // Through the notification, from another thread, naming a path inside the item.
  std::thread poster(
      [&] { CleanupResourceEvents::publish({cachePath() + "/inner/file"}, center); });
  poster.join();
  ASSERT_TRUE(pumpUntil([&] { return service().groups().empty(); }));
  expectDropped(CleanupPreparationFailure::changedTargets);

  // Outside a preview a change does nothing.
  ASSERT_TRUE(weigh({cachePath()}));
  EXPECT_EQ(service().preparationFailure(), CleanupPreparationFailure::changedTargets);
}

TEST_F(CleanupServiceFreshnessTests, AChangeNamingALinkReachesTheItemThatIsTheLink) {
  const std::string target = root.makeFolder("elsewhere/target");
  // The item is the link itself, not its target. Resolving the reported path first would yield
  // elsewhere/target, which matches no listed item, and the change would go unnoticed.
  CleanableItem link = item("link", "unused");
  link.path = root.makeLink("home/Library/Caches/link", target);
  scanner.add({{group(CleanupCategory::userCache, {link})}});
  ASSERT_TRUE(scan());

  ASSERT_TRUE(weigh({link.path}));
  expectDropped(CleanupPreparationFailure::changedTargets);
}

TEST_F(CleanupServiceFreshnessTests, AFailedDumpDoesNotFailTheScan) {
  // A regular file stands where the data folder should be, so nothing can be created beneath it
  // and writing the dump must fail.
  context.dataHome = root.writeFile("data-is-a-file");
  scanCache();
  EXPECT_EQ(service().phase(), CleanupPhase(CleanupPhase::Preview{}));
  EXPECT_FALSE(FileSystem::exists(root / "data-is-a-file/Corvane/last_cleanup_scan.txt"));
}

TEST_F(CleanupServiceFreshnessTests, ADestroyedServiceStopsItsScanAndCallsNothingLate) {
  scanner.add({{Scanner::Hold{}}});
  bool finished = false;
  // A separate instance lets the test destroy the service in the middle of a scan. Draining the
  // queue afterwards gives late work its chance to run, and the completion must still not be
  // called.
  auto service = std::make_unique<CleanupService>(scanner.function(), context, queue, center);
  service->startScan({.force = true}, [&] { finished = true; });
  ASSERT_TRUE(pumpUntil([&] { return scanner.isHolding(); }));
  service.reset();
  queue.drain();
  EXPECT_FALSE(finished);
}

}  // namespace
}  // namespace corvane
