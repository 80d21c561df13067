/*
 * Checks the entries that the browser catalog lists for a user's folders, down to their order and
 * paths. Each test lays out browser folders in a temporary home, calls specs and looks entries up
 * by index, so the sums in the expected sizes follow the order of the list: Safari's block, then
 * for each Chromium data root the profiles of its cache roots, its own profiles and five
 * browser-wide caches. The same folders give two more lists, the roots left out of the general
 * cache listing and the prefixes the path gate allows, and listed paths are checked against the
 * latter. Firefox's profiles come from profiles.ini instead of from folder names.
 */
#include <algorithm>
#include <utility>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <CleanupKit/Junk/BrowserCleanupCatalog.hpp>
#include <CleanupKit/Junk/FirefoxProfiles.hpp>
#include <CleanupKit/PathRules/PathGate.hpp>
#include <PlatformKit/Path.hpp>
#include <TestSupport/TemporaryDirectory.hpp>
#include <TestSupport/UnprivilegedChild.hpp>

namespace corvane {
namespace {

using BrowserCleanupCatalog::Spec;
using testing::TemporaryDirectory;
using testing::UnprivilegedChild;

// Both are relative to the home folder, so they serve for making folders and for building expected
// paths.
const std::string chromeData = "Library/Application Support/Google/Chrome";
const std::string chromeCache = "Library/Caches/Google/Chrome";

// Keeps the catalog's order, so an index into the result still tells which root and profile an
// entry belongs to.
std::vector<Spec> specsOf(const std::vector<Spec>& specs, BrowserBrand brand) {
  std::vector<Spec> selected;
  std::copy_if(specs.begin(), specs.end(), std::back_inserter(selected),
               [brand](const Spec& spec) { return spec.brand == brand; });
  return selected;
}

// The profiles in the order their entries appear, each once.
std::vector<std::string> profilesInOrder(const std::vector<Spec>& specs) {
  std::vector<std::string> profiles;
  for (const Spec& spec : specs) {
    // Compares with the last name only, so a block of entries gives one name, while a profile
    // whose entries were split into two blocks would appear twice and fail the comparison.
    // Browser-wide entries have no profile and are passed over.
    if (spec.profile && (profiles.empty() || profiles.back() != *spec.profile)) {
      profiles.push_back(*spec.profile);
    }
  }
  return profiles;
}

TEST(BrowserCleanupCatalogTests, WithoutBrowsersOnlySafariAndBrowserWideCachesAreListed) {
  const TemporaryDirectory home;
  const std::vector<Spec> specs = BrowserCleanupCatalog::specs(home.path());
  // Twelve for Safari and five for each of three Chromium data roots, 27 in all. Other tests use
  // 27 again as the count for a home where no profile is found.
  ASSERT_EQ(specs.size(), 12u + 15u);

  // Safari's entries must be the first twelve and there must be no more of them later in the list.
  const std::vector<Spec> safari(specs.begin(), specs.begin() + 12);
  EXPECT_EQ(specsOf(specs, BrowserBrand::safari), safari);
  EXPECT_EQ(safari.front(), (Spec{BrowserBrand::safari,
                                  BrowserDataKind::cache,
                                  "webCache",
                                  std::nullopt,
                                  {home / "Library/Caches/com.apple.Safari"}}));
  // The database goes together with the side files SQLite keeps next to it. The -wal file can hold
  // history not yet merged into the database, which would stay behind if it were not listed.
  EXPECT_EQ(safari[3],
            (Spec{BrowserBrand::safari,
                  BrowserDataKind::history,
                  "history",
                  std::nullopt,
                  {home / "Library/Safari/History.db", home / "Library/Safari/History.db-wal",
                   home / "Library/Safari/History.db-shm"}}));

  // Five browser-wide caches per Chromium data root, whether or not the root exists.
  const std::vector<std::string> roots = {
      home / chromeData, home / "Library/Application Support/Microsoft Edge",
      home / "Library/Application Support/com.microsoft.edgemac"};
  for (std::size_t rootIndex = 0; rootIndex < roots.size(); ++rootIndex) {
    // Each root has a block of five after Safari's twelve: the third starts at 12 + 2 * 5 = 22 and
    // ends at 27, the end of the list.
    const auto first = specs.begin() + 12 + static_cast<std::ptrdiff_t>(rootIndex * 5);
    const std::vector<Spec> wide(first, first + 5);
    // The first root is Chrome's, the other two both belong to Edge.
    EXPECT_EQ(wide[0].brand, rootIndex == 0 ? BrowserBrand::chrome : BrowserBrand::edge);
    EXPECT_EQ(wide[0].paths, std::vector<std::string>{roots[rootIndex] + "/ShaderCache"});
    EXPECT_EQ(wide[2].detail, "graphicsCache");  // GraphiteDawnCache: "Cache" is no match
    EXPECT_EQ(wide[3].paths, std::vector<std::string>{roots[rootIndex] + "/component_crx_cache"});
    EXPECT_EQ(wide[3].detail, "componentCache");
    EXPECT_EQ(wide[4].detail, "componentCache");
    for (const Spec& spec : wide) {
      EXPECT_EQ(spec.kind, BrowserDataKind::cache);
      EXPECT_FALSE(spec.profile.has_value());
    }
  }
}

TEST(BrowserCleanupCatalogTests, KeepsOnlyBrowserProfileFoldersInByteOrder) {
  const TemporaryDirectory home;
  // Accepted are Default, the guest and system profiles, and names that start with "Profile" and a
  // space. "ProfileX" lacks the space, "profile 1" and "default" differ in case, and Crashpad is
  // no profile.
  for (const char* name : {"Default", "Profile 3", "Guest Profile", "System Profile", "Crashpad",
                           "profile 1", "Profile 10", "Profile 2", "ProfileX", "default"}) {
    home.makeFolder(chromeData + "/" + name);
  }
  const std::vector<Spec> chrome =
      specsOf(BrowserCleanupCatalog::specs(home.path()), BrowserBrand::chrome);
  // In byte order "Profile 10" comes before "Profile 2", because the digit 1 sorts before 2; the
  // order is not numeric.
  EXPECT_EQ(profilesInOrder(chrome),
            (std::vector<std::string>{"Default", "Guest Profile", "Profile 10", "Profile 2",
                                      "Profile 3", "System Profile"}));
  // Nineteen entries per profile, then the five browser-wide caches.
  ASSERT_EQ(chrome.size(), 6u * 19u + 5u);

  const std::string prefix = home / (chromeData + "/Default");
  // Finds the first match, which belongs to Default because that profile's entries come first.
  const auto history = std::find_if(chrome.begin(), chrome.end(),
                                    [](const Spec& spec) { return spec.detail == "history"; });
  ASSERT_NE(history, chrome.end());
  EXPECT_EQ(history->profile, "Default");
  EXPECT_EQ(history->kind, BrowserDataKind::history);
  // SQLite uses a -journal file or the -wal and -shm pair, depending on the journal mode, so all
  // of them are listed with the database.
  EXPECT_EQ(history->paths,
            (std::vector<std::string>{prefix + "/History", prefix + "/History-journal",
                                      prefix + "/History-wal", prefix + "/History-shm"}));
  EXPECT_EQ(chrome.front().paths, std::vector<std::string>{prefix + "/Cache"});
  // Index 18 is the last of Default's nineteen entries; the next one belongs to Guest Profile.
  EXPECT_EQ(chrome[18].paths, std::vector<std::string>{prefix + "/Service Worker/Database"});
}

TEST(BrowserCleanupCatalogTests, AProfileOnlyInACacheRootStillYieldsItsCacheEntries) {
  const TemporaryDirectory home;
  home.makeFolder(chromeCache + "/Profile 2");
  home.makeFolder(chromeData + "/Default");
  const std::vector<Spec> chrome =
      specsOf(BrowserCleanupCatalog::specs(home.path()), BrowserBrand::chrome);
  // Five entries for the profile in the cache root, nineteen for the one in the data root and the
  // five browser-wide caches: 29.
  ASSERT_EQ(chrome.size(), 5u + 19u + 5u);
  // Cache roots are read before the data root, so "Profile 2" comes before "Default". Byte order
  // holds within one root, not across them.
  EXPECT_EQ(profilesInOrder(chrome), (std::vector<std::string>{"Profile 2", "Default"}));
  const std::string prefix = home / (chromeCache + "/Profile 2");
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"webCache", "/Cache"},
      {"codeCache", "/Code Cache"},
      {"imageCache", "/image_cache"},
      {"graphicsCache", "/GPUCache"},
      {"browserStorage", "/Storage"}};
  for (std::size_t index = 0; index < expected.size(); ++index) {
    EXPECT_EQ(chrome[index].detail, expected[index].first);
    EXPECT_EQ(chrome[index].paths, std::vector<std::string>{prefix + expected[index].second});
  }
  // Site data even though it lies under Library/Caches, so the kind must not be derived from the
  // folder an entry was found in.
  EXPECT_EQ(chrome[4].kind, BrowserDataKind::siteData);
}

