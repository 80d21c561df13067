/*
 * Drives AppInventory against a temporary folder tree and checks which application bundles it
 * lists, in what order and with which fields, and which of them it marks as not removable. A test
 * first lays out bundles through the fixture, then calls fetch(), which hands the fixture's
 * context to the scan so that the fixture's folders are searched. Expected paths are written as
 * ordered vectors, so a wrong order fails just as a missing entry does. The last two tests also
 * call loadApp and isProtectedAppBundle directly, on single paths.
 */
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include <CleanupKit/Apps/AppInventory.hpp>
#include <CleanupTestSupport/AppFixture.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane {
namespace {

using testing::AppFixture;
using testing::pathsOf;
using testing::TemporaryDirectory;

class AppInventoryTests : public ::testing::Test {
 protected:
  // Must stay above fixture, which is initialised from it: members are built in declaration order
  // and destroyed in reverse.
  TemporaryDirectory root;
  AppFixture fixture{root};

  // The defaults give the plainest scan: no system applications, no sizing, no batch handler and
  // no cancellation check. A test passes only the arguments it is about.
  std::vector<InstalledApp> fetch(bool includeSystemApps = false, bool computeSize = false,
                                  const AppInventory::BatchHandler& onBatch = {},
                                  const AppInventory::CancellationCheck& isCancelled = {}) const {
    return AppInventory::fetchInstalledApps(includeSystemApps, computeSize, onBatch, isCancelled,
                                            fixture.context);
  }
};

TEST_F(AppInventoryTests, ListsBundlesOnceFromTheFirstRootSortedByName) {
  const std::string& apps = fixture.applications();
  const std::string foo = fixture.makeApp(apps, "Foo.app", "com.example.Foo");
  // Has the same identifier as the copy above. Only the copy in applications() is expected, so the
  // earlier root wins.
  fixture.makeApp(fixture.homeApplications(), "Foo.app", "com.example.Foo");
  // No identifier, name or version: the base name stands in, and copies elsewhere are the same.
  const std::string bare = fixture.makeBundle(apps, "Tools/Bare.app", {});
  fixture.makeBundle(fixture.shared(), "Bare.app", {});
  // The display name wins over CFBundleName, and CFBundleVersion supplies the version because
  // there is no short version string. The binary format must read like the others.
  const std::string binary = fixture.makeBundle(fixture.homeApplications(), "beta.app",
                                                {{"CFBundleIdentifier", "com.example.beta"},
                                                 {"CFBundleDisplayName", "beta"},
                                                 {"CFBundleName", "Ignored"},
                                                 {"CFBundleVersion", "42"}},
                                                PropertyList::Format::binary);
  // Values of the wrong type count as absent: the number 7 leaves CFBundleName to supply "alpha",
  // and the array leaves the version at "—".
  const std::string typed =
      fixture.makeBundle(apps, "Typed.app",
                         {{"CFBundleIdentifier", "com.example.typed"},
                          {"CFBundleDisplayName", 7},
                          {"CFBundleName", "alpha"},
                          {"CFBundleShortVersionString", PropertyValue::Array{}}});
  // A link named like a bundle is loaded like one; one leading nowhere is not.
  const std::string real = fixture.makeApp(root / "outside", "Real.app", "com.example.Linked");
  // "system/Applications" below the root is the folder that applications() names. The listing
  // keeps the link's own path, while the identifier is read from the bundle it leads to.
  root.makeLink("system/Applications/Linked.app", real);
  root.makeLink("system/Applications/Dangling.app", root / "nowhere");
  // Never listed: the product, hidden folders, bundles inside bundles or packages, other cases.
  fixture.makeApp(apps, "Corvane.app", "zir.oruziru.rod");
  fixture.makeApp(apps, ".Hidden/Secret.app", "com.example.Secret");
  fixture.makeApp(apps, "Foo.app/Contents/Helpers/Inner.app", "com.example.Inner");
  fixture.makeApp(apps, "Kit.bundle/Plugin.app", "com.example.Plugin");
  fixture.makeApp(apps, "Shout.APP", "com.example.Shout");

  const std::vector<InstalledApp> listed = fetch();
  // Names decide the order, not paths: Typed.app leads because it is called "alpha". "Bare"
  // falling between "alpha" and "beta" shows that case is ignored, as a byte order would put the
  // capitals first.
  EXPECT_EQ(pathsOf(listed),
            (std::vector<std::string>{typed, bare, binary, foo, apps + "/Linked.app"}));
  // Stops the test on a short list, since the lines below index into it.
  ASSERT_EQ(listed.size(), 5u);
  EXPECT_EQ(listed[0].name, "alpha");
  EXPECT_EQ(listed[0].version, "—");
  EXPECT_EQ(listed[1].bundleIdentifier, "Bare");
  EXPECT_EQ(listed[1].name, "Bare");
  EXPECT_EQ(listed[1].version, "—");
  EXPECT_EQ(listed[2].name, "beta");
  EXPECT_EQ(listed[2].version, "42");
  EXPECT_EQ(listed[4].bundleIdentifier, "com.example.Linked");
  for (const InstalledApp& app : listed) {
    EXPECT_EQ(app.sizeState, AppSizeState::pending);
    EXPECT_EQ(app.bytes, 0u);
    EXPECT_EQ(app.relatedBytes, 0u);
    EXPECT_FALSE(app.isSystemLocation);
    EXPECT_TRUE(app.canTrashAppBundle);
  }
}

// The depth counts the bundle itself. Six.app is the sixth component below its root and is found,
// while Seven.app is the seventh and is missed. The home folder also reaches six levels, but the
// shared folder ends at four.
TEST_F(AppInventoryTests, EachRootIsSearchedDownToItsDepthLimit) {
  const std::string six = fixture.makeApp(fixture.applications(), "1/2/3/4/5/Six.app", "a.b.six");
  fixture.makeApp(fixture.applications(), "1/2/3/4/5/6/Seven.app", "a.b.seven");
  const std::string home = fixture.makeApp(fixture.homeApplications(), "1/2/3/4/5/H.app", "a.b.h");
  const std::string four = fixture.makeApp(fixture.shared(), "1/2/3/Four.app", "a.b.four");
  fixture.makeApp(fixture.shared(), "1/2/3/4/Five.app", "a.b.five");
  EXPECT_EQ(pathsOf(fetch()), (std::vector<std::string>{four, home, six}));
}

TEST_F(AppInventoryTests, SystemApplicationsAndProtectedIdentifiersCannotBeTrashed) {
  const std::string system = fixture.makeApp(fixture.systemApplications(), "Sys.app", "com.x.Sys");
  fixture.makeApp(fixture.applications(), "Safari.app", "com.apple.Safari");
  fixture.makeApp(fixture.applications(), "Tool.app", "com.corvane.tool");
  fixture.makeApp(fixture.applications(), "Helper.app", "zir.oruziru.rod.helper");
  fixture.makeApp(fixture.applications(), "Case.app", "COM.APPLE.SAFARI");

  std::vector<InstalledApp> listed = fetch(false);
  // The four bundles in the ordinary folder are listed even when their identifiers are protected;
  // the flag adds only Sys.app.
  EXPECT_EQ(listed.size(), 4u);
  listed = fetch(true);
  ASSERT_EQ(listed.size(), 5u);
  for (const InstalledApp& app : listed) {
    const bool isSystem = app.path == system;
    EXPECT_EQ(app.isSystemLocation, isSystem) << app.path;
    // Identifiers are compared with their case, so the capitalised spelling is the one entry that
    // may be trashed.
    EXPECT_EQ(app.canTrashAppBundle, app.bundleIdentifier == "COM.APPLE.SAFARI") << app.path;
  }
}

TEST_F(AppInventoryTests, BatchesOfEightAndCancellationReturnWhatWasFoundSorted) {
  // Creates q.app down to a.app, the reverse of the expected order. Seventeen is two batches of
  // eight and one left over.
  for (int index = 0; index < 17; ++index) {
    const std::string name = std::string(1, static_cast<char>('q' - index)) + ".app";
    fixture.makeApp(fixture.applications(), name, "com.example.app" + std::to_string(index));
  }
  std::vector<std::size_t> batches;
  std::vector<InstalledApp> listed =
      fetch(false, false,
            [&](const std::vector<InstalledApp>& sofar) { batches.push_back(sofar.size()); });
  // The handler receives everything found so far, not just the new eight. The seventeenth
  // application fills no batch and arrives only in the return value.
  EXPECT_EQ(batches, (std::vector<std::size_t>{8, 16}));
  ASSERT_EQ(listed.size(), 17u);
  EXPECT_TRUE(
      std::is_sorted(listed.begin(), listed.end(),
                     [](const InstalledApp& a, const InstalledApp& b) { return a.name < b.name; }));

  batches.clear();
  EXPECT_TRUE(fetch(
                  false, false, [&](const auto& sofar) { batches.push_back(sofar.size()); },
                  [] { return true; })
                  .empty());
  EXPECT_TRUE(batches.empty());

  int asked = 0;
  // The check answers false five times and true on the sixth call, which leaves five applications:
  // it is asked once before each one is added.
  listed = fetch(false, false, {}, [&] { return ++asked > 5; });
  ASSERT_EQ(listed.size(), 5u);
  EXPECT_TRUE(
      std::is_sorted(listed.begin(), listed.end(),
                     [](const InstalledApp& a, const InstalledApp& b) { return a.name < b.name; }));
}

TEST_F(AppInventoryTests, SizingCountsTheBundleAndItsDataUnderOneBudget) {
  const std::string bundle =
      fixture.makeApp(fixture.applications(), "Sized.app", "com.example.Sized");
  // Expectations use the size the helper returns, which need not equal the 200'000 requested.
  const std::uint64_t binary = AppFixture::allocatedFile(bundle + "/Contents/MacOS/Sized", 200'000);
  const std::uint64_t cache =
      AppFixture::allocatedFile(fixture.homePath("Library/Caches/com.example.Sized/blob"), 90'000);
  const std::uint64_t plist = AppFixture::allocatedSize(bundle + "/Contents/Info.plist");

  const std::vector<InstalledApp> listed = fetch(false, true);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].sizeState, AppSizeState::measured);
  // Info.plist counts towards the bundle, while the cache in the home Library is kept apart in
  // relatedBytes.
  EXPECT_EQ(listed[0].bytes, binary + plist);
  EXPECT_EQ(listed[0].relatedBytes, cache);

  // A budget without time measures nothing; a cancelled sizing is not complete either.
  std::optional<InstalledApp> app = AppInventory::loadApp(
      bundle, true, 0, SizeEnvironment::forContext(fixture.context), {}, fixture.context);
  ASSERT_TRUE(app.has_value());
  EXPECT_EQ(app->sizeState, AppSizeState::unavailable);
  EXPECT_EQ(app->bytes, 0u);
  // The budget is not zero this time, so the cancellation check alone makes the size unavailable.
  app = AppInventory::loadApp(
      bundle, true, 8, [] { return true; }, fixture.context);
  ASSERT_TRUE(app.has_value());
  EXPECT_EQ(app->sizeState, AppSizeState::unavailable);

  // No application comes from a folder without the bundle extension, from a missing path, or from
  // a plain file named like a bundle.
  EXPECT_FALSE(AppInventory::loadApp(bundle + "/Contents", false, 8, {}, fixture.context));
  EXPECT_FALSE(AppInventory::loadApp(root / "missing.app", false, 8, {}, fixture.context));
  root.writeFile("File.app");
  EXPECT_FALSE(AppInventory::loadApp(root / "File.app", false, 8, {}, fixture.context));
}

TEST_F(AppInventoryTests, ProtectionFollowsTheEnclosingBundle) {
  const std::string& apps = fixture.applications();
  const std::string safari = fixture.makeApp(apps, "Safari.app", "com.apple.Safari");
  const std::string plain = fixture.makeApp(apps, "Plain.app", "com.example.Plain");
  const std::string own = fixture.makeApp(apps, "Tool.app", "com.corvane.Tool");
  // Protected by its file name despite an unrelated identifier. The CORVANE.app row shows that
  // this name test ignores case and needs no bundle on disk.
  const std::string renamed = fixture.makeApp(apps, "Corvane.app", "com.example.Whatever");
  fixture.makeBundle(apps, "NoId.app", {});
  // Carries a protected identifier, but the extension is matched with its case, so neither this
  // folder nor a path inside it is treated as a bundle.
  fixture.makeApp(apps, "Upper.APP", "com.apple.Safari");
  struct Case {
    std::string path;
    bool isProtected;
  };
  for (const auto& [path, isProtected] : std::vector<Case>{
           {safari, true},
           {safari + "/Contents/MacOS/Safari", true},
           {safari + "/", true},
           {fixture.systemApplications() + "/Anything.app", true},
           {own, true},
           {renamed, true},
           {apps + "/Missing/CORVANE.app", true},
           {plain, false},
           {plain + "/Contents/MacOS/Plain", false},
           {apps + "/NoId.app", false},
           {apps + "/Upper.APP", false},
           {apps + "/Upper.APP/Contents/MacOS/x", false},
           {apps + "/Documents/file.txt", false},
           {apps + "/Gone.app", false},
           {apps + "/Plain.app/../Safari.app", true},
       }) {
    // The last row passes through Plain.app and ".." to reach Safari.app, so the path has to be
    // resolved before its enclosing bundle is looked for.
    EXPECT_EQ(AppInventory::isProtectedAppBundle(path, fixture.context), isProtected) << path;
  }
  // Pins the size of the set, so adding or removing an identifier means changing this number too.
  EXPECT_EQ(AppInventory::nonRemovableBundleIDs().size(), 29u);
  EXPECT_TRUE(AppInventory::nonRemovableBundleIDs().contains("zir.oruziru.rod"));
  EXPECT_FALSE(AppInventory::nonRemovableBundleIDs().contains("com.apple.safari"));
}

}  // namespace
}  // namespace corvane
