/*
 * Exercises AIInventoryMetadata on real temporary folders, files and links: which homes it
 * accepts, how it lists folders and captures files, and which issue it records when a scan is
 * refused or cut short. A typical test builds a tree, creates a context from a home, limits and a
 * cancel callback, calls children, resource or isDirectory, and then compares the complete issue
 * set. Issues and used budget stay in the context between calls, so tables whose rows expect
 * different issues create a new context for each row. The static path helpers are tested without a
 * context.
 */
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <CleanupKit/AITools/AIInventoryMetadata.hpp>
#include <PlatformKit/Clock.hpp>
#include <TestSupport/ScopedWorkingDirectory.hpp>
#include <TestSupport/TemporaryDirectory.hpp>
#include <TestSupport/UnprivilegedChild.hpp>

namespace corvane {
namespace {

using testing::ScopedWorkingDirectory;
using testing::TemporaryDirectory;
using testing::UnprivilegedChild;

// In order: entries, files and seconds. The test trees stay far below these numbers, so an issue
// recorded under them comes from the case at hand and not from a budget.
constexpr AIInventoryScanLimits roomy{1'000, 1'000, 60.0};

std::set<std::string> issuesOf(const AIInventoryMetadata& context) {
  return context.issues();
}

// Tests compare whole sets, so an extra issue fails them just as a missing one does.
const std::set<std::string> none;
// Shared by the entry, file and time budgets: the issue does not tell which of them ran out.
const std::set<std::string> partial = {"conversation_scan_partial"};
const std::set<std::string> cancelled = {"conversation_scan_cancelled"};
const std::set<std::string> inaccessible = {"conversation_scan_inaccessible"};

TEST(AIInventoryMetadataTests, AHomeIsValidOnlyAsAnAbsoluteLinkFreeFolder) {
  const TemporaryDirectory root;
  const std::string home = root.makeFolder("home");
  root.makeLink("linked", home);
  root.makeFolder("real/inner");
  root.makeLink("via", root / "real");
  root.writeFile("file");
  // Makes the relative path "home" name an existing folder, so its row fails for being relative
  // and not for being missing.
  const ScopedWorkingDirectory insideRoot(root.path());

  struct Row {
    std::string home;
    bool valid;
  };
  // A trailing slash and "." are tolerated, but ".." is refused even where it leads back to the
  // same folder. The row with the zero byte would pass if the path were cut there, as a C string
  // is. Links are refused both as the last component ("linked") and in the middle ("via/inner").
  const std::vector<Row> rows = {
      {home, true},
      {home + "/", true},
      {home + "/./", true},
      {"/tmp", true},  // opened as it is: Linux has no "/private"
      {"home", false},
      {"", false},
      {home + "/../home", false},
      {home + std::string(1, '\0') + "x", false},
      {root / "linked", false},
      {root / "via/inner", false},
      {root / "file", false},
      {root / "missing", false},
  };
  for (const Row& row : rows) {
    const AIInventoryMetadata context(row.home, roomy, {});
    EXPECT_EQ(context.validHome(), row.valid) << row.home;
    // A refused home shows in validHome alone; it leaves no issue behind.
    EXPECT_EQ(issuesOf(context), none) << row.home;
  }
  EXPECT_EQ(AIInventoryMetadata(home + "/./", roomy, {}).home(), home);
}

TEST(AIInventoryMetadataTests, TheCanonicalPathIsTheStandardisedPathWithoutAPrivatePrefix) {
  // "." is dropped, "b/.." cancels out and the trailing slash goes, which leaves "/tmp/a/c". The
  // test creates none of these folders, so the result rests on the text alone.
  EXPECT_EQ(AIInventoryMetadata::canonicalPath("/tmp/a/./b/../c/"), "/tmp/a/c");
  EXPECT_EQ(AIInventoryMetadata::canonicalPath("/var"), "/var");
  EXPECT_EQ(AIInventoryMetadata::canonicalPath("/"), "/");
  AIInventoryMetadata context("/tmp", roomy, {});
  EXPECT_TRUE(context.isDirectory("/tmp"));
  EXPECT_TRUE(AIInventoryMetadata::directoryFD("/tmp/.").hasValue());
}

TEST(AIInventoryMetadataTests, DirectoryFDOpensOnlyAlongLinkFreeFoldersAndKeepsTheErrorNumber) {
  const TemporaryDirectory root;
  root.makeFolder("a/b");
  root.makeLink("link", root / "a");
  root.writeFile("a/file");

  struct Row {
    std::string path;
    std::optional<int> errorNumber;  // nothing: opens
    // Separates the two meanings of an empty errorNumber: the path opens, or it is turned down
    // before an open could produce a number.
    bool refusedBeforeOpening = false;
  };
  const std::vector<Row> rows = {
      {root / "a/b", std::nullopt},
      {"/", std::nullopt},
      // Linux answers a link opened as a folder without following it with ENOTDIR.
      {root / "link", ENOTDIR},
      {root / "link/b", ENOTDIR},
      {root / "a/file", ENOTDIR},
      {root / "a/missing", ENOENT},
      {"relative", std::nullopt, true},
      {root / "a/../a", std::nullopt, true},
  };
  for (const Row& row : rows) {
    const auto opened = AIInventoryMetadata::directoryFD(row.path);
    if (!row.errorNumber && !row.refusedBeforeOpening) {
      EXPECT_TRUE(opened.hasValue()) << row.path;
      continue;
    }
    ASSERT_FALSE(opened.hasValue()) << row.path;
    // For rows refused before opening this demands an error that carries no number.
    EXPECT_EQ(opened.error().errorNumber, row.errorNumber) << row.path;
  }
}

TEST(AIInventoryMetadataTests, ChildrenListsFullPathsSortedWithoutDotEntries) {
  const TemporaryDirectory root;
  const std::string folder = root.makeFolder("folder");
  for (const char* name : {"zeta", "Alpha", "beta", "10", "9", ".hidden"}) {
    root.writeFile(std::string("folder/") + name);
  }
  root.makeFolder("folder/sub");

  AIInventoryMetadata context(root.path(), roomy, {});
  // The order is by bytes, not by locale or numeric value: "." comes before digits, digits before
  // capitals, capitals before small letters, and "10" before "9".
  EXPECT_EQ(context.children(folder),
            (std::vector<std::string>{folder + "/.hidden", folder + "/10", folder + "/9",
                                      folder + "/Alpha", folder + "/beta", folder + "/sub",
                                      folder + "/zeta"}));
  EXPECT_EQ(issuesOf(context), none);
}

TEST(AIInventoryMetadataTests, ChildrenOfWhatIsNoLinkFreeFolderIsEmpty) {
  const TemporaryDirectory root;
  root.makeFolder("real/inner");
  root.writeFile("real/inner/file");
  root.makeLink("link", root / "real");

  struct Row {
    std::string path;
    std::set<std::string> issues;
  };
  const std::vector<Row> rows = {
      {root / "link", none},                // a link to a folder
      {root / "real/inner/file", none},     // a file
      {root / "missing", none},             // nothing there
      {"/", none},                          // cannot be snapshotted
      {root / "link/inner", inaccessible},  // below a link: exists, but not along a link-free path
  };
  for (const Row& row : rows) {
    // Issues accumulate in a context, so a shared one would carry the last row's issue into other
    // rows.
    AIInventoryMetadata context(root.path(), roomy, {});
    EXPECT_TRUE(context.children(row.path).empty()) << row.path;
    EXPECT_EQ(issuesOf(context), row.issues) << row.path;
  }
}

TEST(AIInventoryMetadataTests, TheEntryBudgetCutsAListingShortAndEndsTheScan) {
  const TemporaryDirectory root;
  const std::string folder = root.makeFolder("folder");
  for (const char* name : {"e", "d", "c", "b", "a"}) {
    root.writeFile(std::string("folder/") + name);
  }
  const std::string other = root.makeFolder("other");
  root.writeFile("other/file");

  AIInventoryMetadata context(root.path(), {3, 1'000, 60.0}, {});
  const std::vector<std::string> listed = context.children(folder);
  // Five files meet a budget of three. Which three are read depends on the order the file system
  // returns them in, so the test checks just the count and the sorting.
  ASSERT_EQ(listed.size(), 3U);
  EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
  EXPECT_EQ(issuesOf(context), partial);
  // The spent budget belongs to the context and not to one folder: a folder and a file it has not
  // touched yet give nothing either.
  EXPECT_TRUE(context.children(other).empty());
  EXPECT_FALSE(context.resource(other + "/file").has_value());
  EXPECT_TRUE(context.stopped());
  // Folder tests stay outside the budget.
  EXPECT_TRUE(context.isDirectory(other));
}

TEST(AIInventoryMetadataTests, TheFileBudgetStopsCapturesAfterItsLastFile) {
  const TemporaryDirectory root;
  const std::string first = root.writeFile("first", "one");
  const std::string second = root.writeFile("second", "two");

  AIInventoryMetadata context(root.path(), {1'000, 1, 60.0}, {});
  EXPECT_TRUE(context.resource(first).has_value());
  // Using up the last allowed file is not yet an issue. The scan becomes partial when a second
  // file is asked for.
  EXPECT_EQ(issuesOf(context), none);
  EXPECT_FALSE(context.resource(second).has_value());
  EXPECT_EQ(issuesOf(context), partial);
}

TEST(AIInventoryMetadataTests, TheTimeBudgetRunsOnTheGivenClock) {
  struct Row {
    double maxSeconds;
    std::chrono::milliseconds elapsed;
    bool stopped;
  };
  // The limit itself already stops: 4,999 ms of 5 s still runs, 5,000 ms does not. NaN needs its
  // own row because comparisons such as elapsed >= NaN are false and would let the scan run
  // without end.
  const std::vector<Row> rows = {
      {0.0, std::chrono::milliseconds(0), true},
      {-1.0, std::chrono::milliseconds(0), true},
      {std::nan(""), std::chrono::milliseconds(0), true},
      {5.0, std::chrono::milliseconds(4'999), false},
      {5.0, std::chrono::milliseconds(5'000), true},
  };
  const TemporaryDirectory root;
  for (const Row& row : rows) {
    const auto clock = std::make_shared<ManualClock>();
    AIInventoryMetadata context(root.path(), {1'000, 1'000, row.maxSeconds}, {}, clock);
    // Time moves after construction, so the 5,000 ms row stops only if the constructor has already
    // taken the start time.
    clock->advance(row.elapsed);
    EXPECT_EQ(context.stopped(), row.stopped) << row.maxSeconds << " " << row.elapsed.count();
    EXPECT_EQ(issuesOf(context), row.stopped ? partial : none);
  }
}

TEST(AIInventoryMetadataTests, CancellationStopsEveryStepAndWinsOverTheBudget) {
  const TemporaryDirectory root;
  const std::string folder = root.makeFolder("folder");
  const std::string file = root.writeFile("folder/file");
  // All budgets are zero too, so a partial scan would be due as well; the exact comparison below
  // shows that cancellation is recorded alone.
  AIInventoryMetadata context(root.path(), {0, 0, 0.0}, [] { return true; });
  EXPECT_TRUE(context.stopped());
  EXPECT_TRUE(context.children(folder).empty());
  EXPECT_FALSE(context.resource(file).has_value());
  EXPECT_EQ(issuesOf(context), cancelled);
}

TEST(AIInventoryMetadataTests, AFolderSwappedWhileListedGivesNothing) {
  const TemporaryDirectory root;
  const std::string folder = root.makeFolder("folder");
  root.writeFile("folder/a");
  root.writeFile("folder/b");
  root.makeFolder("replacement");
  root.writeFile("replacement/x");

  int polls = 0;
  bool swapped = false;
  // The cancel callback never cancels here. It serves as a hook that runs in the middle of the
  // listing.
  AIInventoryMetadata context(root.path(), roomy, [&] {
    // The third poll falls after the first entry was read.
    if (++polls == 3) {
      // The listed folder must move aside first, because rename cannot replace a folder that still
      // has entries.
      swapped = std::rename(folder.c_str(), (root / "old").c_str()) == 0 &&
                std::rename((root / "replacement").c_str(), folder.c_str()) == 0;
    }
    return false;
  });
  // Neither the old entries "a" and "b" nor the new "x" may be returned, since the path no longer
  // names the folder that was opened.
  EXPECT_TRUE(context.children(folder).empty());
  EXPECT_TRUE(swapped);
  EXPECT_EQ(issuesOf(context), inaccessible);
}

TEST(AIInventoryMetadataTests, AResourceIsAVerifiedRegularFileWithItsAllocatedSize) {
  const TemporaryDirectory root;
  const std::string file = root.writeFile("folder/file", std::string(10'000, 'x'));
  root.makeLink("folder/link", file);
  root.makeLink("linked", root / "folder");

  AIInventoryMetadata context(root.path(), roomy, {});
  const std::optional<AIResource> captured = context.resource(file);
  ASSERT_TRUE(captured.has_value());
  struct stat status {};
  ASSERT_EQ(::lstat(file.c_str(), &status), 0);
  EXPECT_EQ(captured->path, file);
  // st_blocks counts units of 512 bytes whatever the block size. With 4,096-byte blocks, 10,000
  // bytes typically take three blocks, so 24 units or 12,288 bytes.
  EXPECT_EQ(captured->bytes, static_cast<std::uint64_t>(status.st_blocks) * 512U);
  EXPECT_EQ(captured->boundary.item, UninstallFileBoundary::Identity::of(status));

  // These are refused without an issue, even the file below a linked folder, whereas children
  // records such a path as inaccessible.
  for (const std::string& path : {root / "folder/link", root / "folder", root / "folder/missing",
                                  root / "linked/file", std::string("folder/file")}) {
    EXPECT_FALSE(context.resource(path).has_value()) << path;
  }
  EXPECT_EQ(issuesOf(context), none);
}

TEST(AIInventoryMetadataTests, AFolderThatRefusesAccessIsRecordedAsInaccessible) {
  const TemporaryDirectory root = TemporaryDirectory::forUnprivilegedUser();
  root.makeFolder("locked/inner");
  root.writeFile("locked/file");
  ::chmod((root / "locked").c_str(), 0700);  // root's own: the child may not enter it

  // Runs without privileges because root is not held back by mode 0700. The callback returns the
  // names of the failed steps, so an empty string means success.
  EXPECT_TRUE(UnprivilegedChild::run([&]() -> std::string {
    using Step = std::function<bool(AIInventoryMetadata&)>;
    const std::vector<std::pair<std::string, Step>> steps = {
        {"isDirectory", [&](auto& context) { return !context.isDirectory(root / "locked"); }},
        {"resource",
         [&](auto& context) { return !context.resource(root / "locked/file").has_value(); }},
        {"children", [&](auto& context) { return context.children(root / "locked").empty(); }},
        {"children below",
         [&](auto& context) { return context.children(root / "locked/inner").empty(); }},
    };
    std::string failures;
    for (const auto& [name, step] : steps) {
      // A new context for each step proves that this very step recorded the issue.
      AIInventoryMetadata context(root.path(), roomy, {});
      if (!step(context) || context.issues() != inaccessible) {
        failures += name + " ";
      }
    }
    return failures;
  }));
}

}  // namespace
}  // namespace corvane