TEST(BrowserCleanupCatalogTests, EdgeReadsBothCacheRootsOfItsFirstDataRootAndNoneOfTheSecond) {
  const TemporaryDirectory home;
  home.makeFolder("Library/Caches/com.microsoft.edgemac/Default");
  home.makeFolder("Library/Caches/Microsoft Edge/Profile 1");
  home.makeFolder("Library/Application Support/com.microsoft.edgemac/Default");
  const std::vector<Spec> edge =
      specsOf(BrowserCleanupCatalog::specs(home.path()), BrowserBrand::edge);
  // In order: five for Profile 1 in the first cache root, five for Default in the second, five
  // browser-wide caches of the first data root, then nineteen for Default in the second data root
  // and its own five, 39 in all. If the second data root read the like-named cache folder as well,
  // five entries would appear twice.
  ASSERT_EQ(edge.size(), 5u + 5u + 5u + 19u + 5u);
  EXPECT_EQ(edge[0].paths.front(), home / "Library/Caches/Microsoft Edge/Profile 1/Cache");
  EXPECT_EQ(edge[5].paths.front(), home / "Library/Caches/com.microsoft.edgemac/Default/Cache");
  // The first data root does not exist here; its browser-wide caches are listed all the same,
  // after the profiles of its cache roots.
  EXPECT_EQ(edge[10].paths.front(),
            home / "Library/Application Support/Microsoft Edge/ShaderCache");
  EXPECT_EQ(edge[15].paths.front(),
            home / "Library/Application Support/com.microsoft.edgemac/Default/Cache");
}

