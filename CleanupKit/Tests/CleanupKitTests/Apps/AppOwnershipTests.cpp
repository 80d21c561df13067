/*
 * Checks the rules that decide whether a folder belongs to an application, from the small tests up
 * to the combined verdicts. Word lists, identifier matching and name uniqueness are checked first,
 * each by itself; folderBelongs and isOwnedByInstalled then combine them for one application and
 * for a whole list. The container tests write real metadata files, because there the evidence lies
 * inside the folder, while the other tests work on path text alone. Most tests are tables whose
 * rows sit on either side of a rule's edge, so a changed rule shows up as a particular row.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <CleanupKit/Apps/AppOwnership.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/PropertyList.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane {
namespace {

using testing::TemporaryDirectory;

// Fixes the version, sizes and flags, so that the applications in these tests differ only in name,
// identifier and path.
InstalledApp app(std::string name, std::string bundleID, std::string path) {
  return InstalledApp(std::move(name), std::move(bundleID), std::move(path), "1.0", 0, 0, false,
                      true);
}

// Has 36 characters in groups of 8, 4, 4, 4 and 12, the shape a folder name needs before its
// container metadata is consulted.
constexpr std::string_view containerName = "0A1B2C3D-4E5F-6789-ABCD-EF0123456789";

TEST(AppOwnershipTests, WordSetsHoldTheirWords) {
  // Both counts are pinned, so any change to the word lists must be made here as well.
  EXPECT_EQ(AppOwnership::genericTokens().size(), 67u);
  EXPECT_EQ(AppOwnership::vendorMegaFolderNames().size(), 17u);
  // Case does not matter, and a token that is too short counts as generic without being a listed
  // word.
  for (const std::string_view token : {"Studio", "PASSWORDS", "drivefs", "kit", "Note"}) {
    EXPECT_TRUE(AppOwnership::isGenericToken(token)) << token;  // "Note" is short
  }
  // Only whole words count: "Studio" is generic, yet "studios" is not.
  for (const std::string_view token : {"Editor", "browser", "studios"}) {
    EXPECT_FALSE(AppOwnership::isGenericToken(token)) << token;
  }
  EXPECT_TRUE(AppOwnership::isVendorMegaFolder("Epic Games"));
  EXPECT_TRUE(AppOwnership::isVendorMegaFolder("JetBrains"));
  // Separators are not normalised for vendor folders, so the underscore spelling is a different
  // name.
  EXPECT_FALSE(AppOwnership::isVendorMegaFolder("Epic_Games"));
}

TEST(AppOwnershipTests, BundleStemIsTheLastComponentWithoutItsExtension) {
  EXPECT_EQ(AppOwnership::bundleStem("/Applications/Foo Bar.app"), "Foo Bar");
  // The trailing slash is ignored and only the last extension goes, so the dot inside "Foo.Bar"
  // survives.
  EXPECT_EQ(AppOwnership::bundleStem("/Applications/Foo.Bar.app/"), "Foo.Bar");
  EXPECT_EQ(AppOwnership::bundleStem("/Applications/Plain"), "Plain");
}

TEST(AppOwnershipTests, BundleIdentifierMatchesByEqualityPrefixOrContiguousParts) {
  const std::string id = "com.example.Editor";
  struct Case {
    std::string folder;
    std::string bundleID;
    bool matches;
  };
  // The identifier must end at a dot or at the end of the name, which is why "EditorPro" fails.
  // Its parts must also stand together and in order: "Editor.example.com" has all three but
  // reversed, and "com.example" lacks one. The "x." row matches as an inner run, whatever suffixes
  // follow it.
  for (const auto& [folder, bundleID, matches] : std::vector<Case>{
           {"com.example.Editor", id, true},
           {"COM.EXAMPLE.EDITOR", id, true},
           {"com.example.Editor.plist", id, true},
           {"com.example.Editor.savedState", id, true},
           {"com.example.Editor.savedState.plist", id, true},
           {"com.example.Editor.plist.savedState", id, true},
           {"com.example.Editor.ShipIt", id, true},
           {"group.com.example.Editor.shared", id, true},
           {"com.example.EditorPro", id, false},
           {"Editor.example.com", id, false},
           {"com.example", id, false},
           {"x.com.example.Editor.savedState.plist.plist", id, true},
           {"abcd", "abcd", false},          // identifiers under 5 characters match nothing
           {"应用程序", "应用程序", false},  // characters, not bytes
           {"abcde", "abcde", true},
           {"abcde.cache", "abcde", true},
           {"x.abcde", "abcde", false},  // a one-part identifier has no run to find
       }) {
    EXPECT_EQ(AppOwnership::bundleIDMatches(folder, bundleID), matches)
        << folder << " / " << bundleID;
  }
  // Each path component is tested like a folder name, so the team prefix does not hide the
  // identifier.
  EXPECT_TRUE(
      AppOwnership::bundleIDAppearsInPath("/Users/me/Library/Group Containers/"
                                          "TEAM.com.example.Editor/Library",
                                          id));
  EXPECT_FALSE(AppOwnership::bundleIDAppearsInPath("/Users/me/Library/Editor/Library", id));
  // The component "b.c" equals the identifier, but three characters are below the minimum of five,
  // so even equality does not count.
  EXPECT_FALSE(AppOwnership::bundleIDAppearsInPath("/a/b.c/d", "b.c"));
}

TEST(AppOwnershipTests, ReverseDomainNamesAreRecognisedAfterPropertyListSuffixes) {
  struct Case {
    std::string name;
    bool looksLike;
  };
  // A known first part is enough for short names such as "com.a", and even for "group.some thing"
  // with its space. Other names must be long enough and keep to letters, digits, "-" and "_"
  // within their parts: "de.vend" is too short, and "de.vendor!" has a wrong character. Suffixes
  // go first, so "com.plist" is judged as "com".
  for (const auto& [name, looksLike] : std::vector<Case>{
           {"com.a", true},
           {"io.x", true},
           {"group.some thing", true},  // a known prefix needs nothing else
           {"com.a.plist", true},
           {"org.x.savedState", true},
           {"app.b.SAVEDSTATE.savedstate", true},
           {"tld.vendor.app", true},
           {"de.vendor-x.tool_1", true},
           {"de.vendor", true},  // exactly 8 characters
           {"de.vend", false},
           {"de.ven dor", false},
           {"de.vendor!", false},
           {"Editor", false},
           {"Editor.plist", false},
           {"com.plist", false},  // one part left once the suffix is gone
           {"..com...", false},
           {"zh.编辑器", false},         // six characters
           {"zh.编辑器应用程序", true},  // letters of any script count
       }) {
    EXPECT_EQ(AppOwnership::looksLikeReverseDNS(name), looksLike) << name;
  }
}

TEST(AppOwnershipTests, UniqueNamesCountEachApplicationOnce) {
  const std::vector<InstalledApp> apps = {
      app("Editor", "com.example.editor", "/Applications/Editor.app"),
      app("Paint Box", "com.a.paint", "/Applications/PaintBox.app"),
      app("Paint-Box", "com.b.paint", "/Applications/Other.app"),
      app("Studio", "com.c.studio", "/Applications/Studio.app"),
      app("Tiny", "com.d.tiny", "/Applications/Tiny.app"),
  };
  // "Editor" and its bundle stem give the same key, which counts once for that application and
  // stays unique. "Paint Box", "PaintBox" and "Paint-Box" all become "paintbox", held by two
  // applications, so it is dropped, while the stem "Other" remains. "Studio" is generic and "Tiny"
  // too short.
  EXPECT_EQ(AppOwnership::uniqueNormalizedNameSet(apps),
            (AppOwnership::NameSet{"editor", "other"}));
}

TEST(AppOwnershipTests, FolderBelongsByIdentifierThenOnlyByDistinctiveUniqueNames) {
  const InstalledApp editor = app("Editor", "com.example.Editor", "/Applications/Editor.app");
  const InstalledApp google = app("Google", "com.google.Thing", "/Applications/Google.app");
  const InstalledApp tiny = app("Tiny", "com.example.Tiny", "/Applications/Tiny.app");
  const InstalledApp studio = app("Studio", "com.example.Studio", "/Applications/Studio.app");
  // The display name and the bundle stem differ, so the rows below can tell which of the two gave
  // the match.
  const InstalledApp renamed =
      app("Code Writer", "com.example.writer", "/Applications/Writer Pro.app");
  const std::string library = "/home/me/Library/Application Support/";
  struct Case {
    // A reference, so the applications above must outlive the table.
    const InstalledApp& owner;
    std::string folder;
    bool belongs;
  };
  // A folder that looks like an identifier is judged as one, so "com.other.Editor" is not rescued
  // by its last part. For the renamed application, "Writer Pro" matches the stem and "CodeWriter"
  // the display name without its space; "Writer" is only part of either and fails.
  for (const auto& [owner, folder, belongs] : std::vector<Case>{
           {editor, "com.example.Editor", true},
           {editor, "Editor", true},
           {editor, "editor", true},
           {editor, "Editor.plist", true},
           {editor, "editor.savedState", true},
           {editor, "com.other.Editor", false},  // another identifier, even with the name
           {editor, "com.other.editor.plist", false},
           {google, "Google", false},  // a vendor folder
           {tiny, "Tiny", false},      // four characters
           {studio, "Studio", false},  // a generic word
           {renamed, "Writer Pro", true},
           {renamed, "CodeWriter", true},
           {renamed, "Writer", false},
       }) {
    // The empty last argument leaves uniqueness out, so these rows test the name rules alone.
    EXPECT_EQ(AppOwnership::folderBelongs(owner, folder, library + folder, {}), belongs)
        << owner.name << " / " << folder;
  }
  // The identifier anywhere in the path attributes an entry whatever its own name.
  EXPECT_TRUE(AppOwnership::folderBelongs(
      editor, "Cache.db", "/home/me/Library/Caches/com.example.Editor/Cache.db", {}));
}

TEST(AppOwnershipTests, SharedNamesAttributeNothingWhenUniquenessIsAsked) {
  const std::vector<InstalledApp> twins = {
      app("Notebook", "com.a.notebook", "/Applications/Notebook.app"),
      app("Notebook", "com.b.notebook", "/Applications/Notebook 2.app"),
  };
  // Both applications hold "notebook", so it is not in the set. The stem "Notebook 2" belongs to
  // the second one only.
  const AppOwnership::NameSet unique = AppOwnership::uniqueNormalizedNameSet(twins);
  for (const InstalledApp& twin : twins) {
    // The same folder and application give opposite answers here and on the next line; only the
    // set of unique names differs.
    EXPECT_FALSE(AppOwnership::folderBelongs(twin, "Notebook", "/l/Notebook", unique));
    EXPECT_TRUE(AppOwnership::folderBelongs(twin, "Notebook", "/l/Notebook", {}));
  }
  // Takes the whole list and applies uniqueness itself, so a name shared by two applications
  // proves nothing.
  EXPECT_FALSE(AppOwnership::isOwnedByInstalled("Notebook", "/l/Notebook", twins));
  EXPECT_TRUE(AppOwnership::isOwnedByInstalled("Notebook 2", "/l/Notebook 2", twins));
}

class AppOwnershipContainerTests : public ::testing::Test {
 protected:
  TemporaryDirectory root;
  const std::vector<InstalledApp> apps = {
      app("Editor", "com.example.Editor", "/Applications/Editor.app"),
  };

  // Writes the metadata file into a folder under "Containers" and returns the folder's path. Each
  // call in a test needs its own name, or it would write over the earlier metadata.
  std::string container(std::string_view name, const PropertyValue& metadata,
                        PropertyList::Format format) const {
    const std::string folder = root.makeFolder(std::string("Containers/") + std::string(name));
    root.writeFile(std::string("Containers/") + std::string(name) + "/" +
                       std::string(AppOwnership::containerMetadataFileName),
                   PropertyList::serialize(metadata, format).value());
    return folder;
  }
};

TEST_F(AppOwnershipContainerTests, MetadataNamingAnInstalledIdentifierOwnsTheContainer) {
  // Spelled in capitals on purpose: the installed identifier has mixed case, so ownership must
  // ignore case, while the reader returns the text just as stored.
  const PropertyValue owned = PropertyValue::Dictionary{
      {std::string(AppOwnership::containerMetadataIdentifierKey), "COM.EXAMPLE.EDITOR"}};
  const std::string binaryName = "9A1B2C3D-4E5F-6789-ABCD-EF0123456789";
  for (const auto& [name, format] : std::vector<std::pair<std::string, PropertyList::Format>>{
           {std::string(containerName), PropertyList::Format::xml},
           {binaryName, PropertyList::Format::binary},
       }) {
    const std::string folder = container(name, owned, format);
    EXPECT_EQ(AppOwnership::containerMetadataIdentifier(folder), "COM.EXAMPLE.EDITOR");
    EXPECT_TRUE(AppOwnership::isOwnedByInstalled(name, folder, apps));
    EXPECT_TRUE(AppOwnership::folderBelongs(apps.front(), name, folder, {}));
  }
}

TEST_F(AppOwnershipContainerTests, OtherMetadataFallsThroughToTheNameRules) {
  const std::string key(AppOwnership::containerMetadataIdentifierKey);
  // The metadata is readable but names an application that is not installed, and neither the
  // folder name nor its path offers other evidence.
  const std::string stranger = container(
      containerName, PropertyValue::Dictionary{{key, "com.other.App"}}, PropertyList::Format::xml);
  EXPECT_FALSE(AppOwnership::isOwnedByInstalled(containerName, stranger, apps));

  // A folder named like a container but holding the identifier in its path is still owned.
  const std::string nested = root.makeFolder("com.example.Editor/" + std::string(containerName));
  EXPECT_TRUE(AppOwnership::isOwnedByInstalled(containerName, nested, apps));

  // Metadata that is not a dictionary, holds no text, or is a FIFO counts as no evidence; the
  // FIFO must not block the rule.
  const std::string notText =
      container("1A1B2C3D-4E5F-6789-ABCD-EF0123456789", PropertyValue::Dictionary{{key, 7}},
                PropertyList::Format::binary);
  // Holds the right identifier, but as an array element rather than under the key, so it must not
  // count.
  const std::string array =
      container("2A1B2C3D-4E5F-6789-ABCD-EF0123456789", PropertyValue::Array{"com.example.Editor"},
                PropertyList::Format::xml);
  const std::string fifo = root.makeFolder("Containers/3A1B2C3D-4E5F-6789-ABCD-EF0123456789");
  // Asserted because a failed call would leave a folder without metadata, and the loop below would
  // then pass without having met a FIFO.
  ASSERT_EQ(
      ::mkfifo((fifo + "/" + std::string(AppOwnership::containerMetadataFileName)).c_str(), 0644),
      0);
  for (const std::string& folder : {notText, array, fifo}) {
    EXPECT_EQ(AppOwnership::containerMetadataIdentifier(folder), std::nullopt) << folder;
    // The last component is the container name itself, so name and path agree as they would for a
    // real entry.
    EXPECT_FALSE(AppOwnership::isOwnedByInstalled(Path::lastComponent(folder), folder, apps));
  }
  // A name that is not 36 characters is never read as a container.
  const std::string shortName =
      container("0A1B2C3D-4E5F", PropertyValue::Dictionary{{key, "com.example.Editor"}},
                PropertyList::Format::xml);
  // The metadata names the installed identifier, yet the folder name has only 13 characters, so
  // that evidence is not used.
  EXPECT_FALSE(AppOwnership::isOwnedByInstalled("0A1B2C3D-4E5F", shortName, apps));
}

TEST(AppOwnershipTests, ChannelFoldersFollowTheFirstMatchingChannel) {
  const std::string home = "/home/me";
  const std::string support = home + "/Library/Application Support/Google/";
  const std::string caches = home + "/Library/Caches/Google/";
  using Paths = std::vector<std::string>;
  struct Case {
    std::string bundleID;
    std::string appPath;
    Paths paths;
  };
  // Identifier and bundle name are both searched for a channel, and the first channel that fits
  // wins: a canary identifier at "Chrome Beta.app" gives the Beta folders. The plain "Chrome"
  // folders need the exact identifier, case included, so the helper at "Google Chrome.app" gets
  // nothing. For drivefs a further dotted part is accepted but "drivefsx" is not, and only the
  // support folder is returned.
  for (const auto& [bundleID, appPath, paths] : std::vector<Case>{
           {"com.google.Chrome",
            "/Applications/Google Chrome.app",
            {support + "Chrome", caches + "Chrome"}},
           {"com.google.Chrome.betaX",
            "/Applications/X.app",
            {support + "Chrome Beta", caches + "Chrome Beta"}},
           {"com.google.Chrome.helper",
            "/Applications/chrome canary build.app",
            {support + "Chrome Canary", caches + "Chrome Canary"}},
           {"com.google.Chrome.canary",
            "/Applications/Chrome Beta.app",
            {support + "Chrome Beta", caches + "Chrome Beta"}},
           {"com.google.Chrome.dev",
            "/Applications/Google Chrome Dev.app",
            {support + "Chrome Dev", caches + "Chrome Dev"}},
           {"com.google.Chrome.helper", "/Applications/Google Chrome.app", {}},
           {"com.google.chrome", "/Applications/Google Chrome.app", {}},
           {"com.google.drivefs", "/Applications/Google Drive.app", {support + "DriveFS"}},
           {"com.google.drivefs.helper", "/Applications/Google Drive.app", {support + "DriveFS"}},
           {"com.google.drivefsx", "/Applications/Google Drive.app", {}},
           // Web-app shims own nothing, not even the sync client's folder.
           {"com.google.Chrome.app.abcdef", "/Applications/Docs.app", {}},
           {"com.google.drivefs", "/Users/me/Applications/Chrome Apps/Drive.app", {}},
           {"com.example.Editor", "/Applications/Editor.app", {}},
       }) {
    // The test creates none of these folders, and the order matters: application support comes
    // before caches.
    EXPECT_EQ(AppOwnership::channelRelatedPaths(bundleID, appPath, home), paths)
        << bundleID << " at " << appPath;
  }
}

}  // namespace
}  // namespace corvane
