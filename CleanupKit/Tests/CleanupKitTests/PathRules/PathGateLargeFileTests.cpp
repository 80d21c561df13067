/*
 * Checks the two rules that let the Trash gate accept things outside the usual junk places: large
 * files and folders, and installer packages. The tests create real files below a temporary home,
 * ask a rule directly, and in places ask the whole Trash gate as well, which can accept a path
 * that the single rule refuses. The two rules treat links differently: the large-file rule follows
 * them to their target, while the package rule refuses a path that passes through one.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <CleanupKit/PathRules/PathGate.hpp>

#include "PathGateFixture.hpp"

namespace corvane {
namespace {

using testing::PathGateFixture;
using testing::TemporaryDirectory;

constexpr std::uint64_t threshold = PathGate::largeFileThresholdBytes;

class PathGateLargeFileTests : public ::testing::Test {
 protected:
  // Has to be declared before the fixture, which is constructed from it.
  TemporaryDirectory root;
  PathGateFixture fixture{root};

  // Sizes are logical, so sparse files serve and the disk stays empty.
  std::string large(std::string_view relative, std::uint64_t bytes = threshold) const {
    // Returns the path of the file it has just made, so a table row can create its file and name
    // it in one expression.
    return PathGateFixture::sparseFile(fixture.homePath(relative), bytes);
  }
  [[nodiscard]] bool largeFileRule(const std::string& path) const {
    return PathGate::isAllowedLargeFileTrashPath(path, std::nullopt, fixture.context);
  }
  // The shared root is optional because the rule accepts packages there only when the caller names
  // that folder; the home falls back to the one in the context.
  [[nodiscard]] bool packageRule(const std::string& path,
                                 const std::optional<std::string>& shared = std::nullopt) const {
    return PathGate::isSafeInstallerPackageTrashPath(path, std::nullopt, shared, fixture.context);
  }
  [[nodiscard]] bool trashGate(const std::string& path) const {
    return PathGate::isSafeToTrash(path, std::nullopt, fixture.context);
  }
};

TEST_F(PathGateLargeFileTests, FilesOfAtLeastOneHundredMebibytesInContentFoldersQualify) {
  struct Case {
    std::string path;
    bool expected;
  };
  // The whole table is built before the first check, so the files of all rows are already on disk.
  // The limit is inclusive: exact.iso has exactly the threshold and passes, short.iso is one byte
  // below and fails. Exclusions win over the folder around them, as .cache/huge.bin passes but
  // .cache/whisper/model.bin does not. Downloads itself fails although it holds more than enough
  // by now.
  for (const auto& [path, expected] : std::vector<Case>{
           {large("Downloads/exact.iso"), true},
           {large("Downloads/short.iso", threshold - 1), false},
           {large("Downloads/deep/inside/disk.img"), true},
           {large("Movies/film.mkv", threshold + 1), true},
           {large(".cache/huge.bin"), true},
           {large(".local/share/game/assets.pak"), true},
           {large("Projects/outside.bin"), false},
           // Other applications' data, media libraries and secrets, whatever the size.
           {large("Library/Containers/com.example.app/Data/big.bin"), false},
           {large("Library/Group Containers/group.example/big.bin"), false},
           {large(".ollama/models/blob"), false},
           {large(".cache/whisper/model.bin"), false},
           {large("Music/Music/Media/album.flac"), false},
           {large(".ssh/huge"), false},
           {fixture.homePath("Downloads/missing.iso"), false},
           {fixture.homePath("Downloads"), false},
       }) {
    EXPECT_EQ(largeFileRule(path), expected) << path;
  }
  // The rule is part of the Trash gate: a big download may go, a small one may not.
  EXPECT_TRUE(trashGate(fixture.homePath("Downloads/exact.iso")));
  // Both downloads are still on disk from the table above, and they differ by a single byte.
  EXPECT_FALSE(trashGate(fixture.homePath("Downloads/short.iso")));
  EXPECT_FALSE(trashGate(fixture.homePath("Music/Music/Media/album.flac")));
}

TEST_F(PathGateLargeFileTests, FoldersAreMeasuredByTheirVisibleFilesDirectlyInApplicationSupport) {
  // Neither half would qualify alone; together they reach the threshold exactly, so the folder's
  // sizes have to be summed.
  large("Library/Application Support/BigApp/a.bin", threshold / 2);
  large("Library/Application Support/BigApp/b.bin", threshold / 2);
  // The bytes lie one level deeper, so Vendor qualifies only if the walk descends. Nested holds
  // the same bytes but is refused, because it is not a direct child of Application Support.
  large("Library/Application Support/Vendor/Nested/data.bin");
  large("Library/Application Support/Hidden/.cache.bin");
  // The file's own name is visible but its parent is hidden, so nothing below a hidden folder may
  // be counted either.
  large("Downloads/Album/.hidden/track.bin");
  large("Downloads/Split/one.bin", threshold / 2);
  // One byte less than the other half, which leaves the folder's sum just under the threshold.
  large("Downloads/Split/two.bin", threshold / 2 - 1);
  struct Case {
    std::string path;
    bool expected;
  };
  for (const auto& [path, expected] : std::vector<Case>{
           {fixture.homePath("Library/Application Support/BigApp"), true},
           {fixture.homePath("Library/Application Support/Vendor"), true},
           {fixture.homePath("Library/Application Support/Vendor/Nested"), false},
           {fixture.homePath("Library/Application Support/Hidden"), false},
           {fixture.homePath("Library/Application Support"), false},
           {fixture.homePath("Downloads/Album"), false},
           {fixture.homePath("Downloads/Split"), false},
       }) {
    EXPECT_EQ(largeFileRule(path), expected) << path;
  }
}

TEST_F(PathGateLargeFileTests, TheWalkStopsAfterFiftyThousandEntries) {
  // 50,100 files of 2,097 bytes: the first 50,000 hold less than 100 MiB, all of them more.
  constexpr int files = 50'100;
  // With equal sizes the order in which the directory lists its entries cannot matter: any 50,000
  // of them come to 104,850,000 bytes, 7,600 short of 100 MiB, and all 50,100 come to 105,059,700.
  constexpr std::uint64_t each = 2'097;
  // Fails the build if a changed threshold would leave the file count and size no longer
  // straddling it, in which case the test would prove nothing.
  static_assert(50'000 * each < threshold && files * each >= threshold);
  const std::string folder = root.makeFolder("home/Downloads/Many");
  for (int index = 0; index < files; ++index) {
    PathGateFixture::sparseFile(folder + "/f" + std::to_string(index), each);
  }
  // The entries beyond the limit are not added, so the folder counts as too small and is refused.
  EXPECT_FALSE(largeFileRule(folder));
  // Fewer entries of the same total are counted to the end.
  large("Downloads/Few/part1", threshold / 2);
  // Subtracting the first half, rather than halving again, makes the parts add up to the threshold
  // even if it were odd.
  large("Downloads/Few/part2", threshold - threshold / 2);
  EXPECT_TRUE(largeFileRule(fixture.homePath("Downloads/Few")));
}

TEST_F(PathGateLargeFileTests, LinksInTheWayAreJudgedByWhereTheyLead) {
  const std::string target = large("Downloads/real.iso");
  root.makeLink("home/Documents/shortcut.iso", target);
  // The link's own place would qualify, but the file it leads to belongs to another application's
  // container.
  root.makeLink("home/Downloads/to-container",
                large("Library/Containers/com.example.app/Data/big.bin"));
  // The target is never created, so there is nothing to measure and the rule has to refuse.
  root.makeLink("home/Downloads/dangling.iso", fixture.homePath("nowhere.iso"));
  EXPECT_TRUE(largeFileRule(fixture.homePath("Documents/shortcut.iso")));
  EXPECT_FALSE(largeFileRule(fixture.homePath("Downloads/to-container")));
  EXPECT_FALSE(largeFileRule(fixture.homePath("Downloads/dangling.iso")));
}

TEST_F(PathGateLargeFileTests, InstallerPackagesPassStrictlyInsideTheirFoldersWithoutLinks) {
  const std::string shared = root.makeFolder("system/Users/Shared");
  root.writeFile("home/Downloads/App.dmg");
  root.writeFile("home/Downloads/nested/Setup.PKG");
  root.writeFile("home/Desktop/Suite.mpkg");
  root.writeFile("home/Documents/Installers/Tool.pkg");
  root.writeFile("home/Loose.dmg");
  root.writeFile("home/Library/Caches/Cached.dmg");
  root.writeFile("home/Downloads/readme.txt");
  // The leading dot makes this a hidden file named .dmg with no extension, so it is not a package.
  root.writeFile("home/Downloads/.dmg");
  root.writeFile("system/Users/Shared/Common.dmg");
  // A package may also be a folder: Bundle.pkg is accepted, whereas the Linux tests refuse a
  // folder named folder.deb.
  root.makeFolder("home/Downloads/Bundle.pkg/Contents");
  root.makeLink("home/Downloads/link.dmg", fixture.homePath("Downloads/App.dmg"));
  // Here the link is a parent folder and App.dmg itself is a regular file that passes under its
  // direct path.
  root.makeLink("home/Documents/downloads-link", fixture.homePath("Downloads"));
  struct Case {
    std::string path;
    bool expected;
  };
  for (const auto& [path, expected] : std::vector<Case>{
           {fixture.homePath("Downloads/App.dmg"), true},
           {fixture.homePath("Downloads/nested/Setup.PKG"), true},
           {fixture.homePath("Desktop/Suite.mpkg"), true},
           {fixture.homePath("Documents/Installers/Tool.pkg"), true},
           {fixture.homePath("Downloads/Bundle.pkg"), true},
           {fixture.homePath("Loose.dmg"), false},
           {fixture.homePath("Library/Caches/Cached.dmg"), true},
           {fixture.homePath("Downloads/readme.txt"), false},
           {fixture.homePath("Downloads/.dmg"), false},
           {fixture.homePath("Downloads/missing.dmg"), false},
           {fixture.homePath("Downloads/link.dmg"), false},
           {fixture.homePath("Documents/downloads-link/App.dmg"), false},
           {shared + "/Common.dmg", true},
       }) {
    // The Trash gate offers the shared folder; the rule itself only with a shared root.
    EXPECT_EQ(trashGate(path), expected) << path;
  }
  // The Trash gate accepted this file in the table above, so that approval came from its place in
  // the caches and not from the package rule.
  EXPECT_FALSE(packageRule(fixture.homePath("Library/Caches/Cached.dmg")));
  EXPECT_FALSE(packageRule(shared + "/Common.dmg"));
  EXPECT_TRUE(packageRule(shared + "/Common.dmg", shared));
  // Strictly inside means that the shared folder itself does not pass, even when it is named as
  // the root.
  EXPECT_FALSE(packageRule(shared, shared));
  // An empty shared root names no folder at all.
  EXPECT_FALSE(packageRule(root.writeFile("elsewhere/App.dmg"), std::string()));
}

}  // namespace
}  // namespace corvane
