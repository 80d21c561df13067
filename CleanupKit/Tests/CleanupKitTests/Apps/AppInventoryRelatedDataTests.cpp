/*
 * Checks how the folders belonging to an installed application are found outside its bundle, and
 * how failures in that search show in its size. Names and the bundle identifier are turned into
 * tokens, the tokens are matched against folder names, and the matches join exact Library
 * candidates and siblings of the bundle. Nested paths are then dropped so that no data is measured
 * twice. A size budget travels through every step and records whether anything was cut short,
 * which is why some tests inspect the budget and not the paths.
 */
#include <algorithm>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <CleanupKit/Apps/AppInventory.hpp>
#include <CleanupKit/Apps/AppInventoryRelatedData.hpp>
#include <CleanupTestSupport/AppFixture.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>
#include <TestSupport/UnprivilegedChild.hpp>

namespace corvane {
namespace {

using testing::AppFixture;
using testing::TemporaryDirectory;
using testing::UnprivilegedChild;

class AppInventoryRelatedDataTests : public ::testing::Test {
 protected:
  TemporaryDirectory root;
  AppFixture fixture{root};

  [[nodiscard]] SizeEnvironment environment() const {
    return SizeEnvironment::forContext(fixture.context);
  }

  // Takes the caller's budget, so a test can ask afterwards whether the search was complete.
  std::vector<std::string> related(std::string_view name, std::string_view bundleID,
                                   std::string_view appPath, SizeBudget& budget) const {
    return AppInventory::relatedDataPaths(name, bundleID, appPath, environment(), budget, {});
  }

  std::vector<std::string> related(std::string_view name, std::string_view bundleID,
                                   std::string_view appPath) const {
    // A fresh budget for each call keeps one search from using up the allowance of the next or
    // marking it incomplete.
    SizeBudget budget(8, environment());
    return related(name, bundleID, appPath, budget);
  }

