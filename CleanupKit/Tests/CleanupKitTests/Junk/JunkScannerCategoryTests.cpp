// The junk scanner's category steps over a fixture home and system root: what each step looks
// at, what it leaves to other steps and what becomes one item.
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <TestSupport/UnprivilegedChild.hpp>

#include "GuardTestSupport.hpp"
#include "JunkScannerFixture.hpp"

namespace corvane {
namespace {

using testing::JunkScannerFixture;
using testing::ScanRecord;
using testing::sorted;
using testing::sortedPaths;

// Pins the split of one cache listing. Folders another step covers are left out, and a shared
// vendor folder is opened instead of being offered whole. Skipping those other steps does not hand
// their folders back: only the user cache and Homebrew steps run here, yet the ollama, Xcode,
// Safari and Chrome caches must still be missing.
TEST(JunkScannerCategoryTests, UserCachesLeaveOtherStepsCachesAndSplitTheGoogleFolder) {
  JunkScannerFixture machine;
  const std::string caches = machine.home("Library/Caches");
  JunkScannerFixture::dataFolder(caches + "/Homebrew");
  JunkScannerFixture::dataFolder(caches + "/ollama");
  JunkScannerFixture::dataFolder(caches + "/com.apple.dt.Xcode");
  JunkScannerFixture::dataFolder(caches + "/com.apple.Safari");
  JunkScannerFixture::dataFolder(caches + "/Google/Chrome");
  // Both folders under Google hold data, so size cannot explain the result: GoogleEarth becomes an
  // item of its own, Chrome is passed over, and Google itself never appears.
  const std::string earth = JunkScannerFixture::dataFolder(caches + "/Google/GoogleEarth");
  const std::string pip = JunkScannerFixture::dataFolder(caches + "/pip");
  const std::string yarn = JunkScannerFixture::dataFolder(machine.home(".cache/yarn"));
  const std::string app = JunkScannerFixture::dataFolder(caches + "/com.example.App");
  // The link dangles until the next line creates its target. It sits directly in Library/Caches,
  // so following it, or offering it under its own name, would bring part of Homebrew's cache into
  // the user cache step.
  machine.root.makeLink("home/Library/Caches/IntoBrew", caches + "/Homebrew/downloads");
  JunkScannerFixture::dataFolder(caches + "/Homebrew/downloads");

  JunkScanner scanner(machine.environment());
  const ScanRecord record =
      machine.scan(scanner, JunkScanProfile::cleanupFull,
                   JunkScannerFixture::allBut({CleanupCategory::userCache, CleanupCategory::brew}));
  EXPECT_EQ(sortedPaths(record, CleanupCategory::userCache), sorted({app, earth, pip, yarn}));
  // One entry is expected although downloads holds data too, because the known cache folder is
  // offered whole and its subfolders are not listed beside it.
  EXPECT_EQ(sortedPaths(record, CleanupCategory::brew),
            std::vector<std::string>{caches + "/Homebrew"});
}

// Pins names, paths and order for three steps whose locations are fixed. A step that gains, loses
// or reorders a folder needs the same change in this table.
TEST(JunkScannerCategoryTests, FixedLocationStepsNameTheirFoldersAndKeepTheirOrder) {
  JunkScannerFixture machine;
  struct Case {
    CleanupCategory category;
    std::vector<std::pair<std::string, std::string>> expected;  // name, home-relative path
  };
  const std::vector<Case> cases = {
      {CleanupCategory::xcode,
       {{"DerivedData", "Library/Developer/Xcode/DerivedData"},
        {"CoreSimulator Caches", "Library/Developer/CoreSimulator/Caches"},
        {"com.apple.dt.Xcode", "Library/Caches/com.apple.dt.Xcode"}}},
      {CleanupCategory::node,
       {{"npm cache", ".npm"},
        {"yarn classic cache", "Library/Caches/Yarn"},
        {"pnpm store", "Library/pnpm/store"}}},
      {CleanupCategory::docker,
       {{"cache", "Library/Containers/com.docker.docker/Data/cache"},
        {"Caches", "Library/Group Containers/group.com.docker/Caches"},
        {"cache", ".docker/buildx/cache"}}},
  };
  // Every folder is created before the single scan, each with a data file inside so that no entry
  // drops out for being empty.
  for (const Case& entry : cases) {
    for (const auto& [name, relative] : entry.expected) {
      JunkScannerFixture::dataFolder(machine.home(relative));
    }
  }
  JunkScanner scanner(machine.environment());
  const ScanRecord record = machine.scan(scanner);
  for (const Case& entry : cases) {
    const CleanupCategoryGroup* group = record.handedGroup(entry.category);
    ASSERT_NE(group, nullptr);
    // Asserting the size first keeps the indexing below in range, and also catches an extra item
    // that a walk over the expected entries would miss.
    ASSERT_EQ(group->items.size(), entry.expected.size()) << rawValue(entry.category);
    // Items are compared by position, without sorting, so the order of the table is part of the
    // check. The path has to be compared as well as the name, since two Docker entries are both
    // called "cache".
    for (std::size_t index = 0; index < entry.expected.size(); ++index) {
      EXPECT_EQ(group->items[index].name, entry.expected[index].first);
      EXPECT_EQ(group->items[index].path, machine.home(entry.expected[index].second));
      EXPECT_EQ(group->items[index].category, entry.category);
    }
  }
}

TEST(JunkScannerCategoryTests, AIAppsOfferOptionalHistoriesAtAnySizeButNotEmptyLogs) {
  JunkScannerFixture machine;
  // makeFolder leaves these two folders empty, while dataFolder below puts a 16 KiB file into the
  // LM Studio one. That difference is what the two counts at the end rely on.
  machine.root.makeFolder("home/.ollama/logs");
  machine.root.makeFolder("home/.ollama/history");
  JunkScannerFixture::dataFolder(machine.home(".lmstudio/server-logs"));
  JunkScanner scanner(machine.environment());
  const ScanRecord record = machine.scanOnly(scanner, CleanupCategory::aiApps);
  const CleanupCategoryGroup* group = record.handedGroup(CleanupCategory::aiApps);
  ASSERT_NE(group, nullptr);
  std::vector<std::string> names;
  for (const CleanableItem& item : group->items) {
    names.push_back(item.name);
    // The equality works in both directions: an item marked skip must carry an "ai_cleanup:" text,
    // and an item with such a text must be marked skip.
    EXPECT_EQ(item.risk == CleanupRisk::skip, item.ifCleaned.starts_with("ai_cleanup:"));
  }
  // Single names are counted instead of comparing the whole list, so other entries of this step
  // can change without breaking the test.
  EXPECT_EQ(std::count(names.begin(), names.end(), "Ollama Logs"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), "LM Studio Server Logs"), 1);
}

// Covers how browser entries are built from several files, which ones drop out for lack of data,
// and how a running browser changes an entry without removing it.
TEST(JunkScannerCategoryTests, BrowserEntriesJoinTheirPathsAndNeedDataAndIdleBrowsers) {
  JunkScannerFixture machine;
  // The database and its two SQLite side files must end up as one item: History.db as the path and
  // the other two as extra paths.
  for (const char* file : {"History.db", "History.db-wal", "History.db-shm"}) {
    JunkScannerFixture::dataFile(machine.home("Library/Safari") + "/" + file, 4096);
  }
  // Top sites has a file without content and Databases is a folder without entries. Both exist, so
  // their absence from the titles shows that existence alone is not enough.
  JunkScannerFixture::dataFile(machine.home("Library/Safari/TopSites.db"), 0);
  JunkScannerFixture::dataFile(machine.home("Library/Safari/Downloads.plist"), 4096);
  JunkScannerFixture::dataFolder(machine.home("Library/Safari/LocalStorage"));
  machine.root.makeFolder("home/Library/Safari/Databases");
  const std::string profile = machine.home("Library/Application Support/Google/Chrome/Default");
  JunkScannerFixture::dataFolder(profile + "/Cache");
  // Cookies and Login Data are given real content, so their absence from the result cannot be put
  // down to being empty.
  JunkScannerFixture::dataFile(profile + "/Cookies", 8192);
  JunkScannerFixture::dataFile(profile + "/Login Data", 8192);
  // Chrome is reported as running by its bundle identifier, with no executable path. Safari is not
  // running, so its entries stay cleanable in the same scan.
  machine.runningApplications = {{"com.google.Chrome", std::nullopt}};

  JunkScanner scanner(machine.environment());
  const ScanRecord record = machine.scanOnly(scanner, CleanupCategory::browsers);
  const CleanupCategoryGroup* group = record.handedGroup(CleanupCategory::browsers);
  ASSERT_NE(group, nullptr);
  std::vector<std::string> titles;
  for (const CleanableItem& item : group->items) {
    titles.push_back(item.displayTitle);
    EXPECT_FALSE(item.isSelected);
    EXPECT_EQ(item.browserKind.has_value(), true);
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"Safari · 浏览记录", "Safari · 下载记录",
                                              "Safari · 网站数据", "Chrome · 缓存"}))
      << "catalog order; no empty top sites or databases, no cookies, no passwords";
  // The checks below index items 0 and 3, so the test has to stop here if the count differs.
  ASSERT_EQ(group->items.size(), 4U);
  const CleanableItem& history = group->items[0];
  EXPECT_EQ(history.path, machine.home("Library/Safari/History.db"));
  EXPECT_EQ(history.extraPaths,
            (std::vector<std::string>{machine.home("Library/Safari/History.db-wal"),
                                      machine.home("Library/Safari/History.db-shm")}));
  EXPECT_EQ(history.whatIsIt, "地址栏与历史记录库");
  EXPECT_EQ(history.ifCleaned, "历史记录清空；书签一般还在");
  EXPECT_EQ(history.risk, CleanupRisk::caution);
  EXPECT_EQ(history.appName, "Safari");
  // A lower bound of 3 × 4096 = 12288 bytes shows that the side files are counted with the
  // database, while leaving room for a file system that allocates more than the content needs.
  EXPECT_GE(history.bytes, 3U * 4096U);
  const CleanableItem& chrome = group->items[3];
  // An entry of a running browser is still listed, but marked skip with a reason code in place of
  // its usual description.
  EXPECT_EQ(chrome.ifCleaned, "cleanup_blocked:inUse");
  EXPECT_EQ(chrome.risk, CleanupRisk::skip);
  EXPECT_EQ(chrome.browserProfile, "Default");
}