TEST(BrowserCleanupCatalogTests, AProfileParentThatCannotBeListedHasNoProfiles) {
  const TemporaryDirectory plainFile;
  plainFile.writeFile(chromeData);  // a file where the data root belongs
  // The same count as for an empty home: a root that is a file is treated like one without
  // profiles, not as an error.
  EXPECT_EQ(BrowserCleanupCatalog::specs(plainFile.path()).size(), 27u);

  const TemporaryDirectory home = TemporaryDirectory::forUnprivilegedUser();
  home.makeFolder(chromeData + "/Default");
  // Restricted only after Default was made inside, so there is a profile that would be found if
  // the root could be listed.
  home.makeFolder(chromeData, 0700);  // owned by root: the child may not list it
  // Root can list a folder whatever its mode, so the check has to run in a process without that
  // privilege. The child reports success as an empty text and a failure as a message.
  EXPECT_TRUE(UnprivilegedChild::run([&]() -> std::string {
    const std::size_t count = BrowserCleanupCatalog::specs(home.path()).size();
    return count == 27u ? "" : "an unlistable root gave " + std::to_string(count) + " entries";
  }));
}

TEST(BrowserCleanupCatalogTests, EveryListedPathLiesUnderAnAllowedPrefixAndNoneIsCredentials) {
  const TemporaryDirectory home;
  // Puts a profile into a data root and a cache root of Chrome, and into a cache root and the
  // second data root of Edge, so that the loop below meets entries of both root types.
  home.makeFolder(chromeData + "/Default");
  home.makeFolder(chromeCache + "/Default");
  home.makeFolder("Library/Caches/Microsoft Edge/Default");
  home.makeFolder("Library/Application Support/com.microsoft.edgemac/Profile 1");

  const std::vector<std::string> excluded =
      BrowserCleanupCatalog::userCacheExcludedRoots(home.path());
  const std::vector<std::string> allowed = BrowserCleanupCatalog::allowedPathPrefixes(home.path());
  ASSERT_EQ(excluded.size(), 6u);
  ASSERT_EQ(allowed.size(), 13u);
  // The allowed list opens with the six excluded roots in the same order, followed by seven more,
  // which makes 13.
  EXPECT_TRUE(std::equal(excluded.begin(), excluded.end(), allowed.begin()));
  EXPECT_EQ(excluded[1], home / "Library/Caches/CloudKit/com.apple.Safari");
  EXPECT_EQ(allowed.back(), home / "Library/Application Support/com.microsoft.edgemac");

  for (const Spec& spec : BrowserCleanupCatalog::specs(home.path())) {
    // Both kinds exist in the enumeration, but the catalog must not offer them for removal.
    EXPECT_NE(spec.kind, BrowserDataKind::cookies);
    EXPECT_NE(spec.kind, BrowserDataKind::passwords);
    // An entry without paths would pass the loop below without a single check.
    ASSERT_FALSE(spec.paths.empty());
    for (const std::string& path : spec.paths) {
      EXPECT_TRUE(PathGate::isUnderComponentPrefixes(path, allowed)) << path;
    }
  }
}

