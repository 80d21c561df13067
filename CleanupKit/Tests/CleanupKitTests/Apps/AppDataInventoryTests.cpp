/*
 * Exercises the search for large data that applications keep in the home folder, from the path
 * rules up to the finished list of items. Each test builds real files under a temporary home, runs
 * one layer against it and compares paths and sizes. The lower layers decide which roots are
 * allowed, measure folders and drop overlapping items; the scans combine them for one condition,
 * for model files or for the whole inventory. Sizes are allocated blocks, so expected values come
 * from what the file system reports, not from the requested lengths.
 */
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include <CleanupKit/Apps/AppDataInventory.hpp>
#include <CleanupKit/Apps/AppDataLocations.hpp>
#include <CleanupKit/Apps/AppDataMatchers.hpp>
#include <CleanupTestSupport/AppFixture.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane {
namespace {

using testing::AppFixture;
using testing::pathsOf;
using testing::TemporaryDirectory;

constexpr off_t mebibyte = 1'048'576;

class AppDataInventoryTests : public ::testing::Test {
 protected:
  TemporaryDirectory root;
  // Built from root, so root has to stay declared above it: members are initialised in order of
  // declaration.
  AppFixture fixture{root};

  // Returns the allocated size, which may exceed the requested bytes because file systems hand out
  // whole blocks. Tests should add up these results when they need an exact total.
  std::uint64_t file(std::string_view relative, off_t bytes) const {
    return AppFixture::allocatedFile(fixture.homePath(relative), bytes);
  }

  // The result refers to an entry of the known conditions, so a test that wants other settings
  // copies it first. An unknown id throws, which fails the test at once and not later through an
  // empty scan.
  static const AppDataCondition& condition(std::string_view id) {
    for (const AppDataCondition& known : AppDataConditions::known()) {
      if (known.id == id) {
        return known;
      }
    }
    throw std::logic_error("no such condition");
  }