// Runs the Homebrew step against a scripted brew. The two known caches, one in the home and one
// under the system root, hold data in each test, so they appear in every expected list and the
// script's answer can only add to them.
class BrewStepTests : public ::testing::Test {
 protected:
  // Installs `script` as the brew program, scans the Homebrew category alone and returns the
  // record. Each call writes to the same path, so a test can try several scripts in turn over the
  // same folders.
  ScanRecord scanWithBrew(const std::string& script, double timeout = 5.0) {
    const std::string brew = writeScript(machine.root, "system/opt/homebrew/bin/brew", script);
    JunkScanner::Environment environment = machine.environment();
    // The fixture does not create the first candidate, so the step has to pass over a missing
    // program to reach the script.
    environment.brewExecutables = {machine.system("/usr/local/bin/brew"), brew};
    environment.brewTimeout = timeout;
    JunkScanner scanner(std::move(environment));
    return machine.scanOnly(scanner, CleanupCategory::brew);
  }

  JunkScannerFixture machine;
  // Members are initialised in declaration order: `machine` must come before the folders made in
  // it, and `homebrew` before `downloads`, which is built from its path.
  std::string homebrew = JunkScannerFixture::dataFolder(machine.home("Library/Caches/Homebrew"));
  std::string downloads = JunkScannerFixture::dataFolder(homebrew + "/downloads");
  std::string systemCache =
      JunkScannerFixture::dataFolder(machine.system("/opt/homebrew/Library/Caches"));
};