TEST(BrowserCleanupCatalogTests, LinuxBrowsersFollowTheirCounterpartsOnlyWhereTheirFoldersExist) {
  const TemporaryDirectory root;
  // Moves the config and cache folders out of the home, as the XDG variables can, so that a path
  // wrongly built from the home would show.
  UserFolders folders = UserFolders::defaultsFor(root.makeFolder("home"));
  folders.config = root.makeFolder("xdg/config");
  folders.cache = root.makeFolder("xdg/cache");
  EXPECT_EQ(BrowserCleanupCatalog::specs(folders), BrowserCleanupCatalog::specs(folders.home))
      << "no Linux browser has run";
  EXPECT_EQ(BrowserCleanupCatalog::allowedPathPrefixes(folders).size(), 13u);

  root.makeFolder("xdg/config/google-chrome/Default");
  root.makeFolder("xdg/config/google-chrome-beta");
  // Edge has only its cache folder: its entries come all the same.
  root.makeFolder("xdg/cache/microsoft-edge/Profile 1");
  const std::vector<Spec> specs = BrowserCleanupCatalog::specs(folders);
  // In order: Safari 12, Chrome's Library root 5, Linux Chrome 19 + 5, Edge's first Library root
  // 5, Linux Edge 5 + 5 and Edge's second Library root 5, together 61. The google-chrome-beta
  // folder adds no entry, though it does appear in the two folder lists further down.
  ASSERT_EQ(specs.size(), 12u + 5 + (19 + 5) + 5 + (5 + 5) + 5);
  // Skips Safari's twelve and the five browser-wide caches of Chrome's Library root.
  const Spec& linuxChrome = specs[12 + 5];
  EXPECT_EQ(linuxChrome.brand, BrowserBrand::chrome);
  EXPECT_EQ(linuxChrome.profile, "Default");
  EXPECT_EQ(linuxChrome.paths,
            std::vector<std::string>{root / "xdg/config/google-chrome/Default/Cache"});
  // The last of Linux Chrome's 24 entries: its block starts at 17, and 17 + 23 is 40.
  EXPECT_EQ(specs[12 + 5 + 23].paths.front(),
            root / "xdg/config/google-chrome/extensions_crx_cache");
  // Between the two Linux browsers stand the five browser-wide caches of Edge's first Library
  // root.
  const Spec& linuxEdge = specs[12 + 5 + 24 + 5];
  EXPECT_EQ(linuxEdge.brand, BrowserBrand::edge);
  EXPECT_EQ(linuxEdge.paths,
            std::vector<std::string>{root / "xdg/cache/microsoft-edge/Profile 1/Cache"});

  // Each browser that has run brings both its folders, each after its counterpart.
  const std::vector<std::string> excluded = BrowserCleanupCatalog::userCacheExcludedRoots(folders);
  // The three Linux cache folders are put between the six fixed ones, which is why they stand at
  // 3, 5 and 7. The folders of google-chrome-beta and of Linux Chrome need not exist under the
  // cache folder for this: their config folders are enough.
  ASSERT_EQ(excluded.size(), 6u + 3);
  EXPECT_EQ(excluded[3], root / "xdg/cache/google-chrome");
  EXPECT_EQ(excluded[5], root / "xdg/cache/google-chrome-beta");
  EXPECT_EQ(excluded[7], root / "xdg/cache/microsoft-edge");
  const std::vector<std::string> allowed = BrowserCleanupCatalog::allowedPathPrefixes(folders);
  // The nine excluded roots come first, then the seven Library folders mixed with three config
  // folders. That is why the offsets below count from 9.
  ASSERT_EQ(allowed.size(), 9u + 7 + 3);
  EXPECT_EQ(allowed[9 + 4], root / "xdg/config/google-chrome");
  EXPECT_EQ(allowed[9 + 6], root / "xdg/config/google-chrome-beta");
  EXPECT_EQ(allowed[9 + 8], root / "xdg/config/microsoft-edge");
  for (const Spec& spec : specs) {
    for (const std::string& path : spec.paths) {
      EXPECT_TRUE(PathGate::isUnderComponentPrefixes(path, allowed)) << path;
    }
  }
}

