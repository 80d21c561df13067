/*
 * Checks how a large-file report is drawn from usage trees: which files and folders become items,
 * in what order, and when the report is partial. One test lets the scanner walk files that are
 * really allocated; the others go through scanFake, which hands it a fake root scan. fakeTree
 * stores a made-up snapshot under its root path and puts matching sparse files on disk, and the
 * fake scan returns that snapshot. Trees must therefore be set up before scanFake is called, and
 * they stay in place for later scans in the same test.
 */
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include <CleanupKit/Junk/LargeFileScanner.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "DiskUsageTestSupport.hpp"

namespace corvane {
namespace {

using testing::TemporaryDirectory;

constexpr std::uint64_t largeMebibyte = 1024 * 1024;
constexpr std::uint64_t minBytes = LargeFileScanner::minBytes;

// One entry of a made-up usage tree, relative to its root.
struct FakeEntry {
  // A nested entry needs its parent folder listed before it, because fakeTree attaches it with at,
  // which throws when the parent node is missing.
  std::string relative;
  // For a folder this is the total including its contents, set by hand; fakeTree does not compare
  // it with the children.
  std::uint64_t bytes = 0;
  bool isDirectory = false;
  DiskScanIssueSet issues = {};
  // Left out on disk, as if deleted after the scan.
  bool existsOnDisk = true;
};

FakeEntry folder(std::string relative, std::uint64_t bytes, DiskScanIssueSet issues = {}) {
  return {std::move(relative), bytes, true, issues};
}
FakeEntry file(std::string relative, std::uint64_t bytes) {
  return {std::move(relative), bytes};
}

// A file of `bytes` logical bytes that allocates nothing.
void sparseLargeFile(const std::string& path, std::uint64_t bytes) {
  ASSERT_TRUE(FileSystem::createDirectories(Path::deletingLastComponent(path), 0755).hasValue());
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(descriptor, 0) << path;
  EXPECT_EQ(::ftruncate(descriptor, static_cast<off_t>(bytes)), 0);
  ::close(descriptor);
}

std::vector<std::string> pathsOf(const LargeFileScanResult& result) {
  std::vector<std::string> paths;
  for (const CleanableItem& item : result.items) {
    paths.push_back(item.path);
  }
  return paths;
}

// Large files cost no disk here: each root's usage tree is made up, and the files behind it are
// sparse, so the path gate, which weighs logical sizes, still sees them as large.
class LargeFileScannerTests : public ::testing::Test {
 protected:
  TemporaryDirectory root;
  // Built from root, so it must stay declared after it: members are initialised in the order of
  // their declaration.
  PlatformContext context = PlatformContext::forHome(root / "home", root / "system");
  std::map<std::string, DiskUsageSnapshot> trees;
  std::vector<std::string> scannedRoots;
  // Runs inside each fake root scan with the poll the scanner handed over.
  std::function<void(const std::function<bool()>&)> onScan;

  [[nodiscard]] std::string home(std::string_view relative) const {
    return context.homeDirectory + "/" + std::string(relative);
  }

  // The tree the scan of `rootName` reports; every folder also gets a sparse file of its size
  // that the tree does not list.
  void fakeTree(std::string_view rootName, const std::vector<FakeEntry>& entries,
                DiskScanIssueSet rootIssues = {}) {
    const std::string rootPath = home(rootName);
    root.makeFolder("home/" + std::string(rootName));
    DiskUsageSnapshot snapshot{.rootPath = rootPath};
    std::uint64_t rootBytes = 0;
    for (const FakeEntry& entry : entries) {
      // Top-level entries alone make up the root's size, since a folder's bytes already include
      // what lies in it: Trash with 2048 MiB and Trash/files with 1024 add 2048, not 3072.
      if (entry.relative.find('/') == std::string::npos) {
        rootBytes += entry.bytes;
      }
    }
    snapshot.nodes.insertOrAssign(
        {.path = rootPath, .isDirectory = true, .allocatedBytes = rootBytes, .issues = rootIssues});
    for (const FakeEntry& entry : entries) {
      const std::string path = rootPath + "/" + entry.relative;
      if (entry.existsOnDisk) {
        // A folder gets its logical size from a file inside it. The tree omits that file, so it
        // cannot turn up as a candidate itself.
        sparseLargeFile(entry.isDirectory ? path + "/unlisted.bin" : path, entry.bytes);
      }
      snapshot.nodes.insertOrAssign({.path = path,
                                     .isDirectory = entry.isDirectory,
                                     .allocatedBytes = entry.bytes,
                                     .issues = entry.issues});
      snapshot.nodes.at(Path::deletingLastComponent(path)).children.push_back(path);
    }
    trees[rootPath] = std::move(snapshot);
  }