TEST_F(BrewStepTests, TheFolderHomebrewReportsCountsOnlyInsideAKnownCache) {
  EXPECT_EQ(sortedPaths(scanWithBrew("echo '" + downloads + "'"), CleanupCategory::brew),
            sorted({homebrew, downloads, systemCache}));
  const std::string elsewhere = JunkScannerFixture::dataFolder(machine.home("Elsewhere"));
  // This folder exists and holds data, so it is refused for its location alone. Downloads is gone
  // from the list as well, because this script no longer reports it.
  EXPECT_EQ(sortedPaths(scanWithBrew("echo '" + elsewhere + "'"), CleanupCategory::brew),
            sorted({homebrew, systemCache}));
  EXPECT_EQ(sortedPaths(scanWithBrew("echo '" + homebrew + "'"), CleanupCategory::brew),
            sorted({homebrew, systemCache}))
      << "a known cache is not listed twice";
}

TEST_F(BrewStepTests, HomebrewRunsWithoutItsVariablesAndAFailureAddsNothing) {
  ::setenv("HOMEBREW_CACHE", downloads.c_str(), 1);
  // The script prints the variable only if it was passed on. Its value is a folder the step would
  // accept, as the previous test shows, so a leak would add downloads to the list. Exiting with 0
  // rules out failure as the reason for its absence.
  const ScanRecord clean =
      scanWithBrew("if [ -n \"$HOMEBREW_CACHE\" ]; then echo \"$HOMEBREW_CACHE\"; fi; exit 0");
  ::unsetenv("HOMEBREW_CACHE");
  EXPECT_EQ(sortedPaths(clean, CleanupCategory::brew), sorted({homebrew, systemCache}));
  // The printed path would be accepted after a successful run, so the exit status alone must
  // discard it.
  EXPECT_EQ(sortedPaths(scanWithBrew("echo '" + downloads + "'; exit 1"), CleanupCategory::brew),
            sorted({homebrew, systemCache}));
  // With a limit of 0.3 against a sleep of 5, the run is given up before the path is printed, and
  // the known caches are still reported.
  EXPECT_EQ(
      sortedPaths(scanWithBrew("sleep 5; echo '" + downloads + "'", 0.3), CleanupCategory::brew),
      sorted({homebrew, systemCache}));
}