TEST(BrowserCleanupCatalogTests, ChromiumBraveAndVivaldiKeepChromesLayoutInTheirOwnFolders) {
  const TemporaryDirectory root;
  UserFolders folders = UserFolders::defaultsFor(root.makeFolder("home"));
  folders.config = root.makeFolder("xdg/config");
  folders.cache = root.makeFolder("xdg/cache");
  root.makeFolder("xdg/config/chromium/Default");
  root.makeFolder("xdg/cache/chromium/Default");
  // Brave gets only a cache folder and Vivaldi, below, only a config folder, so each kind of root
  // is also tested alone.
  root.makeFolder("xdg/cache/BraveSoftware/Brave-Browser/Profile 2");
  root.makeFolder("xdg/config/vivaldi/Profile 1");
  root.makeFolder("xdg/config/vivaldi/Crashpad");
  const std::vector<Spec> specs = BrowserCleanupCatalog::specs(folders);

  const std::vector<Spec> chromium = specsOf(specs, BrowserBrand::chromium);
  // Five entries from the cache root, nineteen from the config root and five browser-wide caches.
  ASSERT_EQ(chromium.size(), 5u + 19 + 5);
  EXPECT_EQ(chromium.front().paths,
            std::vector<std::string>{root / "xdg/cache/chromium/Default/Cache"});
  EXPECT_EQ(chromium[5].paths,
            std::vector<std::string>{root / "xdg/config/chromium/Default/Cache"});
  const std::vector<Spec> brave = specsOf(specs, BrowserBrand::brave);
  // Five for the cached profile and five browser-wide caches, whose paths lie in a config folder
  // that does not exist here.
  ASSERT_EQ(brave.size(), 5u + 5);
  EXPECT_EQ(
      brave.front().paths,
      std::vector<std::string>{root / "xdg/cache/BraveSoftware/Brave-Browser/Profile 2/Cache"});
  EXPECT_EQ(brave.back().paths,
            std::vector<std::string>{
                root / "xdg/config/BraveSoftware/Brave-Browser/extensions_crx_cache"});
  const std::vector<Spec> vivaldi = specsOf(specs, BrowserBrand::vivaldi);
  EXPECT_EQ(profilesInOrder(vivaldi), std::vector<std::string>{"Profile 1"});
  // Crashpad gives no entries, which leaves Profile 1's nineteen and the five browser-wide caches.
  EXPECT_EQ(vivaldi.size(), 19u + 5);

  // The cache listing leaves their whole folders to the browser step ("BraveSoftware" too, which
  // it would otherwise offer as one entry); each entry lies under an allowed folder.
  const std::vector<std::string> excluded = BrowserCleanupCatalog::userCacheExcludedRoots(folders);
  for (const std::string_view name : {"chromium", "BraveSoftware", "vivaldi"}) {
    EXPECT_NE(std::find(excluded.begin(), excluded.end(),
                        Path::appendingComponent(root / "xdg/cache", name)),
              excluded.end())
        << name;
  }
  const std::vector<std::string> allowed = BrowserCleanupCatalog::allowedPathPrefixes(folders);
  for (const Spec& spec : specs) {
    for (const std::string& path : spec.paths) {
      EXPECT_TRUE(PathGate::isUnderComponentPrefixes(path, allowed)) << path;
    }
  }
  // On the config side the allowed folder is Brave-Browser and not its parent, so a neighbour
  // inside BraveSoftware is refused although the cache listing leaves out the whole parent.
  EXPECT_FALSE(
      PathGate::isUnderComponentPrefixes(root / "xdg/config/BraveSoftware/Other", allowed));
}