  std::string folder(std::string_view relative) const {
    const std::string path = fixture.homePath(relative);
    // Creates missing parents too, so a test can name a deep folder in one call.
    EXPECT_TRUE(FileSystem::createDirectories(path).hasValue());
    return path;
  }
};

TEST_F(AppInventoryRelatedDataTests, TokensAreDistinctLongEnoughAndNotGeneric) {
  struct Case {
    std::string name;
    std::string baseName;
    std::string bundleID;
    std::vector<std::string> tokens;
  };
  // Tokens are trimmed and lower-cased, and a word found twice is kept once. The order is the
  // display name, its words, the bundle's base name, then parts of the identifier. Short words
  // such as "acme" and generic ones such as "studio" give no token, since they would match folders
  // of unrelated applications.
  for (const Case& check : std::vector<Case>{
           {"Acme Photo Editor",
            "Acme Photo Editor",
            "com.acme.PhotoEditor",
            {"acme photo editor", "photo", "editor", "photoeditor"}},
           // A CJK name needs two characters; "xin" is too short, the vendor part is not.
           {"微信读", "WeRead", "com.tencent.xin", {"微信读", "weread", "tencent"}},
           {"字", "Zi", "com.example.zi", {"example"}},
           {"Studio", "Studio", "com.example.app", {"example"}},
           {"  Spaced Name\n", "Spaced", "", {"spaced name", "spaced"}},
           {"Net-Tool", "Net-Tool", "org.nettool", {"net-tool", "nettool"}},
       }) {
    EXPECT_EQ(AppInventory::matchTokens(check.name, check.baseName, check.bundleID), check.tokens)
        << check.name;
  }
}

TEST_F(AppInventoryRelatedDataTests, FolderNamesMatchByNameOrTokenFollowedByASeparator) {
  const std::vector<std::string> tokens =
      AppInventory::matchTokens("Acme Photo Editor", "Acme Photo Editor", "com.acme.PhotoEditor");
  struct Case {
    std::string entry;
    bool allowed;
  };
  // A token must fill the whole entry or be followed by a space, hyphen or underscore. "Photo
  // Tools" therefore matches "photo", but "Photography" goes on with a letter and "Photo.Tools"
  // with a dot, which is not a separator. "Acme" fails because it is no token.
  for (const auto& [entry, allowed] : std::vector<Case>{
           {"ACME PHOTO EDITOR", true},
           {"Photo Tools", true},
           {"photo", true},
           {"Editor-Cache", true},
           {"photoeditor_2", true},
           {"Photography", false},
           {"Acme", false},
           {"Photo.Tools", false},
       }) {
    EXPECT_EQ(
        AppInventory::fuzzyFolderAllowed(entry, tokens, "Acme Photo Editor", "Acme Photo Editor"),
        allowed)
        << entry;
  }
  // A vendor's shared folder is never the application's, even when named exactly like it.
  EXPECT_FALSE(AppInventory::fuzzyFolderAllowed("Steam", {"steam"}, "Steam", "Steam"));
}

TEST_F(AppInventoryRelatedDataTests, FindsLibraryFoldersSiblingsAndMatchedFoldersWithoutNesting) {
  const std::string bundle =
      fixture.makeApp(fixture.applications(), "Acme/Acme Photo Editor.app", "com.acme.PhotoEditor");
  const std::string support = folder("Library/Application Support/com.acme.PhotoEditor");
  const std::string cache = fixture.homePath("Library/Caches/Acme Photo Editor");
  root.writeFile("home/Library/Caches/Acme Photo Editor", "a file counts too");
  const std::string matched = folder("Library/Application Support/Photo Tools");
  // Begins with the token "photo" but runs on in letters, so it must stay out of the result.
  folder("Library/Application Support/Photography");
  const std::string game = folder("Games/photo-game");
  folder("Games/Steam");
  const std::string sibling = fixture.applications() + "/Acme/Acme Photo Editor Data";
  ASSERT_TRUE(FileSystem::createDirectories(sibling).hasValue());
  // Matches only the display name "Fancy", so it is absent from the first search and present in
  // the second.
  const std::string named = fixture.applications() + "/Acme/Fancy Game";
  ASSERT_TRUE(FileSystem::createDirectories(named).hasValue());
  // A link named like the identifier is no data of the application.
  root.makeLink("home/Library/Caches/com.acme.PhotoEditor", root / "elsewhere");
  // Extends the identifier by another part. It belongs to a different identifier and is not taken
  // as this application's container.
  folder("Library/Containers/com.acme.PhotoEditor.Helper");

  // The paths under the home come shortest first, with 16, 32, 39 and 48 characters below it. In
  // that order an outer folder is seen before anything nested in it.
  EXPECT_EQ(related("Acme Photo Editor", "com.acme.PhotoEditor", bundle),
            (std::vector<std::string>{game, cache, matched, sibling, support}));
  // Another display name gives its own siblings and tokens; the Caches candidate follows it.
  EXPECT_EQ(related("Fancy", "com.acme.PhotoEditor", bundle),
            (std::vector<std::string>{named, sibling, support}));

  // A browser's application shims own no data at all.
  EXPECT_TRUE(
      related("Fancy", "com.acme.PhotoEditor", root / "Chrome Apps/Acme Photo Editor.app").empty());
  // The path is the ordinary one here, so the identifier's prefix alone has to rule the
  // application out. The check before it does the reverse, with an ordinary identifier and a
  // telling folder.
  EXPECT_TRUE(related("Fancy", "com.google.Chrome.app.abcdef", bundle).empty());
}

TEST_F(AppInventoryRelatedDataTests, FoldersHoldingTheBundleOrInsideAKeptPathAreLeftOut) {
  // The shared folder's "Foo" matches by name but holds the bundle.
  const std::string bundle = fixture.makeApp(fixture.shared(), "Foobar/Foobar.app", "org.x.Foobar");
  EXPECT_TRUE(related("Foobar", "org.x.Foobar", bundle).empty());

  // A matched folder inside a kept one is measured with it.
  const std::string outer = folder("Library/Application Support/Foobar");
  folder("Library/Application Support/Foobar/Foobar Cache");
  SizeEnvironment nested = environment();
  // Pointing the shared root at the kept folder makes the search list its contents, so "Foobar
  // Cache" becomes a candidate of its own. Only the nesting rule can then remove it.
  nested.sharedRoot = outer;
  SizeBudget budget(8, nested);
  EXPECT_EQ(AppInventory::relatedDataPaths("Foobar", "org.x.Foobar", bundle, nested, budget, {}),
            std::vector<std::string>{outer});
}

TEST_F(AppInventoryRelatedDataTests, HostileIdentifiersAndNamesNeverNameALibraryFolderOrLeaveIt) {
  // These targets really exist, so a value that slipped through would find something and show up
  // in the result.
  folder("Library/Caches/Real");
  folder("Library/Application Support/Real");
  folder("Library/Containers/Real");
  folder("Documents");
  const std::string bundle = fixture.makeApp(fixture.applications(), "Plain.app", "com.x.Plain");
  // Each value is tried as the name, as the identifier and as both, because the two take different
  // ways into a path. The last one has an explicit length of 10 so that the zero byte and the text
  // after it survive in the string.
  for (const std::string& hostile : {
           std::string(),
           std::string("."),
           std::string(".."),
           std::string("../.."),
           std::string("../../Documents"),
           std::string("Real/.."),
           std::string("/"),
           std::string("Real/Sub"),
           std::string("Real\0Other", 10),
       }) {
    for (const std::vector<std::string>& paths :
         {related(hostile, "com.x.Plain", bundle), related("Plain", hostile, bundle),
          related(hostile, hostile, bundle)}) {
      for (const std::string& path : paths) {
        // The parent must lie strictly below Library. "Library/Caches/Real" passes, while
        // "Library/Caches" fails because its parent is Library itself, and removing that would hit
        // every application.
        EXPECT_TRUE(
            Path::isStrictlyUnder(Path::deletingLastComponent(path), fixture.homePath("Library")) ||
            Path::isStrictlyUnder(path, fixture.applications()))
            << "\"" << hostile << "\" gave " << path;
        EXPECT_NE(path, fixture.homePath("Documents"));
      }
    }
  }

  // Loaded from a bundle, such values add nothing to the data size.
  AppFixture::allocatedFile(fixture.homePath("Library/Caches/Real/blob"), 100'000);
  AppFixture::allocatedFile(fixture.homePath("Documents/blob"), 100'000);
  for (const PropertyValue::Dictionary& info : {
           PropertyValue::Dictionary{{"CFBundleIdentifier", ".."}, {"CFBundleName", ""}},
           PropertyValue::Dictionary{{"CFBundleIdentifier", "../../Documents"},
                                     {"CFBundleDisplayName", "../../Documents"}},
           PropertyValue::Dictionary{{"CFBundleIdentifier", ""}, {"CFBundleName", "/"}},
       }) {
    const std::string hostileBundle = fixture.makeBundle(root / "Hostile", "Evil.app", info);
    const std::optional<InstalledApp> app =
        AppInventory::loadApp(hostileBundle, true, 8, {}, fixture.context);
    ASSERT_TRUE(app.has_value());
    EXPECT_EQ(app->relatedBytes, 0u) << app->bundleIdentifier;
    // A refused name is not a failed reading, so the size still counts as fully measured.
    EXPECT_EQ(app->sizeState, AppSizeState::measured);
  }
}

TEST_F(AppInventoryRelatedDataTests, EntryLimitsLeaveTheSearchIncomplete) {
  const std::string support = folder("Library/Application Support");
  // Exactly 800 entries are still searched in full; the one added later tips the search into being
  // incomplete.
  for (int index = 0; index < 800; ++index) {
    ASSERT_EQ(::mkdir((support + "/entry" + std::to_string(index)).c_str(), 0755), 0);
  }
  const std::string bundle = fixture.makeApp(fixture.applications(), "Plain.app", "com.x.Plain");
  SizeBudget full(8, environment());
  static_cast<void>(related("Plain", "com.x.Plain", bundle, full));
  EXPECT_FALSE(full.incomplete());

  ASSERT_EQ(::mkdir((support + "/one-more").c_str(), 0755), 0);
  SizeBudget over(8, environment());
  static_cast<void>(related("Plain", "com.x.Plain", bundle, over));
  EXPECT_TRUE(over.incomplete());
  // Reaching an entry limit marks the result as incomplete but leaves the budget running, so later
  // folders can still be measured.
  EXPECT_FALSE(over.stopped());

  // Both listings share this budget. A limit equal to the 801 entries present leaves it complete,
  // and only the second call, cut at 10, changes it, so the order of the checks matters.
  SizeBudget listing(8, environment());
  EXPECT_EQ(AppInventory::directoryNames(support, 801, listing, {}).size(), 801u);
  EXPECT_FALSE(listing.incomplete());
  EXPECT_EQ(AppInventory::directoryNames(support, 10, listing, {}).size(), 10u);
  EXPECT_TRUE(listing.incomplete());

  // Missing folders, files and links in place of folders are simply not there.
  root.makeLink("home/linked", support);
  root.writeFile("home/file");
  SizeBudget quiet(8, environment());
  for (const std::string& path :
       {fixture.homePath("missing"), fixture.homePath("linked"), fixture.homePath("file")}) {
    EXPECT_TRUE(AppInventory::directoryNames(path, 10, quiet, {}).empty()) << path;
  }
  EXPECT_FALSE(quiet.incomplete());
}

TEST(AppInventoryRelatedDataPermissionTests, AnUnreadableContainerMakesTheSizePartial) {
  // Changing the owner of files needs root, so the test is skipped for an ordinary user.
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root to hand the fixture to another user";
  }
  const TemporaryDirectory root = TemporaryDirectory::forUnprivilegedUser();
  const AppFixture fixture(root);
  const std::string bundle = fixture.makeApp(fixture.applications(), "Locked.app", "com.x.Locked");
  root.makeFolder("home/Library/Containers/com.x.Locked", 0755);
  // With Containers owned by root and closed to others, the child cannot even look up the
  // application's container. That is a refusal, not proof that nothing is there, so the size has
  // to be reported as partial.
  ASSERT_EQ(::chown((root / "home/Library/Containers").c_str(), 0, 0), 0);
  ASSERT_EQ(::chmod((root / "home/Library/Containers").c_str(), 0700), 0);
  // The checks run in the unprivileged child because root would pass the permission bits. An empty
  // string means success; other text says what went wrong.
  EXPECT_TRUE(UnprivilegedChild::run([&]() -> std::string {
    const std::optional<InstalledApp> app =
        AppInventory::loadApp(bundle, true, 8, {}, fixture.context);
    if (!app) {
      return "the bundle did not load";
    }
    return app->sizeState == AppSizeState::partial ? "" : "the size was not partial";
  }));
}

}  // namespace
}  // namespace corvane