TEST(JunkScannerCategoryTests, TemporaryFoldersAndSystemLogsAreReadUnderTheSystemRoot) {
  JunkScannerFixture machine;
  // The fixture's clock runs two days ahead, which makes these new entries old enough for the
  // temporary files step. With a clock at the real time they would count as too recent.
  const std::string tmp = JunkScannerFixture::dataFolder(machine.system("/tmp/build-1"));
  const std::string varTmp = JunkScannerFixture::dataFile(machine.system("/var/tmp/dump.core"));
  const std::string own =
      JunkScannerFixture::dataFolder(machine.context.temporaryDirectory + "/session");
  const std::string varLog = JunkScannerFixture::dataFile(machine.system("/var/log/old.log"));
  const std::string libraryLog =
      JunkScannerFixture::dataFolder(machine.system("/Library/Logs/DiagnosticReports"));
  // An installer package in /tmp is left out of the temporary items, even though the installer
  // step is skipped in this scan.
  JunkScannerFixture::dataFile(machine.system("/tmp/Installer.pkg"));

  JunkScanner scanner(machine.environment());
  const ScanRecord record = machine.scan(
      scanner, JunkScanProfile::cleanupFull,
      JunkScannerFixture::allBut({CleanupCategory::temp, CleanupCategory::systemLogs}));
  std::vector<std::string> temporary = {tmp, varTmp, own};
  std::sort(temporary.begin(), temporary.end());
  EXPECT_EQ(sortedPaths(record, CleanupCategory::temp), temporary);
  std::vector<std::string> logs = {varLog, libraryLog};
  std::sort(logs.begin(), logs.end());
  EXPECT_EQ(sortedPaths(record, CleanupCategory::systemLogs), logs);
}

TEST(JunkScannerCategoryTests, SystemLogsTheUserCannotMoveAreNotOffered) {
  // Giving a folder to another user takes root, so an ordinary run skips the test instead of
  // failing it.
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root to hand the fixture to another user";
  }
  JunkScannerFixture machine(testing::TemporaryDirectory::forUnprivilegedUser());
  JunkScannerFixture::dataFile(machine.system("/var/log/syslog.1"));
  JunkScannerFixture::dataFolder(machine.system("/var/log/installer"));
  const std::string own = JunkScannerFixture::dataFolder(machine.system("/Library/Logs/Reports"));
  // The change of owner is not recursive and covers /Library/Logs alone. Moving an entry needs
  // write access to the folder that contains it, which the user now has here but not in /var/log,
  // where root made everything.
  ASSERT_EQ(::chown(machine.system("/Library/Logs").c_str(), testing::UnprivilegedChild::uid,
                    testing::UnprivilegedChild::gid),
            0);
  // The scanner is built and run inside the callback, so its permission checks apply to the
  // unprivileged user. The callback describes a mismatch as text instead of using test assertions.
  EXPECT_TRUE(testing::UnprivilegedChild::run([&]() -> std::string {
    JunkScanner scanner(machine.environment());
    const ScanRecord record = machine.scanOnly(scanner, CleanupCategory::systemLogs);
    const std::vector<std::string> found = sortedPaths(record, CleanupCategory::systemLogs);
    if (found != std::vector<std::string>{own}) {
      return "offered " + std::to_string(found.size()) + " logs instead of the movable one";
    }
    return "";
  }));
}