  [[nodiscard]] LargeFileScanResult scanFake(const CancellationToken& cancellation = {}) {
    const LargeFileScanner::RootScan scanRoot = [this](const std::string& rootPath,
                                                       const DiskScanBudget& budget,
                                                       const std::function<bool()>& poll) {
      scannedRoots.push_back(rootPath);
      EXPECT_EQ(budget, LargeFileScanner::rootBudget());
      // Polled before onScan runs, because a test may request the stop there. A root scan that
      // starts after a stop fails here.
      EXPECT_FALSE(poll()) << "a root scan started after a stop";
      if (onScan) {
        onScan(poll);
      }
      if (const auto tree = trees.find(rootPath); tree != trees.end()) {
        return tree->second;
      }
      // A root that exists on disk but has no made-up tree reports a lone folder of 0 bytes, so it
      // adds no item and no issue.
      DiskUsageSnapshot empty{.rootPath = rootPath};
      empty.nodes.insertOrAssign({.path = rootPath, .isDirectory = true});
      return empty;
    };
    return LargeFileScanner::scanReport(scanRoot, cancellation, context);
  }
};

TEST_F(LargeFileScannerTests, ThresholdIsInAllocatedBytesOfARealScan) {
  root.makeFolder("home/Downloads");
  const std::string exact = home("Downloads/exact.bin");
  const std::string under = home("Downloads/under.bin");
  // One file lies exactly at the threshold and one 4096 bytes below it, so a limit that excludes
  // its own value, or sits a block too low, fails the test.
  for (const auto& [path, bytes] :
       {std::pair{exact, minBytes}, std::pair{under, minBytes - 4096}}) {
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(descriptor, 0);
    // posix_fallocate reserves blocks without the content being written, and returns its error
    // instead of setting errno.
    const int error = ::posix_fallocate(descriptor, 0, static_cast<off_t>(bytes));
    ::close(descriptor);
    if (error == EOPNOTSUPP) {
      GTEST_SKIP() << "the file system cannot allocate without writing";
    }
    ASSERT_EQ(error, 0);
  }
  if (testing::allocatedOf(exact) != minBytes || testing::allocatedOf(under) >= minBytes) {
    GTEST_SKIP() << "the file system allocates more blocks than the content needs";
  }
  // Four times the threshold in logical size, but with nothing allocated. Its absence from the
  // result shows that length does not count.
  sparseLargeFile(home("Downloads/sparse.bin"), 4 * minBytes);

  const LargeFileScanResult result = LargeFileScanner::scanReport({}, context);
  EXPECT_FALSE(result.isPartial);
  ASSERT_EQ(pathsOf(result), std::vector<std::string>{exact});
  const CleanableItem& item = result.items.front();
  EXPECT_EQ(item.bytes, minBytes);
  EXPECT_EQ(item.name, "exact.bin");
  EXPECT_EQ(item.displayTitle, "exact.bin · 文件");
  EXPECT_EQ(item.whatIsIt, "按体积发现的大文件（≥约 100MB）。Downloads/exact.bin");
  EXPECT_EQ(item.ifCleaned, "进废纸篓可还原。可能是个人文件/项目，默认不勾。");
  EXPECT_EQ(item.appName, "Downloads");
  EXPECT_EQ(item.parentPath, home("Downloads"));
  EXPECT_EQ(item.category, CleanupCategory::largeAppData);
  EXPECT_EQ(item.risk, CleanupRisk::caution);
  EXPECT_FALSE(item.isDirectory);
  EXPECT_FALSE(item.sizeIsLowerBound);
  EXPECT_FALSE(item.isSelected);
}

TEST_F(LargeFileScannerTests, FoldersGiveWayToAnItemHoldingSeventyPercentOfThem) {
  // A folder gives way when one item holds at least 70 percent of it: Project to 800 of its 1000
  // MiB, Boundary to exactly 700. Mixed stays, as its part holds 60 percent, and both are listed.
  std::vector<FakeEntry> entries = {
      folder("Project", 1000 * largeMebibyte),
      file("Project/big.bin", 800 * largeMebibyte),
      folder("Boundary", 1000 * largeMebibyte),
      file("Boundary/inner.bin", 700 * largeMebibyte),
      folder("Mixed", 1000 * largeMebibyte),
      file("Mixed/part.bin", 600 * largeMebibyte),
      folder("Many", 1000 * largeMebibyte),
      folder("Nested", 200 * largeMebibyte, {DiskScanIssue::timeLimit}),
      folder("Nested/sub", 200 * largeMebibyte),
      file("Nested/sub/deep.bin", 150 * largeMebibyte),
  };
  // Twenty files of 50 MiB fill the folder Many, but each is under the threshold, so just the
  // folder can be offered.
  for (int index = 0; index < 20; ++index) {
    entries.push_back(file("Many/part" + std::to_string(index) + ".bin", 50 * largeMebibyte));
  }
  fakeTree("Downloads", entries, {DiskScanIssue::timeLimit});

  const LargeFileScanResult result = scanFake();
  EXPECT_TRUE(result.isPartial);
  // Largest first, with the path deciding between the two of 1000 MiB. Nested stays although sub
  // holds all of its 200 MiB and deep.bin 150: neither is offered in its place.
  EXPECT_EQ(pathsOf(result),
            (std::vector<std::string>{home("Downloads/Many"), home("Downloads/Mixed"),
                                      home("Downloads/Project/big.bin"),
                                      home("Downloads/Boundary/inner.bin"),
                                      home("Downloads/Mixed/part.bin"), home("Downloads/Nested")}));
  const auto nested = std::find_if(result.items.begin(), result.items.end(),
                                   [](const CleanableItem& item) { return item.name == "Nested"; });
  ASSERT_NE(nested, result.items.end());
  // The time limit on the folder's own node makes its size a lower bound. The one on the root
  // marks the report as partial but not the root's other items, as the first one shows.
  EXPECT_TRUE(nested->sizeIsLowerBound);
  EXPECT_TRUE(nested->isDirectory);
  EXPECT_EQ(nested->displayTitle, "Nested · 文件夹");
  EXPECT_EQ(nested->whatIsIt, "按体积发现的大文件夹（≥约 100MB）。Downloads/Nested");
  EXPECT_FALSE(result.items.front().sizeIsLowerBound);
}

TEST_F(LargeFileScannerTests, OtherCategoriesProtectedPlacesAndTheTrashAreNeverOffered) {
  // Of these, data.bin alone is offered. Installer.PKG stays out despite its capitals and although
  // it is a folder; gone.bin is in the tree but not on disk.
  fakeTree("Downloads", {
                            file("image.dmg", 4096 * largeMebibyte),
                            folder("Installer.PKG", 300 * largeMebibyte),
                            folder("node_modules", 500 * largeMebibyte),
                            folder("CloudDocs backup", 300 * largeMebibyte),
                            file("Login Data", 200 * largeMebibyte),
                            file("data.bin", 200 * largeMebibyte),
                            {"gone.bin", 900 * largeMebibyte, false, {}, false},
                        });
  fakeTree("Documents",
           {folder(".git", 300 * largeMebibyte), folder("Thesis", 150 * largeMebibyte)});
  fakeTree("Pictures", {folder("Trip.photoslibrary", 900 * largeMebibyte)});
  fakeTree("Music", {folder("Music", 900 * largeMebibyte)});
  fakeTree("Library/Application Support",
           {folder("BigApp", 300 * largeMebibyte), folder("Talvoro", 900 * largeMebibyte)});
  fakeTree(".cache", {file("model.bin", 250 * largeMebibyte)});
  // The folder Trash and the two entries in it are each large enough to be offered, so leaving out
  // the folder alone would not do.
  fakeTree(".local/share", {
                               folder("Trash", 2048 * largeMebibyte),
                               folder("Trash/files", 1024 * largeMebibyte),
                               file("Trash/directorysizes", 1024 * largeMebibyte),
                               folder("game", 400 * largeMebibyte),
                           });

  const LargeFileScanResult result = scanFake();
  // The vanished gone.bin drops out without making the report partial.
  EXPECT_FALSE(result.isPartial);
  EXPECT_EQ(pathsOf(result),
            (std::vector<std::string>{
                home(".local/share/game"), home("Library/Application Support/BigApp"),
                home(".cache/model.bin"), home("Downloads/data.bin"), home("Documents/Thesis")}));
  EXPECT_EQ(result.items[1].appName, "Application Support");
}

TEST_F(LargeFileScannerTests, ModelRuntimeFoldersOnlyAffectThePartialFlag) {
  fakeTree(".lmstudio", {folder("models", 5000 * largeMebibyte)});
  // The models folder is far above the threshold and still gives no item; its root is scanned for
  // the issues it may report.
  const LargeFileScanResult complete = scanFake();
  EXPECT_TRUE(complete.items.empty());
  EXPECT_FALSE(complete.isPartial);

  // The first tree is still in place, so this root alone differs between the two scans, and its
  // entry limit turns the report partial.
  fakeTree(".ollama", {folder("models", 5000 * largeMebibyte, {DiskScanIssue::entryLimit})},
           {DiskScanIssue::entryLimit});
  const LargeFileScanResult incomplete = scanFake();
  EXPECT_TRUE(incomplete.items.empty());
  EXPECT_TRUE(incomplete.isPartial);
}

TEST_F(LargeFileScannerTests, OnlyTheFiftyLargestCandidatesAreExamined) {
  std::vector<FakeEntry> entries;
  for (int index = 0; index < 60; ++index) {
    const std::string name = (index < 10 ? "f0" : "f") + std::to_string(index) + ".bin";
    entries.push_back(file(name, minBytes + static_cast<std::uint64_t>(index) * largeMebibyte));
  }
  entries.back().existsOnDisk = false;  // the largest vanished after the scan
  fakeTree("Downloads", entries);

  const LargeFileScanResult result = scanFake();
  EXPECT_TRUE(result.isPartial);
  // The fifty largest are f59 down to f10. f59 is gone from disk, which leaves 49, and its place
  // is not given to f09. The report is partial because ten candidates were not examined; a
  // vanished file alone would leave it complete.
  ASSERT_EQ(result.items.size(), 49u);
  EXPECT_EQ(result.items.front().path, home("Downloads/f58.bin"));
  EXPECT_EQ(result.items.back().path, home("Downloads/f10.bin"));
}

TEST_F(LargeFileScannerTests, EqualSizesAreOrderedByPath) {
  // b.mov is listed before a.mov and the Desktop tree is added last, so the expected order cannot
  // come from the setup.
  fakeTree("Movies", {file("b.mov", 300 * largeMebibyte), file("a.mov", 300 * largeMebibyte)});
  fakeTree("Desktop", {file("z.mov", 300 * largeMebibyte)});
  EXPECT_EQ(pathsOf(scanFake()),
            (std::vector<std::string>{home("Desktop/z.mov"), home("Movies/a.mov"),
                                      home("Movies/b.mov")}));
}

TEST_F(LargeFileScannerTests, RootsAreScannedInOrderAndMissingOnesAreSkipped) {
  for (const std::string_view name : LargeFileScanner::rootNames) {
    if (name != "Music") {
      root.makeFolder("home/" + std::string(name));
    }
  }
  // A link whose target does not exist counts as a missing root: it is skipped and leaves the
  // report complete.
  root.makeLink("home/Music", root / "nowhere");
  const LargeFileScanResult result = scanFake();
  EXPECT_FALSE(result.isPartial);
  std::vector<std::string> expected;
  for (const std::string_view name : LargeFileScanner::rootNames) {
    if (name != "Music") {
      expected.push_back(home(name));
    }
  }
  EXPECT_EQ(scannedRoots, expected);
}

TEST_F(LargeFileScannerTests, CancellationStopsTheRootLoopAndKeepsWhatWasGathered) {
  fakeTree("Downloads", {file("movie.mkv", 300 * largeMebibyte)});
  fakeTree("Desktop", {file("other.mkv", 300 * largeMebibyte)});

  CancellationSource stopped;
  stopped.request_stop();
  const LargeFileScanResult before = scanFake(stopped.get_token());
  // An empty report after an early stop must be marked partial, or it would read as a home without
  // large files.
  EXPECT_TRUE(before.isPartial);
  EXPECT_TRUE(before.items.empty());
  EXPECT_TRUE(scannedRoots.empty());

  CancellationSource source;
  // The stop arrives inside the first root scan, and the poll handed to that scan must show it at
  // once, so that a long walk can break off.
  onScan = [&](const std::function<bool()>& poll) {
    source.request_stop();
    EXPECT_TRUE(poll()) << "the running root scan did not see the stop";
  };
  // A real scan would notice the stop at its next entry and say so at its root.
  trees.at(home("Downloads")).nodes.at(home("Downloads")).issues.insert(DiskScanIssue::cancelled);
  const LargeFileScanResult during = scanFake(source.get_token());
  EXPECT_TRUE(during.isPartial);
  // The item found in Downloads is kept, while Desktop, which also has a large file, is not
  // scanned any more.
  EXPECT_EQ(pathsOf(during), std::vector<std::string>{home("Downloads/movie.mkv")});
  EXPECT_EQ(scannedRoots, std::vector<std::string>{home("Downloads")});
}

}  // namespace
}  // namespace corvane
