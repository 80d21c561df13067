// The junk scanner's scan life: the step order of both profiles, progress tokens and their
// fractions, the skip set, the handed and returned groups, the scan permit and cancellation.
#include <filesystem>
#include <future>
#include <map>
#include <thread>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <CleanupKit/CliTools/CliToolInventory.hpp>

#include "JunkScannerFixture.hpp"

namespace corvane {
namespace {

using testing::JunkScannerFixture;
using testing::ScanRecord;

// Keeps the tokens without a bar, which are the step names plus "scan.waiting" and "done". A
// detail such as "xcode|DerivedData" is dropped, so tests of the step order do not depend on what
// a step reports inside itself.
std::vector<std::string> stepTokens(const ScanRecord& record) {
  std::vector<std::string> tokens;
  for (const std::string& token : record.tokens()) {
    if (token.find('|') == std::string::npos) {
      tokens.push_back(token);
    }
  }
  return tokens;
}

// Every path under `folder` with its kind, size and modification time.
std::map<std::string, std::string> treeListing(const std::string& folder) {
  std::map<std::string, std::string> listing;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    struct stat status {};
    // lstat describes a link itself instead of its target, and the iterator does not enter linked
    // folders, so the listing stays inside the tree.
    EXPECT_EQ(::lstat(entry.path().c_str(), &status), 0) << entry.path();
    // The modification time is kept to the nanosecond because a file created and deleted again
    // leaves no path behind, but does change the time of the folder that held it. The top folder
    // itself is not listed.
    listing[entry.path()] = std::to_string(status.st_mode) + " " + std::to_string(status.st_size) +
                            " " + std::to_string(status.st_mtim.tv_sec) + "." +
                            std::to_string(status.st_mtim.tv_nsec);
  }
  return listing;
}

// The tool inventory of a scan runs the real npm through the user's login shell; npm must leave
// no log, update stamp or cache folder in the home it lists.
TEST(JunkScannerTests, AFullScanWithTheRealNpmLeavesTheHomeAsItFoundIt) {
  // A missing npm fails the test instead of skipping it, since without npm an unchanged home would
  // prove nothing.
  ASSERT_TRUE(FileSystem::exists("/usr/bin/npm")) << "the setup script installs npm";
  JunkScannerFixture machine;
  JunkScannerFixture::dataFolder(machine.home("Library/Caches/App"));
  JunkScannerFixture::dataFolder(machine.home(".npm-global/lib/node_modules/left-pad"));
  // Stands in for the login shell. It accepts only -lc as its first argument and exits with 64
  // otherwise, then runs the command in $2 with HOME set to the fixture's home. Without that HOME,
  // npm could leave its files where the two listings do not look.
  const std::string loginShell = machine.root.writeFile(
      "shell/login",
      "#!/bin/sh\n[ \"$1\" = -lc ] || exit 64\nHOME='" + machine.home() +
          "'\nPATH=/usr/bin:/bin\nexport HOME PATH\nexec /bin/sh -c \"$2\"\n",
      0755);
  JunkScanner::Environment environment = machine.environment();
  bool listedTools = false;
  // Runs the real inventory with the script as login shell. The flag is set after fetchAll
  // returns, so it stands for a finished listing and not merely for a request.
  environment.cliTools = [&](const JunkScanner::IsCancelled& isCancelled,
                             const PlatformContext& context) {
    CliToolEnvironment tools = CliToolEnvironment::forContext(context);
    tools.loginShellPath = loginShell;
    std::vector<CliTool> found = CliToolInventory::fetchAll(false, {}, {}, isCancelled, tools);
    listedTools = true;
    return found;
  };
  // Taken after the setup has written its folders and before the scanner exists, so a difference
  // comes from the scan.
  const std::map<std::string, std::string> before = treeListing(machine.home());
  JunkScanner scanner(std::move(environment));
  machine.scan(scanner);
  EXPECT_TRUE(listedTools);
  EXPECT_EQ(treeListing(machine.home()), before);
}

TEST(JunkScannerTests, TheFullProfileRunsEveryCategoryInStepOrderWithItsFraction) {
  JunkScannerFixture machine;
  JunkScanner scanner(machine.environment());
  const ScanRecord record = machine.scan(scanner);

  std::vector<std::string> expected = {"scan.waiting"};
  for (const CleanupCategory category : JunkScanner::cleanupScanCategories) {
    expected.emplace_back(rawValue(category));
  }
  expected.emplace_back("done");
  EXPECT_EQ(stepTokens(record), expected);
  ASSERT_EQ(record.handed.size(), 15U);
  for (std::size_t index = 0; index < record.handed.size(); ++index) {
    EXPECT_EQ(record.handed[index].category, JunkScanner::cleanupScanCategories[index]);
  }
  for (const auto& [fraction, token] : record.progress) {
    if (token == "scan.waiting") {
      EXPECT_EQ(fraction, 0.0);
    } else if (token == "done") {
      EXPECT_EQ(fraction, 1.0);
    } else {
      // A detail carries the fraction of its step, so the part before the bar is looked up.
      // Without a bar, find gives npos and substr keeps the whole token.
      const std::string category = token.substr(0, token.find('|'));
      const auto position = std::find(JunkScanner::cleanupScanCategories.begin(),
                                      JunkScanner::cleanupScanCategories.end(),
                                      fromRaw<CleanupCategory>(category).value());
      // A step's fraction is its index over 15, the share finished before it starts: the first
      // gives 0, the fourth 3/15 = 0.2.
      EXPECT_DOUBLE_EQ(
          fraction,
          static_cast<double>(position - JunkScanner::cleanupScanCategories.begin()) / 15.0)
          << token;
    }
  }
  EXPECT_EQ(machine.snapshotCaptures, 1) << "one process view per scan";
}

TEST(JunkScannerTests, AnEmptyStepIsHandedOverButNotReturnedAndGroupsComeLargestFirst) {
  JunkScannerFixture machine;
  JunkScannerFixture::dataFolder(machine.home("Library/Logs/Small"), 8192);
  JunkScannerFixture::dataFolder(machine.home("Library/Caches/Big"), 65536);
  JunkScanner scanner(machine.environment());
  const ScanRecord record = machine.scan(scanner);

  // An empty group that is not partial tells the receiver that the step ran to its end, which a
  // missing group could not.
  ASSERT_NE(record.handedGroup(CleanupCategory::xcode), nullptr);
  EXPECT_TRUE(record.handedGroup(CleanupCategory::xcode)->items.empty());
  EXPECT_FALSE(record.handedGroup(CleanupCategory::xcode)->isPartial);
  // Only the groups with items are returned, and the cache with 65536 bytes comes before the logs
  // with 8192.
  ASSERT_EQ(record.result.size(), 2U);
  EXPECT_EQ(record.result[0].category, CleanupCategory::userCache);
  EXPECT_EQ(record.result[1].category, CleanupCategory::userLogs);
}

TEST(JunkScannerTests, ItemTimesCoverTheLastScanOnlyWithTheSizeSumsWithinTheBuilding) {
  JunkScannerFixture machine;
  JunkScannerFixture::dataFolder(machine.home("Library/Caches/Big"), 65536);
  JunkScanner scanner(machine.environment());
  EXPECT_EQ(scanner.lastItemTimes().building.count(), 0) << "no scan yet";

  ASSERT_EQ(machine.scan(scanner).result.size(), 1U);
  const JunkScanner::ItemTimes first = scanner.lastItemTimes();
  EXPECT_GT(first.measuring.count(), 0);
  EXPECT_GE(first.building, first.measuring);

  // A scan that measures nothing keeps nothing of the one before.
  (void)machine.scan(scanner, JunkScanProfile::cleanupFull,
                     JunkScannerFixture::allBut({CleanupCategory::wallpaper}));
  EXPECT_EQ(scanner.lastItemTimes().measuring.count(), 0);
}

TEST(JunkScannerTests, TheLightProfileRunsItsFourCategories) {
  JunkScannerFixture machine;
  // Gives the xcode step something to find. The light profile does not run that step, so the trash
  // group alone comes back.
  JunkScannerFixture::dataFolder(machine.home("Library/Developer/Xcode/DerivedData"));
  JunkScannerFixture::dataFile(machine.trash() + "/old.txt", 100);
  JunkScanner scanner(machine.environment());
  const ScanRecord record = machine.scan(scanner, JunkScanProfile::diagnosticLite);

  EXPECT_EQ(stepTokens(record), (std::vector<std::string>{"scan.waiting", "userCache", "userLogs",
                                                          "temp", "trash", "done"}));
  // The temp step has index 2 of four, so 2/4 = 0.5: the light profile divides by its own number
  // of steps, not by 15.
  for (const auto& [fraction, token] : record.progress) {
    if (token == "temp") {
      EXPECT_EQ(fraction, 0.5);
    }
  }
  ASSERT_EQ(record.result.size(), 1U);
  EXPECT_EQ(record.result[0].category, CleanupCategory::trash);
}

TEST(JunkScannerTests, ASkippedStepHasNoTokenNoGroupAndKeepsItsPosition) {
  JunkScannerFixture machine;
  JunkScannerFixture::dataFolder(machine.home("Library/Caches/App"));
  JunkScanner scanner(machine.environment());
  const ScanRecord record = machine.scan(scanner, JunkScanProfile::diagnosticLite,
                                         {CleanupCategory::userCache, CleanupCategory::temp});

  EXPECT_EQ(stepTokens(record),
            (std::vector<std::string>{"scan.waiting", "userLogs", "trash", "done"}));
  // Positions count the skipped steps too: userLogs keeps index 1 and trash index 3 of four,
  // giving 0.25 and 0.75. Entry 0 is the waiting token.
  EXPECT_EQ(record.progress[1].first, 0.25);
  EXPECT_EQ(record.progress[2].first, 0.75);
  ASSERT_EQ(record.handed.size(), 2U);
  EXPECT_TRUE(record.result.empty()) << "the skipped cache step found nothing";
}

TEST(JunkScannerTests, DetailsAreThrottledExceptTheInventoryStages) {
  JunkScannerFixture machine;
  // Two folders give the xcode step two details at the same clock time, and just the first gets
  // through. The step's own token does not start the interval, or that detail would be held back
  // as well.
  for (const char* folder :
       {"Library/Developer/Xcode/DerivedData", "Library/Developer/Xcode/Archives"}) {
    JunkScannerFixture::dataFolder(machine.home(folder));
  }
  JunkScanner::Environment environment = machine.environment();
  // With the clock still, neither of these two details passes, while both inventory stages do
  // although they share one instant.
  environment.orphans = [](const std::vector<InstalledApp>&, const std::vector<CliTool>&,
                           const std::function<void(std::string_view)>& onProgress,
                           const JunkScanner::IsCancelled&, const PlatformContext&) {
    onProgress("Library/Application Support/Gone");
    onProgress("Library/Containers/Gone");
    return std::vector<CleanableItem>{};
  };
  JunkScanner scanner(std::move(environment));
  const ScanRecord record =
      machine.scan(scanner, JunkScanProfile::cleanupFull,
                   JunkScannerFixture::allBut({CleanupCategory::xcode, CleanupCategory::orphans}));

  EXPECT_EQ(record.tokens(), (std::vector<std::string>{"scan.waiting", "xcode", "xcode|DerivedData",
                                                       "orphans", "orphans|scan.cli_inventory",
                                                       "orphans|scan.app_inventory", "done"}))
      << "the clock stands still, so every later detail of a step falls inside 0.15 s";

  machine.clock->advance(std::chrono::seconds(1));
  JunkScanner::Environment spaced = machine.environment();
  int calls = 0;
  spaced.orphans = [&](const std::vector<InstalledApp>&, const std::vector<CliTool>&,
                       const std::function<void(std::string_view)>& onProgress,
                       const JunkScanner::IsCancelled&, const PlatformContext&) {
    for (const char* folder : {"A", "B", "C"}) {
      // The clock is moved by hand, so the gaps are exact and nothing really waits. A detail that
      // is held back does not restart the interval: B is measured from the inventory stage because
      // A was not sent.
      machine.clock->advance(std::chrono::milliseconds(100));
      onProgress(folder);
      ++calls;
    }
    return std::vector<CleanableItem>{};
  };
  JunkScanner spacedScanner(std::move(spaced));
  const ScanRecord paced = machine.scan(spacedScanner, JunkScanProfile::cleanupFull,
                                        JunkScannerFixture::allBut({CleanupCategory::orphans}));
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(paced.tokens(),
            (std::vector<std::string>{"scan.waiting", "orphans", "orphans|scan.cli_inventory",
                                      "orphans|scan.app_inventory", "orphans|B", "done"}))
      << "A comes 0.1 s after the inventory stage, B 0.2 s, C only 0.1 s after B";
}

TEST(JunkScannerTests, AScanWaitsForThePermitAfterReportingThatItWaits) {
  JunkScannerFixture machine;
  JunkScanner scanner(machine.environment());
  // Two one-shot signals: the holder sets the first once it has the permit, and keeps the permit
  // until the test sets the second.
  std::promise<void> holding;
  std::promise<void> release;
  std::thread holder([&] {
    (void)machine.coordinator.withPermit(false, {}, [&] {
      holding.set_value();
      release.get_future().wait();
      return 0;
    });
  });
  // The scan may start only once the permit is taken; otherwise it could get in first and run
  // without waiting.
  holding.get_future().wait();
  std::promise<void> waited;
  std::vector<std::string> tokens;
  auto running = std::async(std::launch::async, [&] {
    return scanner.scan(JunkScanProfile::diagnosticLite, {}, {},
                        [&](double, const std::string& token) {
                          // Runs on the scan's thread. The token is stored before the signal, so
                          // the test thread finds it after waking. A second "scan.waiting" would
                          // make set_value throw.
                          tokens.push_back(token);
                          if (token == "scan.waiting") {
                            waited.set_value();
                          }
                        });
  });
  waited.get_future().wait();
  // The waiting token is sent before the scan queues for the permit, so the test polls until the
  // coordinator counts a waiter. Until the release the scan adds nothing more, which is why the
  // vector can be read from this thread.
  while (machine.coordinator.waiterCount() == 0) {
    std::this_thread::yield();
  }
  EXPECT_EQ(tokens, std::vector<std::string>{"scan.waiting"}) << "no step runs without the permit";
  release.set_value();
  holder.join();
  (void)running.get();
  ScanRecord record;
  for (const std::string& token : tokens) {
    record.progress.emplace_back(0.0, token);
  }
  EXPECT_EQ(stepTokens(record), (std::vector<std::string>{"scan.waiting", "userCache", "userLogs",
                                                          "temp", "trash", "done"}));
}

TEST(JunkScannerTests, ACancelledScanRunsNothingOrStopsInsideItsStep) {
  JunkScannerFixture machine;
  JunkScannerFixture::dataFolder(machine.home("Library/Caches/App"));
  {
    JunkScanner scanner(machine.environment());
    std::stop_source stopped;
    stopped.request_stop();
    const ScanRecord record =
        machine.scan(scanner, JunkScanProfile::cleanupFull, {}, stopped.get_token());
    EXPECT_TRUE(record.result.empty());
    EXPECT_TRUE(record.handed.empty());
    EXPECT_EQ(record.tokens(), std::vector<std::string>{"scan.waiting"});
  }
  std::stop_source source;
  JunkScanner::Environment environment = machine.environment();
  environment.cliTools = [&](const JunkScanner::IsCancelled& isCancelled, const PlatformContext&) {
    // The stop comes from inside the tool inventory, which belongs to the orphans step, so the
    // earlier steps have already finished when it arrives.
    source.request_stop();
    EXPECT_TRUE(isCancelled()) << "the inventory sees the scan's cancellation";
    return std::vector<CliTool>{};
  };
  bool orphanScanRan = false;
  environment.orphans = [&](const auto&, const auto&, const auto&, const auto&, const auto&) {
    orphanScanRan = true;
    return std::vector<CleanableItem>{};
  };
  JunkScanner scanner(std::move(environment));
  const ScanRecord record =
      machine.scan(scanner, JunkScanProfile::cleanupFull, {}, source.get_token());
  // Nothing is returned although the cache group was already handed over: after a cancelled scan,
  // the handed groups are what remains of its findings.
  EXPECT_TRUE(record.result.empty());
  EXPECT_FALSE(orphanScanRan);
  EXPECT_EQ(record.handed.size(), 11U) << "the groups before the orphans step stay handed over";
  EXPECT_EQ(record.handed.back().category, CleanupCategory::largeAppData);
  EXPECT_NE(record.tokens().back(), "done");

  // The same scanner runs again without a stop token, so the earlier cancellation must not stick.
  // The one group is the cache folder made at the start.
  const ScanRecord again = machine.scan(scanner, JunkScanProfile::diagnosticLite);
  ASSERT_EQ(again.result.size(), 1U) << "the next scan starts afresh";
  EXPECT_EQ(again.tokens().back(), "done");
}

}  // namespace
}  // namespace corvane