// The scanner's own sources for the steps that hand over, run over the fixture home.
TEST(JunkScannerCategoryTests, TheDefaultSourcesFindInstallerPackagesAndLargeFilesOfTheHome) {
  JunkScannerFixture machine;
  const std::string package = JunkScannerFixture::dataFile(machine.home("Downloads/Setup.dmg"));
  const std::string shared = JunkScannerFixture::dataFile(machine.system("/Users/Shared/Tool.pkg"));
  const std::string large = machine.home("Movies/Capture.mov");
  JunkScannerFixture::dataFile(large, 0);
  const int descriptor = ::open(large.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(descriptor, 0);
  // Reserves 110 × 1048576 = 115343360 bytes of real blocks, since a sparse file would have the
  // length but hardly any allocated size. posix_fallocate returns the error number itself, hence
  // the comparison with 0.
  ASSERT_EQ(::posix_fallocate(descriptor, 0, 110 << 20), 0);
  ::close(descriptor);

  // Starts from the defaults because the fixture's environment replaces the sources under test.
  // Only the coordinator and the process view are borrowed from it, and both refer back to
  // `machine`, which must outlive the scanner.
  JunkScanner::Environment environment = JunkScanner::Environment::defaults(machine.context);
  const JunkScanner::Environment fixture = machine.environment();
  environment.coordinator = fixture.coordinator;
  environment.captureProcessSnapshot = fixture.captureProcessSnapshot;
  JunkScanner scanner(std::move(environment));
  const ScanRecord record = machine.scan(
      scanner, JunkScanProfile::cleanupFull,
      JunkScannerFixture::allBut({CleanupCategory::installerPackages, CleanupCategory::largeAppData,
                                  CleanupCategory::userCache}));
  EXPECT_EQ(sortedPaths(record, CleanupCategory::installerPackages), sorted({package, shared}));
  EXPECT_EQ(sortedPaths(record, CleanupCategory::largeAppData), std::vector<std::string>{large});
  // The user cache step runs too and finds nothing, as the fixture's cache folder is empty:
  // neither the packages nor the film may turn up there.
  EXPECT_TRUE(sortedPaths(record, CleanupCategory::userCache).empty());
  EXPECT_FALSE(record.handedGroup(CleanupCategory::installerPackages)->isPartial);
}

TEST(JunkScannerCategoryTests, HandedOverStepsCarryTheirScannersItemsAndPartialFlags) {
  JunkScannerFixture machine;
  JunkScannerFixture::dataFile(machine.home("Downloads/Setup.dmg"));
  JunkScanner::Environment environment = machine.environment();
  // The fake sources below capture this list and `machine` by reference, so both have to stay
  // alive until the scan has returned.
  std::vector<std::string> asked;
  environment.installerPackages = [&](const PlatformContext& context, const CancellationToken&) {
    asked.push_back("installerPackages " + context.homeDirectory);
    CleanableItem::Parameters parameters;
    parameters.name = "Setup.dmg";
    parameters.path = machine.home("Downloads/Setup.dmg");
    parameters.bytes = 16384;
    parameters.category = CleanupCategory::installerPackages;
    // The report is marked partial although it holds a complete item, so the flag seen later can
    // only have come from here.
    return JunkScanner::Report{{CleanableItem::make(parameters, context)}, true};
  };
  environment.largeFiles = [&](const PlatformContext&, const CancellationToken&,
                               const MeasuredFolders&) {
    asked.push_back("largeFiles");
    return JunkScanner::Report{{}, false};
  };
  JunkScanner scanner(std::move(environment));
  const ScanRecord record = machine.scan(scanner);
  // Comparing the whole list shows that each source is asked exactly once, installers before large
  // files, and that the installer source receives the machine's own home.
  EXPECT_EQ(asked, (std::vector<std::string>{"installerPackages " + machine.home(), "largeFiles"}));
  const CleanupCategoryGroup* packages = record.handedGroup(CleanupCategory::installerPackages);
  ASSERT_NE(packages, nullptr);
  EXPECT_TRUE(packages->isPartial);
  ASSERT_EQ(packages->items.size(), 1U);
  // A source that found nothing still gets its group handed over, and the partial flag of the
  // installer step does not carry over to it.
  EXPECT_FALSE(record.handedGroup(CleanupCategory::largeAppData)->isPartial);
}

}  // namespace
}  // namespace corvane