TEST(BrowserCleanupCatalogTests, FirefoxOffersOnlyTheCachesOfEachInstallationsProfiles) {
  const TemporaryDirectory root;
  UserFolders folders = UserFolders::defaultsFor(root.makeFolder("home"));
  folders.cache = root.makeFolder("xdg/cache");
  // The package's profiles, in file order not byte order; an absolute one keeps its caches in
  // itself, which no gate allows, and a path leaving the folder is refused.
  root.writeFile("home/.mozilla/firefox/profiles.ini",
                 "[Install4F96D1932A9F858E]\nDefault=zz.default-esr\n\n"
                 "[Profile1]\nName=work\nIsRelative=1\nPath=zz.default-esr\n\n"
                 "[Profile0]\nName=default\nIsRelative=1\nPath=aa.default\nDefault=1\n\n"
                 "[Profile2]\nIsRelative=0\nPath=/mnt/profiles/abs\n\n"
                 "[Profile3]\nIsRelative=1\nPath=../escape\n\n"
                 "[General]\nStartWithLastProfile=1\n");
  // Has no IsRelative key, which must be read as a relative path.
  root.writeFile("home/.var/app/org.mozilla.firefox/.mozilla/firefox/profiles.ini",
                 "[Profile0]\nPath=fp.default\n");
  root.writeFile("home/snap/firefox/common/.mozilla/firefox/profiles.ini",
                 "[Profile0]\nPath=sn.default\nIsRelative=1\n");
  const std::vector<Spec> firefox =
      specsOf(BrowserCleanupCatalog::specs(folders), BrowserBrand::firefox);

  const std::string flatpakCache = root / "home/.var/app/org.mozilla.firefox/cache/mozilla/firefox";
  const std::string snapCache = root / "home/snap/firefox/common/.cache/mozilla/firefox";
  // The package's profiles come first, then those of Flatpak and Snap. Within the package
  // aa.default leads, although its section stands after that of zz.default-esr in the file. The
  // absolute and the escaping path have no entry here.
  const std::vector<std::pair<std::string, std::string>> profiles = {
      {"aa.default", root / "xdg/cache/mozilla/firefox/aa.default"},
      {"zz.default-esr", root / "xdg/cache/mozilla/firefox/zz.default-esr"},
      {"fp.default", flatpakCache + "/fp.default"},
      {"sn.default", snapCache + "/sn.default"}};
  // Four profiles with three cache folders each, 12 entries; profile n starts at index n * 3.
  ASSERT_EQ(firefox.size(), profiles.size() * 3);
  for (std::size_t index = 0; index < profiles.size(); ++index) {
    const auto& [profile, folder] = profiles[index];
    EXPECT_EQ(firefox[index * 3], (Spec{BrowserBrand::firefox,
                                        BrowserDataKind::cache,
                                        "webCache",
                                        profile,
                                        {folder + "/cache2"}}));
    EXPECT_EQ(firefox[index * 3 + 1].paths, std::vector<std::string>{folder + "/startupCache"});
    EXPECT_EQ(firefox[index * 3 + 1].detail, "codeCache");
    EXPECT_EQ(firefox[index * 3 + 2].paths, std::vector<std::string>{folder + "/thumbnails"});
    EXPECT_EQ(firefox[index * 3 + 2].detail, "imageCache");
  }

  // Once their folders are there, the cache listing leaves Firefox's caches alone and the gate
  // lets them through; its profiles, where places.sqlite keeps history and bookmarks, never.
  root.makeFolder("xdg/cache/mozilla/firefox");
  // The cache folders are made only after the entries were listed: the entries came from
  // profiles.ini alone, while the two lists below look at which folders exist.
  root.makeFolder("home/.var/app/org.mozilla.firefox/cache/mozilla/firefox");
  root.makeFolder("home/snap/firefox/common/.cache/mozilla/firefox");
  const std::vector<std::string> excluded = BrowserCleanupCatalog::userCacheExcludedRoots(folders);
  // What is left out is the mozilla folder, the parent of the firefox folder that holds the
  // profiles' caches. Otherwise the general listing could offer the same data a second time.
  for (const std::string& folder :
       {root / "xdg/cache/mozilla", root / "home/.var/app/org.mozilla.firefox/cache/mozilla",
        root / "home/snap/firefox/common/.cache/mozilla"}) {
    EXPECT_NE(std::find(excluded.begin(), excluded.end(), folder), excluded.end()) << folder;
  }
  const std::vector<std::string> allowed = BrowserCleanupCatalog::allowedPathPrefixes(folders);
  for (const auto& [profile, folder] : profiles) {
    EXPECT_TRUE(PathGate::isUnderComponentPrefixes(folder + "/cache2", allowed)) << folder;
  }
  // The first two are profile folders. The third lies in the Flatpak's cache but outside its
  // mozilla folder, and shows that allowing Firefox's caches does not open the rest of that
  // application's cache.
  for (const std::string& profile :
       {root / "home/.mozilla/firefox/aa.default",
        root / "home/.var/app/org.mozilla.firefox/.mozilla/firefox/fp.default",
        root / "home/.var/app/org.mozilla.firefox/cache/fontconfig"}) {
    EXPECT_FALSE(PathGate::isUnderComponentPrefixes(profile, allowed)) << profile;
  }
}

