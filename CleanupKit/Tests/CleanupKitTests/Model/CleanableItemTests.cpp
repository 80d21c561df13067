/*
 * Checks how a cleanable item presents itself and how make builds one from partial input. Items
 * set up by hand cover the path and size texts, the list of distinct paths, equality and hashing.
 * Items from make cover the texts filled in when absent, the refined risk with its bulk flag, and
 * the folder flag. The home folder comes in through a PlatformContext, so the results do not
 * depend on the user who runs the tests.
 */
#include <unordered_set>

#include <gtest/gtest.h>

#include <CleanupKit/Model/CleanableItem.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/UUID.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane {
namespace {

// The id is fixed, so copies and items built alike stay equal until a test changes a field.
CleanableItem itemAt(std::string path, std::string name = "SomeApp") {
  CleanableItem item;
  item.id = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";
  item.name = std::move(name);
  item.path = std::move(path);
  return item;
}

TEST(CleanableItemTests, HomeRelativePathAndIdentityTitleUseTheInjectedHome) {
  const PlatformContext context = PlatformContext::forHome("/Users/me");
  struct Case {
    std::string path;
    std::string relative;
    // The title is made of the last two components below the home folder, or below the root for
    // paths outside it: "~/Library/Caches/SomeApp" gives "Caches/SomeApp". With one component left
    // it is that one, as for "Notes", and with none the item's name takes its place.
    std::string title;
  };
  for (const auto& [path, relative, title] : std::vector<Case>{
           {"/Users/me", "~", "SomeApp"},
           {"/Users/me/", "~", "SomeApp"},
           {"/Users/me/Library/Caches/SomeApp", "~/Library/Caches/SomeApp", "Caches/SomeApp"},
           {"/Users/me/./Library/../Notes", "~/Notes", "Notes"},
           {"~/Library/Logs/x", "~/Library/Logs/x", "Logs/x"},
           {"/Users/me2/x", "/Users/me2/x", "me2/x"},
           {"/private/var/folders/ab/T/x", "/private/var/folders/ab/T/x", "T/x"},
           {"/", "/", "SomeApp"},
       }) {
    const CleanableItem item = itemAt(path);
    // "/Users/me2/x" begins with the same characters as the home folder but lies outside it, so
    // the comparison must stop at whole components.
    EXPECT_EQ(item.homeRelativePath(context), relative) << path;
    EXPECT_EQ(item.pathIdentityTitle(context), title) << path;
  }
}

TEST(CleanableItemTests, AllPathsKeepsTheFirstWrittenFormOfEachLocation) {
  const testing::TemporaryDirectory root;
  const std::string folder = root.makeFolder("a/b");
  const std::string link = root.makeLink("link", folder);
  CleanableItem item = itemAt(folder + "/");
  // The link and "a/./b" both lead to the folder that is already the main path, and the last entry
  // repeats the thumbnail with a slash. The main path comes first and so keeps its trailing slash.
  // The thumbnail is not created here, so duplicates are recognised for missing files too.
  item.extraPaths = {link, root / "a/./b", root / "a/thumb.png", root / "a/thumb.png/"};
  EXPECT_EQ(item.allPaths(), (std::vector<std::string>{folder + "/", root / "a/thumb.png"}));
}

TEST(CleanableItemTests, FormattedSizeMarksALowerBoundAndClampsHugeCounts) {
  CleanableItem item = itemAt("/x");
  // Units are decimal: 1,500,000 bytes divided by 1,000,000 gives 1.5 MB.
  item.bytes = 1'500'000;
  EXPECT_EQ(item.formattedSize(), "1.5 MB");
  item.sizeIsLowerBound = true;
  EXPECT_EQ(item.formattedSize(), "≥ 1.5 MB");
  item.sizeIsLowerBound = false;
  // The largest unsigned 64-bit count is about 18.4 EB. It is clamped to the largest signed value,
  // 2^63 - 1, which is about 9.22 EB.
  item.bytes = std::numeric_limits<std::uint64_t>::max();
  EXPECT_EQ(item.formattedSize(), "9.22 EB");
}

TEST(CleanableItemTests, EqualItemsHashEquallyAndEveryFieldCounts) {
  const CleanableItem base = itemAt("/x");
  CleanableItem same = base;
  EXPECT_EQ(base, same);
  EXPECT_EQ(std::hash<CleanableItem>{}(base), std::hash<CleanableItem>{}(same));

  // From here on this item differs from base, despite its name.
  same.browserProfile = "Default";
  EXPECT_NE(base, same);
  CleanableItem selected = base;
  selected.isSelected = true;
  EXPECT_NE(base, selected);
  // Four items go in but base occurs twice, so three remain. This needs the hash and the equality
  // to agree.
  const std::unordered_set<CleanableItem> set = {base, same, selected, base};
  EXPECT_EQ(set.size(), 3u);
}

TEST(CleanableItemTests, MakeFillsOnlyAbsentTextsFromTheExplainer) {
  const PlatformContext context = PlatformContext::forHome("/home/u");
  // No title, explanation or risk is given, so all of them must come from the explainer.
  const CleanableItem explained =
      CleanableItem::make({.id = UUID().uuidString(),
                           .name = "com.example.reader",
                           .path = "/home/u/Library/Caches/com.example.reader",
                           .bytes = 4096,
                           .category = CleanupCategory::userCache,
                           .appName = "Reader"},
                          context);
  EXPECT_EQ(explained.displayTitle, "缓存 · Reader");
  EXPECT_EQ(explained.whatIsIt, "「Reader」应用的缓存文件夹（加速用）");
  EXPECT_EQ(explained.ifCleaned, "App 会自己再生成；仍在用的工具请勿当低风险一键勾");
  EXPECT_EQ(explained.risk, CleanupRisk::rebuild);
  EXPECT_TRUE(explained.isLowRiskBulkEligible);
  EXPECT_EQ(explained.appName, "Reader");

  // The title and the text on what cleaning does are given and must survive, while the missing
  // text on what the item is gets filled in beside them.
  const CleanableItem given =
      CleanableItem::make({.id = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F",
                           .name = "Default",
                           .path = "/home/u/.cache/google-chrome/Default/Cache",
                           .bytes = 7,
                           .category = CleanupCategory::browsers,
                           .displayTitle = "Chrome 缓存",
                           .ifCleaned = "网页首次打开变慢",
                           .parentPath = "/home/u/.cache/google-chrome",
                           .extraPaths = {"/home/u/.cache/google-chrome/Default/Code Cache"},
                           .sizeIsLowerBound = true,
                           .browserKind = BrowserDataKind::cache,
                           .browserDetail = "detail",
                           .browserProfile = "Default",
                           .isDirectory = true},
                          context);
  EXPECT_EQ(given.displayTitle, "Chrome 缓存");
  EXPECT_EQ(given.whatIsIt, "浏览器缓存（网页图片/脚本等）");
  EXPECT_EQ(given.ifCleaned, "网页首次打开变慢");
  EXPECT_EQ(given.id, "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  EXPECT_EQ(given.bytes, 7u);
  EXPECT_TRUE(given.sizeIsLowerBound);
  EXPECT_EQ(given.parentPath, "/home/u/.cache/google-chrome");
  EXPECT_EQ(given.extraPaths.size(), 1u);
  EXPECT_EQ(given.browserKind, BrowserDataKind::cache);
  EXPECT_EQ(given.browserDetail, "detail");
  EXPECT_EQ(given.browserProfile, "Default");
  EXPECT_TRUE(given.isDirectory);
  // Unlike the texts, a missing app name is not made up but stays absent.
  EXPECT_FALSE(given.appName.has_value());
}

TEST(CleanableItemTests, MakeAlwaysRefinesTheRiskAndNeverSelects) {
  const PlatformContext context = PlatformContext::forHome("/home/u");
  struct Case {
    std::string name;
    CleanupCategory category;
    // A given risk is only the starting point: docker-desktop goes from safe up to caution, and
    // the temporary CoreSimulator item goes from caution down to rebuild. When it is absent, the
    // explainer supplies the start.
    std::optional<CleanupRisk> given;
    CleanupRisk expected;
    // The expected flag follows the refined risk and not the given one: in these rows safe and
    // rebuild allow bulk selection, while caution and skip do not.
    bool bulk;
  };
  for (const auto& [name, category, given, expected, bulk] : std::vector<Case>{
           // A creator's safe still meets the active tokens.
           {"docker-desktop", CleanupCategory::userCache, CleanupRisk::safe, CleanupRisk::caution,
            false},
           {"com.example.reader", CleanupCategory::userCache, CleanupRisk::skip, CleanupRisk::skip,
            false},
           {"com.example.reader", CleanupCategory::userCache, CleanupRisk::safe, CleanupRisk::safe,
            true},
           // No risk given: the explainer's secrets base survives refinement.
           {"Keychains", CleanupCategory::userCache, std::nullopt, CleanupRisk::skip, false},
           // Refinement may lower a risk: a temporary CoreSimulator item.
           {"CoreSimulator", CleanupCategory::temp, CleanupRisk::caution, CleanupRisk::rebuild,
            true},
           {"Setup.dmg", CleanupCategory::installerPackages, CleanupRisk::safe,
            CleanupRisk::caution, false},
       }) {
    // The folder flag is given, so these invented paths need no look at the disk.
    const CleanableItem item = CleanableItem::make({.id = UUID().uuidString(),
                                                    .name = name,
                                                    .path = "/home/u/x/" + name,
                                                    .category = category,
                                                    .risk = given,
                                                    .isDirectory = false},
                                                   context);
    EXPECT_EQ(item.risk, expected) << name;
    EXPECT_EQ(item.isLowRiskBulkEligible, bulk) << name;
    EXPECT_FALSE(item.isSelected) << name;
  }
}

TEST(CleanableItemTests, MakeAsksTheFileSystemOnlyWhenTheFolderFlagIsAbsent) {
  const testing::TemporaryDirectory root;
  const std::string folder = root.makeFolder("folder");
  const std::string file = root.writeFile("file", "x");
  const std::string linkToFolder = root.makeLink("link", folder);
  const PlatformContext context = PlatformContext::forHome(root.path());
  auto made = [&](const std::string& path, std::optional<bool> isDirectory) {
    return CleanableItem::make({.id = UUID().uuidString(),
                                .name = Path::lastComponent(path),
                                .path = path,
                                .category = CleanupCategory::largeAppData,
                                .isDirectory = isDirectory},
                               context)
        .isDirectory;
  };
  EXPECT_TRUE(made(folder, std::nullopt));
  // The lookup follows links, so a link to a folder counts as a folder.
  EXPECT_TRUE(made(linkToFolder, std::nullopt));
  EXPECT_FALSE(made(file, std::nullopt));
  EXPECT_FALSE(made(root / "missing", std::nullopt));
  // The given flag contradicts the disk in this check and the next: a real folder is declared a
  // file, and a missing path a folder. Both values must come back unchanged.
  EXPECT_FALSE(made(folder, false));
  EXPECT_TRUE(made(root / "missing", true));
}

}  // namespace
}  // namespace corvane