  static CleanableItem item(std::string path, std::uint64_t bytes) {
    CleanableItem made;
    made.path = std::move(path);
    made.bytes = bytes;
    return made;
  }
};

TEST_F(AppDataInventoryTests, AllowedRootsAreComparedInResolvedForm) {
  const std::vector<std::string> roots = AppDataLocations::allowedRoots(fixture.context);
  // The count and the two ends pin both the contents and the order of the list; adding an allowed
  // root means changing this number.
  ASSERT_EQ(roots.size(), 13u);
  EXPECT_EQ(roots.front(),
            fixture.homePath("Library/Application Support/com.apple.wallpaper/aerials"));
  EXPECT_EQ(roots.back(), fixture.homePath("Pictures/Photos Library.photoslibrary"));

  root.makeFolder("home/.ollama/models");
  root.makeFolder("home/Documents");
  // These two links point in opposite directions. The shortcut lies outside the home but leads
  // into an allowed root, so paths through it are accepted; the escape lies inside an allowed root
  // but leads to Documents, so paths through it are refused.
  root.makeLink("shortcut", fixture.homePath(".ollama/models"));
  root.makeLink("home/.ollama/models/escape", fixture.homePath("Documents"));
  struct Case {
    std::string path;
    bool isUnder;
  };
  // The comparison goes by whole path components: ".ollama-old" begins with the same characters as
  // ".ollama" and is still refused. A missing tail such as "blobs/missing" does not prevent the
  // answer, ".." is resolved before comparing, and letter case matters.
  for (const auto& [path, isUnder] : std::vector<Case>{
           {fixture.homePath(".ollama"), true},
           {fixture.homePath(".ollama/"), true},
           {fixture.homePath(".ollama/models/blobs/missing"), true},
           {root / "shortcut/blobs", true},
           {fixture.homePath("Music/Music"), true},
           {fixture.homePath(".ollama-old"), false},
           {fixture.homePath(".ollamas/models"), false},
           {fixture.homePath(".ollama/../Documents"), false},
           {fixture.homePath(".ollama/models/escape/file"), false},
           {fixture.homePath(".OLLAMA"), false},
           {root / "other-home/.ollama", false},
       }) {
    EXPECT_EQ(AppDataLocations::isUnderAllowedRoot(path, fixture.context), isUnder) << path;
  }
}

TEST_F(AppDataInventoryTests, DirectorySizeCountsAllocatedBlocksUpToTheEntryCap) {
  const std::uint64_t single = file("tree/one", 40'000);
  EXPECT_EQ(AppDataMatchers::directorySize(fixture.homePath("tree/one"), 10), single);

  const std::uint64_t hidden = file("tree/.hidden/two", 50'000);
  const std::uint64_t deep = file("tree/a/b/c/three", 60'000);
  // A second name for the same inode. It must add nothing, or the 40,000-byte file would count
  // twice in the total.
  ASSERT_EQ(::link(fixture.homePath("tree/one").c_str(), fixture.homePath("tree/again").c_str()),
            0);
  const std::uint64_t outside = file("outside/big", 500'000);
  root.makeLink("home/tree/link", fixture.homePath("outside"));
  // The file is 100 MiB long but has hardly any blocks behind it. Measuring by length would push
  // the sum far above the expected total.
  const std::uint64_t sparse = [&] {
    const std::string path = root.writeFile("home/tree/sparse");
    EXPECT_EQ(::truncate(path.c_str(), 100 * mebibyte), 0);
    return AppFixture::allocatedSize(path);
  }();
  // The outside folder is missing from this sum on purpose, since a link met during the walk is
  // not followed.
  const std::uint64_t total = single + hidden + deep + sparse;
  EXPECT_EQ(AppDataMatchers::directorySize(fixture.homePath("tree"), 100), total);
  // A link at the path itself leads to what it names.
  root.makeLink("home/via", fixture.homePath("outside"));
  EXPECT_EQ(AppDataMatchers::directorySize(fixture.homePath("via"), 100), outside);

  EXPECT_EQ(AppDataMatchers::directorySize(fixture.homePath("missing"), 100), 0u);
  EXPECT_EQ(AppDataMatchers::directorySize(fixture.homePath("tree"), 100, [] { return true; }), 0u);

  // Five equal files and a cap of three: three are counted.
  std::uint64_t each = 0;
  for (int index = 0; index < 5; ++index) {
    // The files are equal in size, so the expected value holds whichever three the directory
    // listing returns first.
    each = file("flat/file" + std::to_string(index), 8192);
  }
  EXPECT_EQ(AppDataMatchers::directorySize(fixture.homePath("flat"), 3), 3 * each);
  // The callback answers false three times and true on the fourth call. Two files have been
  // counted by then, so one of the three passed checks was not spent on a file. A change in how
  // often the walk asks will show up here.
  int asked = 0;
  EXPECT_EQ(
      AppDataMatchers::directorySize(fixture.homePath("flat"), 100, [&] { return ++asked > 3; }),
      2 * each);
}

TEST_F(AppDataInventoryTests, DedupeKeepsTheLargerOfOverlappingItems) {
  root.makeFolder("home/data/inner");
  root.makeLink("home/alias", fixture.homePath("data"));
  const std::string data = fixture.homePath("data");
  const std::string inner = fixture.homePath("data/inner");
  // The same place twice: the larger stays, and of equal ones the first.
  EXPECT_EQ(pathsOf(AppDataMatchers::dedupe({item(data, 5), item(fixture.homePath("alias"), 9)})),
            std::vector<std::string>{fixture.homePath("alias")});
  // The trailing slash is only another spelling of the same folder, so this is a tie and the first
  // spelling survives.
  EXPECT_EQ(pathsOf(AppDataMatchers::dedupe({item(data, 5), item(data + "/", 5)})),
            std::vector<std::string>{data});
  // A folder gives way to a larger item inside it, but keeps a smaller one beside it.
  EXPECT_EQ(pathsOf(AppDataMatchers::dedupe({item(data, 5), item(inner, 9)})),
            std::vector<std::string>{inner});
  // The result starts with the larger item although it was given second, so callers cannot rely on
  // input order.
  EXPECT_EQ(pathsOf(AppDataMatchers::dedupe({item(inner, 3), item(data, 9)})),
            (std::vector<std::string>{data, inner}));

  root.writeFile("home/data/.hidden");
  // Hidden entries are left out of the listing, and a missing folder gives an empty list rather
  // than an error.
  EXPECT_EQ(AppDataMatchers::listImmediateChildren(data), std::vector<std::string>{inner});
  EXPECT_TRUE(AppDataMatchers::listImmediateChildren(fixture.homePath("missing")).empty());
}

TEST_F(AppDataInventoryTests, ChildrenAreOfferedAboveTheirThresholdOnlyInsideAllowedRoots) {
  const AppDataCondition& colima = condition("colima");
  // With no data folder on disk yet, the scan has to return nothing and not an empty item.
  EXPECT_TRUE(AppDataInventory::scan(colima, fixture.context).empty());

  // The sizes straddle the child threshold: 19 MiB falls short while 21 MiB passes. The 30 MiB
  // hidden folder is large enough, so only its name keeps it out.
  const std::uint64_t preferred = file(".colima/default/disk", 21 * mebibyte);
  file(".colima/cache/small", 19 * mebibyte);
  const std::uint64_t ordinary = file(".colima/other/disk", 25 * mebibyte);
  file(".colima/.hidden/disk", 30 * mebibyte);
  file("Documents/big", 25 * mebibyte);
  // The two links separate the rules. Documents holds 25 MiB but lies outside every allowed root,
  // so this child is dropped; the link to the shared folder ends in another allowed root, so it is
  // offered under its own path.
  root.makeLink("home/.colima/escape", fixture.homePath("Documents"));
  const std::uint64_t linked = file(".ollama/shared/disk", 22 * mebibyte);
  root.makeLink("home/.colima/via-ollama", fixture.homePath(".ollama/shared"));

  const std::vector<CleanableItem> items = AppDataInventory::scan(colima, fixture.context);
  ASSERT_EQ(items.size(), 3u);
  // The preferred child comes first although "other" is larger, 25 MiB against 21 MiB. Sorting by
  // size happens in the scan over all conditions, not in the scan of one.
  EXPECT_EQ(items[0].path, fixture.homePath(".colima/default"));
  // Only a lower bound is checked because the folder's total may include more than the blocks of
  // the one file in it.
  EXPECT_GE(items[0].bytes, preferred);
  EXPECT_EQ(items[0].name, "default");
  EXPECT_EQ(items[0].displayTitle, "Colima · default");
  EXPECT_EQ(items[0].appName, "Colima");
  EXPECT_EQ(items[0].parentPath, fixture.homePath(".colima"));
  EXPECT_EQ(items[0].category, CleanupCategory::largeAppData);
  EXPECT_EQ(items[0].risk, CleanupRisk::caution);
  // Large application data must never arrive preselected or open to bulk cleaning; the user has to
  // choose each item.
  EXPECT_FALSE(items[0].isSelected);
  EXPECT_FALSE(items[0].sizeIsLowerBound);
  EXPECT_TRUE(items[0].isDirectory);
  EXPECT_FALSE(items[0].isLowRiskBulkEligible);
  EXPECT_FALSE(items[0].whatIsIt.empty());
  // The order of the remaining two is not part of the contract, so they are sorted before
  // comparing.
  std::vector<std::string> others = {items[1].path, items[2].path};
  std::sort(others.begin(), others.end());
  EXPECT_EQ(others, (std::vector<std::string>{fixture.homePath(".colima/other"),
                                              fixture.homePath(".colima/via-ollama")}));
  EXPECT_GE(items[1].bytes + items[2].bytes, ordinary + linked);
}

TEST_F(AppDataInventoryTests, TheRootIsOfferedOnlyWhenNothingInsideIt) {
  for (const char* child : {"a", "b", "c"}) {
    // No child passes alone, but together they hold 3 × 15 + 10 = 55 MiB, enough for the root
    // itself to be offered.
    file(std::string(".colima/") + child + "/disk", 15 * mebibyte);
  }
  file(".colima/d", 10 * mebibyte);
  std::vector<CleanableItem> items = AppDataInventory::scan(condition("colima"), fixture.context);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].path, fixture.homePath(".colima"));
  EXPECT_EQ(items[0].name, "Colima");
  EXPECT_EQ(items[0].displayTitle, "Colima");
  // The root item has no parent to be grouped under, unlike a child, which names the root as its
  // parent.
  EXPECT_EQ(items[0].parentPath, std::nullopt);
  EXPECT_GE(items[0].bytes, static_cast<std::uint64_t>(55 * mebibyte));

  // An absolute root is used as it stands; a preferred child is never offered twice.
  AppDataCondition custom = condition("ollama");
  custom.rootRelativeToHome = fixture.homePath(".colima");
  // Both names also turn up in the ordinary listing. Four results for a, b, c and d show that each
  // is offered once; repeats would make six. The plain file d holds exactly the 10 MiB minimum and
  // still counts.
  custom.preferredChildren = {"a", "d"};
  custom.minChildBytes = 10 * mebibyte;
  items = AppDataInventory::scan(custom, fixture.context);
  EXPECT_EQ(items.size(), 4u);
}

TEST_F(AppDataInventoryTests, ModelFilesNeedTheirExtensionHintAndSize) {
  const std::string models = fixture.homePath(".lmstudio/models");
  // Extensions and hints ignore letter case, and only the "bin" files need a hint: "a.gguf" has
  // none and passes, "plain.bin" fails. Hidden files and anything below a hidden folder are
  // skipped, while ordinary nesting is searched.
  for (const char* name : {"a.gguf", "B.GGUF", "ggml-small.bin", "Whisper-x.BIN", "plain.bin",
                           "notes.txt", ".hidden.gguf", "nested/deeper/c.gguf", ".cache/d.gguf"}) {
    file(std::string(".lmstudio/models/") + name, 8192);
  }
  // A folder with a model extension is not a model file, so it must not appear among the results.
  root.makeFolder("home/.lmstudio/models/folder.gguf/part");
  std::vector<std::string> found = pathsOf(AppDataInventory::scanModelFiles(
      models, "LM Studio", {"gguf", "bin"}, {"ggml-", "whisper"}, 1, fixture.context));
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{models + "/B.GGUF", models + "/Whisper-x.BIN",
                                             models + "/a.gguf", models + "/ggml-small.bin",
                                             models + "/nested/deeper/c.gguf"}));
  // Without hints every "bin" counts; an empty extension set admits nothing.
  EXPECT_EQ(AppDataInventory::scanModelFiles(models, "x", {"bin"}, {}, 1, fixture.context).size(),
            3u);
  EXPECT_TRUE(AppDataInventory::scanModelFiles(models, "x", {}, {}, 1, fixture.context).empty());
  // Outside the allowed roots nothing is offered.
  file("Downloads/e.gguf", 8192);
  EXPECT_TRUE(AppDataInventory::scanModelFiles(fixture.homePath("Downloads"), "x", {"gguf"}, {}, 1,
                                               fixture.context)
                  .empty());

  // At most 32, the first found.
  for (int index = 0; index < 40; ++index) {
    file(".lmstudio/many/m" + std::to_string(index) + ".gguf", 4096);
  }
  EXPECT_EQ(AppDataInventory::scanModelFiles(fixture.homePath(".lmstudio/many"), "x", {"gguf"}, {},
                                             1, fixture.context)
                .size(),
            32u);
}

TEST_F(AppDataInventoryTests, ModelFilesBelowTheirMinimumSizeAreNotOffered) {
  const std::string models = "Library/Application Support/Talvoro/ManagedModels";
  // The two files lie on either side of the model file minimum, at 201 and 199 MiB. Their folder
  // holds both, about 400 MiB, and is offered as a child in its own right.
  const std::uint64_t large = file(models + "/whisper/ggml-base.bin", 201 * mebibyte);
  file(models + "/whisper/small.gguf", 199 * mebibyte);
  const std::vector<CleanableItem> items =
      AppDataInventory::scan(condition("talvoro"), fixture.context);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].path, fixture.homePath(models + "/whisper"));
  EXPECT_EQ(items[1].path, fixture.homePath(models + "/whisper/ggml-base.bin"));
  EXPECT_EQ(items[1].bytes, large);
  EXPECT_EQ(items[1].displayTitle, "Talvoro · ggml-base.bin");
  // The parent is the scanned root, not the "whisper" folder that directly holds the file.
  EXPECT_EQ(items[1].parentPath, fixture.homePath(models));
  EXPECT_FALSE(items[1].isDirectory);
}

TEST_F(AppDataInventoryTests, InventoryScansEveryConditionLargestFirst) {
  file(".colima/default/disk", 21 * mebibyte);
  file(".ollama/models/blobs/sha256-1", 51 * mebibyte);
  // A 4096-byte manifest is far below the threshold, so its folder does not join the list. The
  // larger "blobs" folder then comes before the other condition's item, 51 MiB against 21 MiB.
  file(".ollama/models/manifests/m", 4096);
  const std::vector<CleanableItem> items = AppDataInventory::scan(fixture.context);
  EXPECT_EQ(pathsOf(items), (std::vector<std::string>{fixture.homePath(".ollama/models/blobs"),
                                                      fixture.homePath(".colima/default")}));
}

}  // namespace
}  // namespace corvane
