// The cleanup service driving a real junk scanner through its scan function, over a fixture
// home and system root.
#include <gtest/gtest.h>

#include <CleanupKit/Junk/JunkScanFunction.hpp>
#include <TestSupport/Eventually.hpp>

#include "JunkScannerFixture.hpp"

namespace corvane {
namespace {

using testing::JunkScannerFixture;

TEST(JunkScanFunctionTests, TheFunctionHandsOnProfileSkipSetCallbacksAndCancellation) {
  JunkScannerFixture machine;
  // Real junk in the category that is skipped below, so its absence from the results comes from
  // the skip set and not from an empty folder.
  JunkScannerFixture::dataFolder(machine.home("Library/Caches/com.example.App"));
  const std::string old = JunkScannerFixture::dataFile(machine.trash() + "/old.txt", 100);
  const CleanupService::ScanFunction scan =
      junkScanFunction(std::make_shared<JunkScanner>(machine.environment()));

  std::vector<CleanupCategory> handed;
  std::vector<std::string> tokens;
  const std::vector<CleanupCategoryGroup> found = scan(
      JunkScanProfile::diagnosticLite, {CleanupCategory::userCache},
      [&](CleanupCategoryGroup group) { handed.push_back(group.category); },
      [&](double, std::string token) { tokens.push_back(std::move(token)); }, {});
  // Groups are handed over even when they are empty, here logs and temp, while the returned list
  // below holds only the trash group with its one file.
  EXPECT_EQ(handed, (std::vector<CleanupCategory>{CleanupCategory::userLogs, CleanupCategory::temp,
                                                  CleanupCategory::trash}));
  EXPECT_EQ(tokens.front(), "scan.waiting");
  EXPECT_EQ(tokens.back(), "done");
  ASSERT_EQ(found.size(), 1U);
  ASSERT_EQ(found[0].items.size(), 1U);
  EXPECT_EQ(found[0].items[0].path, old);

  std::stop_source stopped;
  stopped.request_stop();
  // Drops the first scan's tokens, so the last check sees only what the stopped scan reports.
  tokens.clear();
  EXPECT_TRUE(scan(
                  JunkScanProfile::cleanupFull, {}, {},
                  [&](double, std::string token) { tokens.push_back(std::move(token)); },
                  stopped.get_token())
                  .empty());
  // A scan stopped before it starts still announces that it waits, but never reaches "done".
  EXPECT_EQ(tokens, std::vector<std::string>{"scan.waiting"});
}

TEST(JunkScanFunctionTests, AServiceScanOverTheRealScannerEndsInAPreviewOfTheFixtureJunk) {
  JunkScannerFixture machine;
  // Made larger than the log folder, because the final check expects groups by descending size.
  const std::string cache =
      JunkScannerFixture::dataFolder(machine.home("Library/Caches/com.example.App"), 65536);
  const std::string log = JunkScannerFixture::dataFolder(machine.home("Library/Logs/Tool"));
  MainQueue queue(machine.clock);
  NotificationCenter center;
  // Declared after the queue and the notification center it is given, so it is destroyed before
  // them.
  CleanupService service(junkScanFunction(std::make_shared<JunkScanner>(machine.environment())),
                         machine.context, queue, center);

  bool finished = false;
  ASSERT_TRUE(service.startScan({.force = true}, [&] { finished = true; }));
  ASSERT_TRUE(testing::eventually([&] {
    // The completion arrives through the main queue, so without draining here `finished` would
    // stay false.
    queue.drain();
    return finished;
  }));
  EXPECT_EQ(service.phase(), CleanupPhase(CleanupPhase::Preview{}));
  EXPECT_EQ(service.scanHint(), "done");
  EXPECT_EQ(service.scanJourney().status(), ScanJourney::Status::complete);
  std::vector<std::string> paths;
  for (const CleanupCategoryGroup& group : service.groups()) {
    for (const CleanableItem& item : group.items) {
      paths.push_back(item.path);
    }
  }
  // Both levels are flattened in order, so the list checks the order of the groups as well as
  // their items.
  EXPECT_EQ(paths, (std::vector<std::string>{cache, log})) << "largest group first";
}

}  // namespace
}  // namespace corvane
