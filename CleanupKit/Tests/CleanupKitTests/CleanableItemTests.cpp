/*
 * Checks how a cleanable item presents its path and size, folds its list of paths and compares
 * with other items. The tests build their items through one helper and then set just the fields
 * they are about. Path display is tested on plain text, while the folding of paths uses a real
 * temporary folder, because a link can be matched to its target only on disk.
 */
#include <unordered_set>

#include <gtest/gtest.h>

#include <CleanupKit/CleanableItem.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane {
namespace {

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
    std::string title;
  };
  // The home must end at a folder boundary, so /Users/me2/x stays absolute. A title keeps the last
  // two components below the home, and the home itself and / fall back to the item's name.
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
    EXPECT_EQ(item.homeRelativePath(context), relative) << path;
    EXPECT_EQ(item.pathIdentityTitle(context), title) << path;
  }
}

TEST(CleanableItemTests, AllPathsKeepsTheFirstWrittenFormOfEachLocation) {
  const testing::TemporaryDirectory root;
  const std::string folder = root.makeFolder("a/b");
  const std::string link = root.makeLink("link", folder);
  CleanableItem item = itemAt(folder + "/");
  // The link and a/./b lead to the folder already listed, so four extras add one path.
  item.extraPaths = {link, root / "a/./b", root / "a/thumb.png", root / "a/thumb.png/"};
  EXPECT_EQ(item.allPaths(), (std::vector<std::string>{folder + "/", root / "a/thumb.png"}));
}

TEST(CleanableItemTests, FormattedSizeMarksALowerBoundAndClampsHugeCounts) {
  CleanableItem item = itemAt("/x");
  item.bytes = 1'500'000;
  EXPECT_EQ(item.formattedSize(), "1.5 MB");
  item.sizeIsLowerBound = true;
  EXPECT_EQ(item.formattedSize(), "≥ 1.5 MB");
  item.sizeIsLowerBound = false;
  // The maximum is about 18.4 EB, but the result stops at the largest signed 64-bit value, 9.22
  // EB.
  item.bytes = std::numeric_limits<std::uint64_t>::max();
  EXPECT_EQ(item.formattedSize(), "9.22 EB");
}

TEST(CleanableItemTests, EqualItemsHashEquallyAndEveryFieldCounts) {
  const CleanableItem base = itemAt("/x");
  CleanableItem same = base;
  EXPECT_EQ(base, same);
  EXPECT_EQ(std::hash<CleanableItem>{}(base), std::hash<CleanableItem>{}(same));

  same.browserProfile = "Default";
  EXPECT_NE(base, same);
  CleanableItem selected = base;
  selected.isSelected = true;
  EXPECT_NE(base, selected);
  const std::unordered_set<CleanableItem> set = {base, same, selected, base};
  EXPECT_EQ(set.size(), 3u);
}

}  // namespace
}  // namespace corvane
