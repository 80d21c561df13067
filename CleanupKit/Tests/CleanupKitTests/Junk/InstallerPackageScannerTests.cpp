/*
 * Builds small home trees in temporary directories and checks which installer packages a scan
 * offers, in what order, with what size, and when it marks its result partial. The fixture's
 * helpers write files below a fake home and run the scan with generous limits, so a test passes
 * its own budget only when a limit is the subject. Most expectations compare full path lists,
 * which checks order and absence as well as presence. The last two tests need another user or a
 * mount, so they scan in a child process and report back through a string that is empty on
 * success.
 */
#include <algorithm>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include <CleanupKit/DiskUsage/DiskUsageScanner.hpp>
#include <CleanupKit/Junk/InstallerPackageScanner.hpp>
#include <PlatformKit/PlatformContext.hpp>
#include <TestSupport/IsolatedMountChild.hpp>
#include <TestSupport/TemporaryDirectory.hpp>
#include <TestSupport/UnprivilegedChild.hpp>

#include "DiskUsageTestSupport.hpp"

namespace corvane {
namespace {

using testing::allocatedOf;
using testing::TemporaryDirectory;

// Limits on entries, depth and time, in that order. They are high enough for the ordinary trees
// here, so a partial result points to some other cause.
const DiskScanBudget generous(100'000, 64, 60);

// Keeps the order of the result, so comparing with a list also checks the sorting.
std::vector<std::string> pathsOf(const InstallerPackageScanResult& result) {
  std::vector<std::string> paths;
  for (const CleanableItem& item : result.items) {
    paths.push_back(item.path);
  }
  return paths;
}

// For checks in a child process: empty when a scan of the context's home is partial and offers
// exactly `expected`, else what it gave.
std::string partialScanMismatch(const PlatformContext& context,
                                const std::vector<std::string>& expected) {
  const InstallerPackageScanResult result = InstallerPackageScanner::scanReport(
      context.homeDirectory, std::nullopt, generous, {}, context);
  if (result.isPartial && pathsOf(result) == expected) {
    return {};
  }
  // The flag prints as 1 or 0, so a failure reads for example "partial 0, 2 items".
  return "partial " + std::to_string(result.isPartial) + ", " +
         std::to_string(result.items.size()) + " items";
}

// A file of `bytes` logical bytes that allocates nothing.
void sparseFile(const std::string& path, off_t bytes) {
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // A fatal assertion leaves only this helper, which must return void for that reason; the calling
  // test goes on.
  ASSERT_GE(descriptor, 0) << path;
  // Growing an empty file without writing leaves a hole, so the logical size is `bytes` while
  // hardly any blocks are used on file systems that support holes.
  EXPECT_EQ(::ftruncate(descriptor, bytes), 0);
  ::close(descriptor);
}

// Gives each test its own home and system root below one temporary directory. Members initialise
// in declaration order, so `root` must stay above `context`, whose initialiser uses it.
class InstallerPackageScannerTests : public ::testing::Test {
 protected:
  TemporaryDirectory root;
  PlatformContext context = PlatformContext::forHome(root / "home", root / "system");

  [[nodiscard]] std::string home(std::string_view relative) const {
    return context.homeDirectory + "/" + std::string(relative);
  }
  // Takes a path relative to the home and returns the full one. The content is real data, so
  // unlike a sparse file it takes up disk space.
  std::string file(std::string_view relative, std::size_t bytes = 0) const {
    return root.writeFile("home/" + std::string(relative), std::string(bytes, 'x'));
  }
  // By default no shared folder is scanned and the empty callback means the scan is never
  // cancelled.
  [[nodiscard]] InstallerPackageScanResult scan(
      const DiskScanBudget& budget = generous,
      const std::optional<std::string>& sharedRoot = std::nullopt,
      const std::function<bool()>& isCancelled = {}) const {
    return InstallerPackageScanner::scanReport(context.homeDirectory, sharedRoot, budget,
                                               isCancelled, context);
  }
};

TEST_F(InstallerPackageScannerTests, RecognisesTheThreeExtensionsInAnyCase) {
  struct Case {
    const char* path;
    bool expected;
  };
  // The edge cases: a trailing slash is ignored, only the last extension of the last component
  // counts, and a name that is nothing but ".dmg" has no extension.
  for (const auto& [path, expected] : std::vector<Case>{{"/a/Setup.DMG", true},
                                                        {"/a/tool.pkg", true},
                                                        {"/a/Suite.MPkg/", true},
                                                        {"relative/x.dmg", true},
                                                        {"/a/archive.dmg.zip", false},
                                                        {"/a/.dmg", false},
                                                        {"/a/dmg", false},
                                                        {"/a.dmg/readme", false}}) {
    EXPECT_EQ(InstallerPackageScanner::isInstallerPackagePath(path), expected) << path;
  }
  EXPECT_EQ(InstallerPackageScanner::sharedFolder(context), root / "system/Users/Shared");
  // Pins the exact limits, 15,000 entries, depth 64 and time 1.5, so changing them also means
  // changing this line.
  EXPECT_EQ(InstallerPackageScanner::junkScanBudget(), DiskScanBudget(15'000, 64, 1.5));
}

TEST_F(InstallerPackageScannerTests, OffersImagesByAllocatedSizeLargestFirstThenByPath) {
  // sparseFile opens the path directly and creates no parent folders, so Desktop has to exist
  // first.
  root.makeFolder("home/Desktop");
  const std::string sparse = home("Desktop/sparse.dmg");
  sparseFile(sparse, 50'000'000);
  const std::string full = file("Desktop/full.dmg", 64 * 1024);
  const std::string setup = file("Downloads/Setup.DMG", 16 * 1024);
  const std::string tools = file("Downloads/Tools.mpkg", 16 * 1024);
  // As large as the biggest package but with another extension, so it must not appear.
  file("Documents/notes.txt", 64 * 1024);
  file("Documents/Receipts/old.pkg", 4 * 1024);
  // Checks the ground for the expected order: these two must tie so that the path decides, and the
  // sparse file must really take less than its logical size.
  ASSERT_EQ(allocatedOf(setup), allocatedOf(tools));
  ASSERT_LT(allocatedOf(sparse), 50'000'000u);

  const InstallerPackageScanResult result = scan();
  EXPECT_FALSE(result.isPartial);
  // Full takes 64 KiB, then setup and tools tie at 16 KiB and go by path, then the 4 KiB package.
  // The sparse image comes last although its logical size of 50 MB is by far the largest.
  ASSERT_EQ(pathsOf(result), (std::vector<std::string>{
                                 full, setup, tools, home("Documents/Receipts/old.pkg"), sparse}));
  for (const CleanableItem& item : result.items) {
    EXPECT_EQ(item.bytes, allocatedOf(item.path)) << item.path;
  }

  const CleanableItem& image = result.items[1];
  EXPECT_EQ(image.name, "Setup.DMG");
  EXPECT_EQ(image.displayTitle, "Setup.DMG");
  // The text names the extension in upper case however the file spells it: "Tools.mpkg" below
  // gives MPKG.
  EXPECT_EQ(image.whatIsIt, "macOS DMG 安装包（不按体积筛选）");
  EXPECT_EQ(image.ifCleaned, "移入废纸篓，可恢复；确认不再需要安装或测试后再勾选。");
  EXPECT_EQ(image.category, CleanupCategory::installerPackages);
  EXPECT_EQ(image.risk, CleanupRisk::caution);
  EXPECT_EQ(image.parentPath, home("Downloads"));
  EXPECT_EQ(image.appName, std::nullopt);
  EXPECT_TRUE(image.extraPaths.empty());
  EXPECT_FALSE(image.isDirectory);
  EXPECT_FALSE(image.sizeIsLowerBound);
  EXPECT_FALSE(image.isSelected);
  EXPECT_EQ(result.items[2].whatIsIt, "macOS MPKG 安装包（不按体积筛选）");
  EXPECT_NE(image.id, result.items[2].id);
}

TEST_F(InstallerPackageScannerTests, PackageFolderIsOneItemSizedWithWhatIsLeftOfTheBudget) {
  const std::string package = root.makeFolder("home/Downloads/Tool.pkg");
  file("Downloads/Tool.pkg/Contents/Archive.pax", 20'000);
  // An image inside a package folder must add to the size of the package and not become an item of
  // its own.
  file("Downloads/Tool.pkg/Contents/Resources/inner.dmg", 8'000);
  file("Downloads/Tool.pkg/Contents/Resources/en.lproj/Welcome.rtf", 3'000);

  const InstallerPackageScanResult whole = scan();
  EXPECT_FALSE(whole.isPartial);
  ASSERT_EQ(pathsOf(whole), std::vector<std::string>{package});
  const CleanableItem& item = whole.items.front();
  EXPECT_TRUE(item.isDirectory);
  EXPECT_FALSE(item.sizeIsLowerBound);
  EXPECT_EQ(item.whatIsIt, "macOS PKG 安装包（不按体积筛选）");
  // The size must match a separate measurement of the same folder under the same limits.
  EXPECT_EQ(item.bytes, DiskUsageScanner::sumAllocatedBytes(package, generous, {}).allocatedBytes);

  // The package is the only entry of Downloads: with one entry allowed nothing is left for it.
  const InstallerPackageScanResult exhausted = scan(DiskScanBudget(1, 64, 60));
  EXPECT_TRUE(exhausted.isPartial);
  ASSERT_EQ(pathsOf(exhausted), std::vector<std::string>{package});
  // With no entries left to measure the contents, the size falls back to what the folder itself
  // allocates and is marked as a lower bound.
  EXPECT_EQ(exhausted.items.front().bytes, allocatedOf(package));
  EXPECT_TRUE(exhausted.items.front().sizeIsLowerBound);

  // Two entries left: the measurement stops inside the package.
  const InstallerPackageScanResult cut = scan(DiskScanBudget(3, 64, 60));
  EXPECT_TRUE(cut.isPartial);
  ASSERT_EQ(cut.items.size(), 1u);
  EXPECT_TRUE(cut.items.front().sizeIsLowerBound);
  // The package holds six entries at all levels, so two cannot cover it. The size must lie
  // strictly between the bare folder and the full 'whole' result, whichever entries were reached.
  EXPECT_GT(cut.items.front().bytes, allocatedOf(package));
  EXPECT_LT(cut.items.front().bytes, item.bytes);
}

TEST_F(InstallerPackageScannerTests, NeverLooksInsideBundlesHiddenFoldersOrLinks) {
  file("Downloads/Foo.app/Contents/Resources/bundled.dmg", 100);
  file("Downloads/Plugin/Contents/Info.plist", 100);
  // Plugin has no telling extension; Contents/Info.plist is what makes it a bundle, so even a file
  // beside Contents is left out.
  file("Downloads/Plugin/layout.dmg", 100);
  file("Downloads/Notes.RTFD/attached.dmg", 100);
  file("Downloads/.cache/hidden-folder.dmg", 100);
  file("Downloads/.hidden.dmg", 100);
  const std::string real = file("Desktop/real.dmg", 100);
  root.makeLink("home/Downloads/link.dmg", real);
  // Following this link would reach real.dmg a second time, under another path.
  root.makeLink("home/Downloads/linked-folder", home("Desktop"));
  // A folder named like an image is an ordinary folder; "Contents" alone makes no bundle.
  const std::string inside = file("Downloads/Images.dmg/inside.pkg", 100);
  const std::string project = file("Downloads/Project/Contents/build.dmg", 100);

  const InstallerPackageScanResult result = scan();
  // Passing over bundles, hidden entries and links is intended, so it does not count as an
  // incomplete scan.
  EXPECT_FALSE(result.isPartial);
  std::vector<std::string> paths = pathsOf(result);
  // Sorted here so that the check depends on which paths were found and not on their allocated
  // sizes.
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, (std::vector<std::string>{real, inside, project}));
}

TEST_F(InstallerPackageScannerTests, RootsThatAreMissingLinksOrFilesOrUnlocatable) {
  struct Case {
    const char* name;
    std::function<void(const TemporaryDirectory&)> build;
    std::string home = "home";
    bool partial;
  };
  // A missing folder hides nothing, so the result is complete. A root that is a link or a file, or
  // a home that is not absolute, cannot be scanned as asked and makes the result partial.
  const std::vector<Case> cases = {
      {"no folders at all", [](const TemporaryDirectory&) {}, "home", false},
      {"Downloads links to a folder",
       [](const TemporaryDirectory& tree) {
         // The link's target holds a package, so an empty result shows that the root link was not
         // followed.
         tree.writeFile("elsewhere/a.dmg", "x");
         tree.makeLink("home/Downloads", tree / "elsewhere");
       },
       "home", true},
      {"Downloads is a file",
       [](const TemporaryDirectory& tree) { tree.writeFile("home/Downloads", "x"); }, "home", true},
      {"relative home",
       [](const TemporaryDirectory& tree) { tree.writeFile("home/Downloads/a.dmg", "x"); },
       "relative/home", true},
  };
  for (const Case& test : cases) {
    const TemporaryDirectory tree;
    test.build(tree);
    const PlatformContext fixture = PlatformContext::forHome(tree / "home", tree / "system");
    // The value "home" stands for the absolute home of this case's tree; any other value is passed
    // on unchanged.
    const std::string judgedHome = test.home == "home" ? tree / "home" : test.home;
    const InstallerPackageScanResult result =
        InstallerPackageScanner::scanReport(judgedHome, std::nullopt, generous, {}, fixture);
    EXPECT_TRUE(result.items.empty()) << test.name;
    EXPECT_EQ(result.isPartial, test.partial) << test.name;
  }
}

TEST_F(InstallerPackageScannerTests, FolderBeyondTheDepthLimitIsNotEntered) {
  // Documents is depth 0 and d1 to d64 lie below it, so d64 is the last folder a limit of 64 still
  // enters. Its package is offered, while d65 is left out and makes the result partial.
  std::string relative = "Documents";
  for (int level = 1; level <= 64; ++level) {
    relative += "/d" + std::to_string(level);
  }
  const std::string deepest = file(relative + "/deepest.dmg", 100);
  file(relative + "/d65/beyond.dmg", 100);

  const InstallerPackageScanResult result = scan(DiskScanBudget(100'000, 64, 60));
  EXPECT_TRUE(result.isPartial);
  EXPECT_EQ(pathsOf(result), std::vector<std::string>{deepest});

  // With a limit of 3 the scan stops at d3, far above the only packages, so nothing is found.
  const InstallerPackageScanResult shallow = scan(DiskScanBudget(100'000, 3, 60));
  EXPECT_TRUE(shallow.isPartial);
  EXPECT_TRUE(shallow.items.empty());
}

TEST_F(InstallerPackageScannerTests, SharedFolderReachedTwiceOffersEachPackageOnce) {
  const std::string team = file("Documents/Shared/team.dmg", 100);
  // This shared root lies inside Documents, so the walk meets the same package from two roots and
  // must offer it once.
  const InstallerPackageScanResult twice = scan(generous, home("Documents/Shared"));
  EXPECT_FALSE(twice.isPartial);
  EXPECT_EQ(pathsOf(twice), std::vector<std::string>{team});

  const std::string shared = InstallerPackageScanner::sharedFolder(context);
  const std::string common = root.writeFile("system/Users/Shared/common.pkg", "x");
  // If both tiny files allocate the same space the path decides, and "home" sorts before "system".
  EXPECT_EQ(pathsOf(scan(generous, shared)), (std::vector<std::string>{team, common}));
  // Without a shared root the package in the system folder is not looked for, even though it
  // exists.
  EXPECT_EQ(pathsOf(scan()), std::vector<std::string>{team});
}

TEST_F(InstallerPackageScannerTests, CancellationKeepsWhatWasFoundAndMarksThePartialFlag) {
  const std::string first = file("Downloads/first.dmg", 100);
  file("Desktop/second.dmg", 100);

  // Cancelled from the first poll, so nothing is found, but the result is still returned and
  // marked partial.
  const InstallerPackageScanResult before = scan(generous, std::nullopt, [] { return true; });
  EXPECT_TRUE(before.isPartial);
  EXPECT_TRUE(before.items.empty());

  // Polls: the Downloads root, its three entries and its end, then the Desktop root.
  const InstallerPackageScanResult during =
      scan(generous, std::nullopt, testing::cancelledFromPoll(6));
  EXPECT_TRUE(during.isPartial);
  EXPECT_EQ(pathsOf(during), std::vector<std::string>{first});

  // A time limit of zero is used up at once and ends like a scan cancelled at the start.
  const InstallerPackageScanResult timeless = scan(DiskScanBudget(100, 64, 0));
  EXPECT_TRUE(timeless.isPartial);
  EXPECT_TRUE(timeless.items.empty());
}

TEST(InstallerPackageScannerAccessTests, UnreadableFolderMakesThePartialFlag) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root to build a folder the unprivileged user cannot read";
  }
  const TemporaryDirectory tree = TemporaryDirectory::forUnprivilegedUser();
  tree.makeFolder("home/Downloads/open");
  tree.makeFolder("home/Downloads/locked");
  const std::string open = tree.writeFile("home/Downloads/open/a.dmg", "x");
  tree.writeFile("home/Downloads/locked/b.dmg", "x");
  // The folder belongs to root, so mode 0700 shuts out the unprivileged user. Root itself could
  // still read it, which is why the scan runs in the child.
  ASSERT_EQ(::chmod((tree / "home/Downloads/locked").c_str(), 0700), 0);
  const PlatformContext context = PlatformContext::forHome(tree / "home", tree / "system");
  EXPECT_TRUE(testing::UnprivilegedChild::run(
      [&] { return partialScanMismatch(context, std::vector<std::string>{open}); }));
}

TEST(InstallerPackageScannerVolumeTests, AnotherVolumeIsNotEnteredAndMakesThePartialFlag) {
  const TemporaryDirectory tree;
  const std::string kept = tree.writeFile("home/Downloads/kept.dmg", "x");
  tree.makeFolder("home/Downloads/mounted");
  const PlatformContext context = PlatformContext::forHome(tree / "home", tree / "system");
  EXPECT_TRUE(testing::IsolatedMountChild::run([&]() -> std::string {
    // A mount failure is returned as the child's message, so it fails the test with its cause and
    // no scan is run.
    if (std::string failure =
            testing::IsolatedMountChild::mountTemporaryFileSystem(tree / "home/Downloads/mounted");
        !failure.empty()) {
      return failure;
    }
    // Written after mounting so that the file lies on the other volume. Written earlier, it would
    // be hidden beneath the mount.
    tree.writeFile("home/Downloads/mounted/other.dmg", "x");
    return partialScanMismatch(context, std::vector<std::string>{kept});
  }));
}

}  // namespace
}  // namespace corvane
