// The junk scanner's shared operations as the steps see them: folder listings with their caps,
// filters and time limit, items behind the gates, the size budget, the in-use guards and the
// removal of duplicates.
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <PlatformKit/Path.hpp>
#include <TestSupport/UnprivilegedChild.hpp>

#include "GuardTestSupport.hpp"
#include "JunkScannerFixture.hpp"

namespace corvane {
namespace {

using testing::JunkScannerFixture;
using testing::ScanRecord;

// A clock that moves on by one second every time it is read.
class RunningClock final : public Clock {
 public:
  // The counter is handed out as both wall time and instants, so a reading through any of the
  // three methods moves the other two on as well.
  [[nodiscard]] WallTime now() const override { return WallTime(tick()); }
  [[nodiscard]] Instant monotonicNow() const override { return tick(); }
  [[nodiscard]] Instant continuousNow() const override { return tick(); }

 private:
  // Raising the counter before use makes the first reading one second and the second two seconds,
  // so no two readings are equal and time never goes back.
  Instant tick() const { return std::chrono::seconds(++reads_); }
  // Mutable because the clock's methods are const, and atomic so that readings from several
  // threads each get their own second.
  mutable std::atomic<long> reads_{0};
};

// Reaching the cap counts as partial even when nothing was left over: 100 entries give 100 items
// and a partial group, 99 give a complete one. The same scanner runs both times, so the second
// scan must read the folder again rather than repeat its first answer.
TEST(JunkScannerListingTests, ACapOfItemsMakesTheGroupPartialEvenAtTheLastEntry) {
  JunkScannerFixture machine;
  for (int index = 0; index < 100; ++index) {
    JunkScannerFixture::dataFile(machine.trash() + "/entry" + std::to_string(index), 10);
  }
  JunkScanner scanner(machine.environment());
  const ScanRecord exact = machine.scanOnly(scanner, CleanupCategory::trash);
  ASSERT_EQ(exact.handed.size(), 1U);
  EXPECT_EQ(exact.handed[0].items.size(), 100U);
  EXPECT_TRUE(exact.handed[0].isPartial);

  // One entry fewer takes the folder just under the cap, which pins the boundary from both sides.
  std::filesystem::remove(machine.trash() + "/entry0");
  const ScanRecord below = machine.scanOnly(scanner, CleanupCategory::trash);
  EXPECT_EQ(below.handed[0].items.size(), 99U);
  EXPECT_FALSE(below.handed[0].isPartial);
}

TEST(JunkScannerListingTests, HiddenSmallAndInstallerEntriesAreLeftOutExceptInTheTrash) {
  JunkScannerFixture machine;
  const std::string caches = machine.home("Library/Caches");
  JunkScannerFixture::dataFolder(caches + "/.hidden");
  // The extension is in capitals, so a filter that knew only the lower-case spelling would let
  // this entry through.
  JunkScannerFixture::dataFile(caches + "/Setup.DMG");
  JunkScannerFixture::dataFile(caches + "/tiny.log", 0);
  // The one cache entry expected to stay. The app name checked below, "Editor", is the last part
  // of this reverse-domain folder name.
  const std::string kept = JunkScannerFixture::dataFolder(caches + "/com.example.Editor", 40000);
  JunkScannerFixture::dataFile(machine.trash() + "/Setup.DMG");
  JunkScannerFixture::dataFile(machine.trash() + "/tiny.txt", 100);
  // Hidden entries are dropped in the Trash too; the exception covers just the installer and the
  // small files, as the expected names below show.
  JunkScannerFixture::dataFile(machine.trash() + "/.hidden", 100);
  JunkScannerFixture::dataFile(machine.trash() + "/empty", 0);

  JunkScanner scanner(machine.environment());
  const ScanRecord record = machine.scan(scanner, JunkScanProfile::diagnosticLite);

  const CleanupCategoryGroup* cache = record.handedGroup(CleanupCategory::userCache);
  ASSERT_NE(cache, nullptr);
  ASSERT_EQ(cache->items.size(), 1U);
  const CleanableItem& item = cache->items[0];
  EXPECT_EQ(item.path, kept);
  EXPECT_EQ(item.appName, "Editor");
  EXPECT_TRUE(item.isDirectory);
  // A lower limit rather than an exact figure, so the scanner may count more than the 40000 bytes
  // written.
  EXPECT_GE(item.bytes, 40000U);
  EXPECT_FALSE(item.sizeIsLowerBound);
  EXPECT_EQ(item.id.size(), 36U);
  EXPECT_FALSE(cache->isPartial);

  const CleanupCategoryGroup* trash = record.handedGroup(CleanupCategory::trash);
  ASSERT_NE(trash, nullptr);
  std::set<std::string> names;
  for (const CleanableItem& entry : trash->items) {
    names.insert(entry.name);
  }
  EXPECT_EQ(names, (std::set<std::string>{"Setup.DMG", "tiny.txt", "empty"}));
  // The other two files hold 100 and 0 bytes, so this relies on the default size of dataFile being
  // larger than 100 bytes.
  EXPECT_EQ(trash->items.front().name, "Setup.DMG") << "largest first";
}

// Entries of a Trash that others can write to, or that leads elsewhere, may be planted: the
// category is handed empty and partial, which the page shows as an incomplete scan.
TEST(JunkScannerListingTests, ATrashThatIsALinkOrOpenToOthersIsHandedEmptyAndPartial) {
  struct Case {
    const char* name;
    std::function<void(JunkScannerFixture&)> change;
    // Drives both expectations: a listed Trash gives one item and a complete group, any other
    // gives no items and a partial group.
    bool isListed;
  };
  // The folder that holds the Trash's files folder. Its permissions matter as well, since whoever
  // can write to it can replace the files folder inside.
  const auto trashRoot = [](const JunkScannerFixture& machine) {
    return Path::deletingLastComponent(machine.trash());
  };
  std::vector<Case> cases{
      {"private", [](JunkScannerFixture&) {}, true},
      {"files open to others",
       [](JunkScannerFixture& machine) { ASSERT_EQ(::chmod(machine.trash().c_str(), 0757), 0); },
       false},
      {"Trash folder open to its group",
       [&](JunkScannerFixture& machine) {
         // The middle 7 of 0775 gives the group write access, while the files folder itself keeps
         // its permissions.
         ASSERT_EQ(::chmod(trashRoot(machine).c_str(), 0775), 0);
       },
       false},
      {"files a link to a private folder",
       [](JunkScannerFixture& machine) {
         // The target is private with mode 0700, so the link itself is what has to make the
         // scanner refuse the Trash.
         const std::string elsewhere = machine.root.makeFolder("elsewhere", 0700);
         // The move has to come before the link: symlink fails when something already exists at
         // its path.
         std::filesystem::rename(machine.trash(), elsewhere + "/files");
         ASSERT_EQ(::symlink((elsewhere + "/files").c_str(), machine.trash().c_str()), 0);
       },
       false},
  };
  // Giving a folder to another user takes root, so other users run the table without this row.
  // Root can still read the folder afterwards, so an empty group here comes from the owner check
  // and not from a failed read.
  if (::geteuid() == 0) {
    cases.push_back({"files of another user",
                     [](JunkScannerFixture& machine) {
                       ASSERT_EQ(::chown(machine.trash().c_str(), testing::UnprivilegedChild::uid,
                                         testing::UnprivilegedChild::gid),
                                 0);
                     },
                     false});
  }
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // A new machine for each row, so that one row's permissions or links cannot affect the next.
    JunkScannerFixture machine;
    JunkScannerFixture::dataFile(machine.trash() + "/old.txt", 100);
    // Runs after old.txt is written, so the refused folders do hold an entry that could have been
    // listed. A fatal assertion inside the change ends only that function; the test is marked as
    // failed and the loop goes on.
    test.change(machine);
    JunkScanner scanner(machine.environment());
    const ScanRecord record = machine.scanOnly(scanner, CleanupCategory::trash);
    const CleanupCategoryGroup* trash = record.handedGroup(CleanupCategory::trash);
    ASSERT_NE(trash, nullptr);
    EXPECT_EQ(trash->items.size(), test.isListed ? 1u : 0u);
    EXPECT_EQ(trash->isPartial, !test.isListed);
  }
}

TEST(JunkScannerListingTests, TheStepTimeLimitStopsTheListingAndMarksItPartial) {
  JunkScannerFixture machine;
  for (const char* name : {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L"}) {
    JunkScannerFixture::dataFolder(machine.home("Library/Logs/" + std::string(name)));
  }
  JunkScanner::Environment environment = machine.environment();
  // Each reading costs a second of scan time, so the limit is reached after a number of readings
  // without any real waiting. The clock must be in place before the environment is moved into the
  // scanner.
  environment.context.clock = std::make_shared<RunningClock>();
  JunkScanner scanner(std::move(environment));
  const ScanRecord record = machine.scanOnly(scanner, CleanupCategory::userLogs);
  ASSERT_EQ(record.handed.size(), 1U);
  EXPECT_TRUE(record.handed[0].isPartial);
  // The limit has to strike midway, between 1 and 11 of the 12 folders. A change to the limit, or
  // to how often the scanner reads the clock, may call for a different number of folders.
  EXPECT_LT(record.handed[0].items.size(), 12U);
  EXPECT_GT(record.handed[0].items.size(), 0U);
}

TEST(JunkScannerListingTests, AMeasurementOutOfBudgetGivesALowerBoundAndAPartialGroup) {
  JunkScannerFixture machine;
  std::string deep = machine.home("Library/Logs/Deep");
  // Seventy nested folders are enough to exhaust the measurement, so the size found is only a
  // minimum. The item is still offered, and its unfinished size makes the whole group partial.
  for (int level = 0; level < 70; ++level) {
    deep += "/d";
  }
  JunkScannerFixture::dataFile(machine.home("Library/Logs/Deep/top.bin"));
  JunkScannerFixture::dataFile(deep + "/bottom.bin");
  JunkScanner scanner(machine.environment());
  const ScanRecord record = machine.scanOnly(scanner, CleanupCategory::userLogs);
  ASSERT_EQ(record.handed[0].items.size(), 1U);
  EXPECT_TRUE(record.handed[0].items[0].sizeIsLowerBound);
  EXPECT_TRUE(record.handed[0].isPartial);
  ASSERT_EQ(record.result.size(), 1U);
}

TEST(JunkScannerListingTests, AFolderThatCannotBeReadGivesAPartialEmptyGroup) {
  // Permission bits do not stop root, so the scan itself has to run in a child without privileges,
  // and only root can set that up.
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root to hand the fixture to another user";
  }
  JunkScannerFixture machine(testing::TemporaryDirectory::forUnprivilegedUser());
  const std::string logs = machine.home("Library/Logs");
  JunkScannerFixture::dataFolder(logs + "/App");
  ::chmod(logs.c_str(), 0700);
  // The child reports through its returned text: a message describes the failure and an empty
  // string means success.
  EXPECT_TRUE(testing::UnprivilegedChild::run([&]() -> std::string {
    JunkScanner scanner(machine.environment());
    const ScanRecord record = machine.scanOnly(scanner, CleanupCategory::userLogs);
    // Looks at the final result rather than the handed groups: the empty group must survive there,
    // or the failed read would look like a folder with nothing to clean.
    if (record.result.size() != 1 || !record.result[0].isPartial ||
        !record.result[0].items.empty()) {
      return "an unreadable folder did not give one partial empty group";
    }
    return "";
  }));
}

// Real processes the test starts stand for a running Ollama and a running Chrome; the scan reads
// the machine's own process listing.
TEST(JunkScannerListingTests, RunningToolsAndBrowsersHoldTheirDataBackButLeaveItListed) {
  JunkScannerFixture machine;
  JunkScannerFixture::dataFolder(machine.home(".ollama/logs"));
  JunkScannerFixture::dataFolder(machine.home("Library/Caches/Google/Chrome"));
  JunkScannerFixture::dataFolder(
      machine.home("Library/Application Support/Google/Chrome/Default/Cache"));
  JunkScannerFixture::dataFolder(machine.home("Library/Caches/com.apple.Safari"));
  machine.root.writeFile("apps/Google Chrome.app/Contents/Info.plist",
                         R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>CFBundleIdentifier</key><string>com.google.Chrome</string></dict></plist>)");
  const std::string chrome = machine.root / "apps/Google Chrome.app/Contents/MacOS/Google Chrome";
  // copy_file does not create missing parent folders, so the bundle's program folder must exist
  // first.
  ASSERT_TRUE(FileSystem::createDirectories(Path::deletingLastComponent(chrome), 0755));
  // A copy of sleep inside the bundle gives the process an executable path that belongs to the
  // application.
  std::filesystem::copy_file("/bin/sleep", chrome);
  ::chmod(chrome.c_str(), 0755);
  // Sleeps for 30 seconds, which has to outlast the scan; the predicate checks that the process is
  // running the copied program.
  const auto browser = HelperProcess::start({chrome, "30"}, {}, std::nullopt,
                                            [&](pid_t pid) { return runsProgram(pid, chrome); });
  // exec -a changes only the first word of the command line. The program is still sleep, so the
  // tool can be recognised by its command line but not by its executable.
  const auto tool = HelperProcess::start({"/bin/bash", "-c", "exec -a ollama sleep 30"});
  ASSERT_TRUE(browser && tool);
  // Until the shell has replaced itself, its command line still begins with /bin/bash, and a scan
  // started that early would miss the tool.
  ASSERT_TRUE(testing::eventually([&] {
    return FileSystem::readFile("/proc/" + std::to_string(tool->pid()) + "/cmdline")
        .valueOr("")
        .starts_with("ollama");
  }));

  JunkScanner::Environment environment = machine.environment();
  // Takes the snapshot from the system's own sources, where the two processes started above can be
  // found.
  environment.captureProcessSnapshot = [] {
    return std::make_shared<CleanupProcessSnapshot>(CleanupProcessSnapshot::Sources::system());
  };
  JunkScanner scanner(std::move(environment));
  const ScanRecord record = machine.scan(
      scanner, JunkScanProfile::cleanupFull,
      JunkScannerFixture::allBut({CleanupCategory::aiApps, CleanupCategory::browsers}));

  const CleanableItem* logs = record.item(CleanupCategory::aiApps, machine.home(".ollama/logs"));
  ASSERT_NE(logs, nullptr);
  // The item stays in the group and is held back by two marks: the reason in ifCleaned and the
  // skip risk.
  EXPECT_EQ(logs->ifCleaned, "ai_cleanup:in_use");
  EXPECT_EQ(logs->risk, CleanupRisk::skip);

  const CleanupCategoryGroup* browsers = record.handedGroup(CleanupCategory::browsers);
  ASSERT_NE(browsers, nullptr);
  int chromeItems = 0;
  for (const CleanableItem& item : browsers->items) {
    if (item.appName == "Chrome") {
      ++chromeItems;
      EXPECT_EQ(item.ifCleaned, "cleanup_blocked:inUse") << item.path;
      EXPECT_EQ(item.risk, CleanupRisk::skip);
    } else {
      // Safari is not started here, so its item must carry neither mark: one running browser does
      // not hold back another's data.
      EXPECT_EQ(item.appName, "Safari");
      EXPECT_NE(item.risk, CleanupRisk::skip);
      EXPECT_FALSE(item.ifCleaned.starts_with("cleanup_blocked:"));
    }
  }
  // Without this count the loop would also pass if no Chrome item had been listed at all.
  EXPECT_GE(chromeItems, 1);
}

TEST(JunkScannerListingTests, AScanWhoseStepsAskAboutRunningToolsListsCommandLinesOnce) {
  JunkScannerFixture machine;
  JunkScannerFixture::dataFolder(machine.home(".local/share/Trash/files/Old"));
  JunkScannerFixture::dataFolder(machine.home("Library/Caches/com.example.App"));
  // Counts across both scans below. It is captured by reference and declared before the scanner,
  // so it outlives the functions that raise it.
  std::atomic<int> listings = 0;
  JunkScanner::Environment environment = machine.environment();
  environment.captureProcessSnapshot = [&listings] {
    CleanupProcessSnapshot::Sources sources;
    sources.runningApplications = [] { return std::vector<BrowserProcessIdentity>{}; };
    // Replaces the real process listing with a successful run whose single line names a shell, and
    // counts how often it is asked for.
    sources.runPS = [&listings](const std::vector<std::string>&) {
      ++listings;
      ProcessRunResult result;
      result.exitCode = 0;
      const std::string output = "/usr/bin/bash\n";
      result.stdout.assign(output.begin(), output.end());
      return std::optional(result);
    };
    return std::make_shared<CleanupProcessSnapshot>(std::move(sources));
  };
  JunkScanner scanner(std::move(environment));
  // The Trash has to be scanned first: the count is never reset, so zero could not be checked
  // after the cache scan.
  EXPECT_EQ(machine.scanOnly(scanner, CleanupCategory::trash).handed[0].items.size(), 1U);
  EXPECT_EQ(listings, 0) << "the Trash's items never ask whether a tool runs";
  // No cache item concerns a tool, yet the listing has run, once, by the end of the scan.
  EXPECT_EQ(machine.scanOnly(scanner, CleanupCategory::userCache).handed[0].items.size(), 1U);
  EXPECT_EQ(listings, 1);
}

TEST(JunkScannerListingTests, TwoEntriesThatResolveToOnePlaceAreOfferedOnce) {
  JunkScannerFixture machine;
  const std::string real = JunkScannerFixture::dataFolder(machine.home("Library/Caches/pip"));
  machine.root.makeFolder("home/.cache");
  // The folder can now be reached by two paths, and only resolving the link shows that they are
  // the same place.
  machine.root.makeLink("home/.cache/pip", real);
  JunkScanner scanner(machine.environment());
  const ScanRecord record = machine.scanOnly(scanner, CleanupCategory::userCache);
  ASSERT_EQ(record.handed[0].items.size(), 1U);
  EXPECT_EQ(record.handed[0].items[0].path, real) << "the listing's item comes first";
}

// An entry is judged by what its link leads to: a link to a folder is a folder item, a link to
// a file a file item, and a link that leads nowhere is no item.
TEST(JunkScannerListingTests, ALinkedEntryIsWhatItLeadsTo) {
  JunkScannerFixture machine;
  const std::string trash = machine.trash();
  // The targets lie inside Kept, one level below the listed entries, so they are not items
  // themselves and the links are not dropped as duplicates of them.
  JunkScannerFixture::dataFile(trash + "/Kept/notes.txt");
  JunkScannerFixture::dataFolder(trash + "/Kept/photos");
  for (const auto& [name, destination] :
       std::map<std::string, std::string>{{"Notes", trash + "/Kept/notes.txt"},
                                          {"Photos", trash + "/Kept/photos"},
                                          {"Broken", trash + "/gone"}}) {
    // symlink does not check its destination, so the Broken link is created although nothing
    // exists at the path it names.
    ASSERT_EQ(::symlink(destination.c_str(), (trash + "/" + name).c_str()), 0) << name;
  }
  JunkScanner scanner(machine.environment());
  const ScanRecord record = machine.scanOnly(scanner, CleanupCategory::trash);
  ASSERT_EQ(record.handed.size(), 1U);
  std::map<std::string, bool> folders;
  for (const CleanableItem& item : record.handed[0].items) {
    folders[item.name] = item.isDirectory;
  }
  // Comparing the whole map checks the kinds and the absence of Broken in one step.
  EXPECT_EQ(folders,
            (std::map<std::string, bool>{{"Kept", true}, {"Notes", false}, {"Photos", true}}));
}

}  // namespace
}  // namespace corvane