TEST(BrowserCleanupCatalogTests, ProfilesIniNamesItsProfileSectionsWithUsablePaths) {
  using FirefoxProfiles::Profile;
  struct Case {
    const char* name;
    std::string_view text;
    std::vector<Profile> expected;
  };
  // A profile counts when its section is named Profile with a number, its path is present and the
  // path agrees with IsRelative, which defaults to relative. A path with an empty, "." or ".."
  // component is refused as a whole and not normalised, so "x/../../y" cannot lead out of the
  // folder.
  const Case cases[] = {
      {"relative by default, spaces and CRLF tolerated",
       "[Profile0]\r\nName = a\r\nPath = x.default \r\n",
       {{"x.default", true}}},
      {"nested relative path",
       "[Profile0]\nPath=Profiles/x.default\n",
       {{"Profiles/x.default", true}}},
      {"absolute", "[Profile7]\nIsRelative=0\nPath=/data/ff\n", {{"/data/ff", false}}},
      {"no path", "[Profile0]\nName=a\n", {}},
      {"not a profile section", "[Install1]\nPath=x\n[General]\nPath=y\n", {}},
      {"path claims to be relative but is absolute", "[Profile0]\nPath=/x\n", {}},
      {"absolute flag on a relative path", "[Profile0]\nIsRelative=0\nPath=x\n", {}},
      {"dot components", "[Profile0]\nPath=./x\n[Profile1]\nPath=x/../../y\n", {}},
      {"empty path", "[Profile0]\nPath=\n", {}},
      {"empty component", "[Profile0]\nPath=a//b\n", {}},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(FirefoxProfiles::parse(test.text), test.expected) << test.name;
  }
  // A relative path is joined to the given folder; an absolute one ignores it and loses its
  // trailing slash.
  EXPECT_EQ(FirefoxProfiles::folderOf({"x.default", true}, "/h/.mozilla/firefox"),
            "/h/.mozilla/firefox/x.default");
  EXPECT_EQ(FirefoxProfiles::folderOf({"/data/ff/", false}, "/h/.mozilla/firefox"), "/data/ff");
}

TEST(BrowserCleanupCatalogTests, BrandsAndKindsComeOnlyFromTheirExactRawValues) {
  // Raw values match exactly, case included; anything else gives null and not the nearest brand or
  // kind.
  EXPECT_EQ(fromRaw<BrowserBrand>("safari"), BrowserBrand::safari);
  EXPECT_FALSE(fromRaw<BrowserBrand>("Safari").has_value());
  EXPECT_EQ(displayName(BrowserBrand::edge), "Edge");
  EXPECT_EQ(fromRaw<BrowserDataKind>("siteData"), BrowserDataKind::siteData);
  EXPECT_FALSE(fromRaw<BrowserDataKind>("sitedata").has_value());

  // Kinds the catalog never lists still carry their texts and risks.
  const std::optional<BrowserDataKind> cookies = fromRaw<BrowserDataKind>("cookies");
  // Must stop the test on failure, because the optional is dereferenced right after.
  ASSERT_TRUE(cookies.has_value());
  EXPECT_EQ(title(*cookies), "Cookie / 登录态");
  EXPECT_EQ(risk(*cookies), CleanupRisk::caution);
  // Passwords are marked to be skipped, cookies just call for caution, and caches can be rebuilt,
  // so the three kinds must not share one risk.
  EXPECT_EQ(risk(BrowserDataKind::passwords), CleanupRisk::skip);
  EXPECT_EQ(risk(BrowserDataKind::cache), CleanupRisk::rebuild);
}

}  // namespace
}  // namespace corvane
