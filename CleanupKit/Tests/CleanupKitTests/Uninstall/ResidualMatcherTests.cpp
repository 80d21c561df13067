/*
 * Runs ResidualMatcher against a temporary home folder and checks which leftovers it lists for an
 * application, with what kind, note and size. Most tests write files under that home, describe an
 * InstalledApp by name and identifier, and search through the fixture's context. The rows come
 * from exact candidate paths and from a scan of the folders, and are then folded and sorted. The
 * last tests call the sizing and folding steps directly. Row counts include the application's own
 * bundle row, so a count of 1 means that nothing else was claimed.
 */
#include <algorithm>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include <CleanupKit/PathRules/PathGate.hpp>
#include <CleanupKit/Uninstall/ResidualMatcher.hpp>
#include <CleanupKit/Uninstall/UninstallTargetIdentity.hpp>
#include <CleanupTestSupport/AppFixture.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/UUID.hpp>

namespace corvane {
namespace {

using testing::AppFixture;
using testing::TemporaryDirectory;

constexpr auto strict = ResidualMatchSensitivity::strict;
constexpr auto enhanced = ResidualMatchSensitivity::enhanced;

class ResidualMatcherTests : public ::testing::Test {
 protected:
  // Must stay declared before fixture, which is constructed from it and destroyed ahead of it.
  TemporaryDirectory root;
  AppFixture fixture{root};

  // The bundle row takes its size from the 4096 given here, not from disk. That is more than the
  // 300 and 700 bytes of data in the tests that index rows, so the bundle keeps index 0 in a
  // largest-first order.
  [[nodiscard]] InstalledApp app(std::string name, std::string bundleID) const {
    return InstalledApp(std::move(name), std::move(bundleID),
                        fixture.applications() + "/Photo Tool.app", "1.0", 4096, 0, false, true);
  }
  // A file of `bytes` logical bytes at home/relative.
  std::string file(std::string_view relative, std::size_t bytes = 10) const {
    return root.writeFile("home/" + std::string(relative), std::string(bytes, 'x'));
  }
  std::string folder(std::string_view relative) const {
    return root.makeFolder("home/" + std::string(relative));
  }
  std::vector<ResidualItem> find(const InstalledApp& target,
                                 ResidualMatchSensitivity sensitivity = enhanced,
                                 const ResidualMatcher::CancellationCheck& isCancelled = {}) const {
    return ResidualMatcher::findResiduals(target, sensitivity, isCancelled, fixture.context);
  }
  // Returns a pointer into the caller's vector, or null when no row has exactly this path. The
  // vector must be kept in a variable for as long as the pointer is used.
  static const ResidualItem* rowAt(const std::vector<ResidualItem>& rows, const std::string& path) {
    const auto found = std::find_if(rows.begin(), rows.end(),
                                    [&](const ResidualItem& row) { return row.path == path; });
    return found == rows.end() ? nullptr : &*found;
  }
};

TEST_F(ResidualMatcherTests, AnApplicationWithoutDataHasOnlyItsSelectedBundleRow) {
  const InstalledApp target = app("Photo Tool", "com.example.phototool");
  const std::vector<ResidualItem> rows = find(target);
  ASSERT_EQ(rows.size(), 1U);
  EXPECT_EQ(rows[0].path, target.path);
  EXPECT_EQ(rows[0].kind, ResidualKind::appBundle);
  EXPECT_EQ(rows[0].bytes, 4096U);
  EXPECT_TRUE(rows[0].isSelected);
  EXPECT_EQ(rows[0].note, "主程序包 · 卸掉后应用不可用（默认勾选 · 进废纸篓）");
  EXPECT_TRUE(UUID::fromString(rows[0].id).has_value());
  // Ids are made anew in each search, so they cannot be used to recognise a row across two
  // searches.
  EXPECT_NE(find(target)[0].id, rows[0].id);
}

TEST_F(ResidualMatcherTests, AnExactCandidateAlsoFoundByTheScanGivesOneRowWithItsOwnNote) {
  const std::string caches = file("Library/Caches/com.example.phototool/a.db", 300);
  // Hidden, so its 5000 bytes stay out of the folder's size, which is expected to be 300.
  file("Library/Caches/com.example.phototool/.hidden", 5000);
  const std::string plist = file("Library/Preferences/com.example.phototool.plist", 20);
  const std::vector<ResidualItem> rows = find(app("Photo Tool", "com.example.phototool"));
  // The bundle, the cache folder and the plist. The cache folder is reached both as an exact
  // candidate and by the scan; listing it twice would give 4.
  ASSERT_EQ(rows.size(), 3U);
  const std::string cacheFolder = Path::deletingLastComponent(caches);
  EXPECT_EQ(rows[1].path, cacheFolder);
  EXPECT_EQ(rows[1].kind, ResidualKind::cache);
  // The exact candidate's note wins over the scan's wording, which is 缓存 · 可重建 for a cache folder
  // found by name.
  EXPECT_EQ(rows[1].note, "应用缓存，可重建");
  EXPECT_EQ(rows[1].bytes, 300U);
  EXPECT_FALSE(rows[1].isSelected);
  EXPECT_EQ(rows[2].path, plist);
  EXPECT_EQ(rows[2].note, "偏好设置 · 默认保留");
}

TEST_F(ResidualMatcherTests, ScannedEntriesAreAdmittedByOwnershipHelperParentOrName) {
  struct Case {
    std::string entry;  // under the home; a trailing "/" makes a folder
    std::string name;
    std::string bundleID;
    ResidualMatchSensitivity sensitivity;
    std::optional<ResidualKind> kind;  // nothing: not listed
  };
  // Enhanced matching adds two ways in. The name rule drops a version, so Photo Tool 2.1 finds
  // Photo_Tool, yet pix and docker are not claimed by name. The helper rule drops the last part of
  // an identifier: com.example.editor.Helper leads to com.example.editor, while
  // example.editor.helper would leave only two parts and finds nothing. Strict matching still
  // accepts an identifier with a further suffix, as in com.example.pt.extra.plist. In Preferences
  // a folder is not listed even when it bears the exact identifier.
  const std::vector<Case> cases = {
      {"Library/Application Support/photo-tool/", "Photo Tool", "com.example.pt", enhanced,
       ResidualKind::support},
      {"Library/Application Support/Photo_Tool/", "Photo Tool 2.1", "com.example.pt", enhanced,
       ResidualKind::support},
      // The ownership rules know no version: only the name rule strips it.
      {"Library/Application Support/photo-tool/", "Photo Tool 2.1", "com.example.pt", strict, {}},
      {"Library/Application Support/pix/", "Pix", "com.example.pt", enhanced, {}},
      {"Library/Application Support/docker/", "Docker 4.2", "com.example.pt", enhanced, {}},
      {"Library/Logs/Photo Tool/", "Photo Tool", "com.example.pt", enhanced, ResidualKind::logs},
      {"Library/Preferences/com.example.pt.extra.plist", "Photo Tool", "com.example.pt", strict,
       ResidualKind::preferences},
      {"Library/Preferences/com.example.pt/", "Photo Tool", "com.example.pt", enhanced, {}},
      {"Library/Preferences/photo-tool/", "Photo Tool", "com.example.pt", enhanced, {}},
      // The name rule stays out of the roots that only identifiers attribute.
      {"Library/Containers/photo-tool/", "Photo Tool 2.1", "com.example.pt", enhanced, {}},
      {"Library/Group Containers/PhotoTool/", "Photo Tool 2.1", "com.example.pt", enhanced, {}},
      {"Library/LaunchAgents/phototool/", "Photo Tool 2.1", "com.example.pt", enhanced, {}},
      {"Library/Application Scripts/Photo Tool/", "Photo Tool 2.1", "com.example.pt", enhanced, {}},
      {"Library/Caches/com.example.editor/", "Editor Helper", "com.example.editor.Helper", enhanced,
       ResidualKind::cache},
      {"Library/Caches/com.example.editor/",
       "Editor Helper",
       "com.example.editor.Helper",
       strict,
       {}},
      {"Library/Caches/example.editor/", "Editor Helper", "example.editor.helper", enhanced, {}},
      {"Library/LaunchAgents/com.example.editor.plist", "Editor Helper", "com.example.editor.agent",
       enhanced, ResidualKind::other},
  };
  for (const Case& check : cases) {
    // A new home for each case, so that entries from earlier cases cannot add rows or satisfy a
    // later lookup.
    TemporaryDirectory caseRoot;
    const AppFixture caseFixture(caseRoot);
    // The trailing slash only marks a folder and is cut off before the path is built, because
    // rowAt compares whole strings.
    const std::string path =
        check.entry.ends_with('/')
            ? caseRoot.makeFolder("home/" + check.entry.substr(0, check.entry.size() - 1))
            : caseRoot.writeFile("home/" + check.entry, "x");
    const InstalledApp target(check.name, check.bundleID, caseFixture.applications() + "/P.app",
                              "1.0", 0, 0, false, true);
    const std::vector<ResidualItem> rows =
        ResidualMatcher::findResiduals(target, check.sensitivity, {}, caseFixture.context);
    const ResidualItem* row = rowAt(rows, path);
    // One check covers both directions: a row that should be there but is missing, and a row that
    // should not be there. The first mismatch ends the whole test.
    ASSERT_EQ(row != nullptr, check.kind.has_value()) << check.entry << " " << check.bundleID;
    if (row != nullptr) {
      EXPECT_EQ(row->kind, *check.kind) << check.entry;
      // The bundle and this entry, and no second row for a neighbouring or enclosing folder.
      EXPECT_EQ(rows.size(), 2U) << check.entry;
    }
  }
}

TEST_F(ResidualMatcherTests, DataInTheLinuxFoldersComesWithTheKindOfItsLibraryCounterpart) {
  struct Expected {
    std::string path;
    ResidualKind kind;
    std::string note;
  };
  // Filling this table also creates the entries on disk, so it has to come before the search. The
  // way an entry is matched can change its kind: under .config the identifier gives preferences,
  // while the name gives support.
  const std::vector<Expected> expected = {
      {folder(".cache/com.example.pt"), ResidualKind::cache, "应用缓存，可重建"},
      {folder(".cache/photo-tool"), ResidualKind::cache, "缓存 · 可重建"},
      {folder(".local/state/com.example.pt"), ResidualKind::logs, "应用日志"},
      {folder(".config/com.example.pt"), ResidualKind::preferences, "偏好设置 · 默认保留"},
      {folder(".config/Photo Tool"), ResidualKind::support, "应用支持文件（按名）· 默认保留"},
      {folder(".local/share/com.example.pt"), ResidualKind::support, "应用支持文件 · 默认保留"},
      {folder(".local/share/photo_tool"), ResidualKind::support, "支持文件 · 默认保留"},
      {folder(".var/app/com.example.pt"), ResidualKind::containers, "沙盒容器 · 默认保留"},
      {file(".config/autostart/com.example.pt.desktop"), ResidualKind::other,
       "用户 LaunchAgent · 默认保留"},
  };
  // Unrelated data, and the names that only an identifier may claim.
  folder(".config/Notes Keeper");
  // Shares the com.example prefix with the target, which is not enough to belong to it.
  folder(".local/share/com.example.other");
  folder(".var/app/photo-tool");
  file(".config/autostart/photo-tool.desktop");
  // Has the right identifier but lacks the .desktop suffix, so it is not taken for an autostart
  // entry.
  file(".config/autostart/com.example.pt");

  const InstalledApp target = app("Photo Tool", "com.example.pt");
  const std::vector<ResidualItem> rows = find(target);
  // Nine expected entries and the bundle make 10; any of the decoys above being claimed would
  // raise the count.
  EXPECT_EQ(rows.size(), expected.size() + 1);
  const UninstallTargetIdentity identity(target.bundleIdentifier, target.name, target.path, {});
  for (const Expected& entry : expected) {
    const ResidualItem* row = rowAt(rows, entry.path);
    ASSERT_NE(row, nullptr) << entry.path;
    EXPECT_EQ(row->kind, entry.kind) << entry.path;
    EXPECT_EQ(row->note, entry.note) << entry.path;
    // What the preview lists is what the move lets through.
    EXPECT_TRUE(PathGate::isSafeForUninstall(row->path, identity, fixture.context)) << entry.path;
  }
}

TEST_F(ResidualMatcherTests, ALinuxFolderSharedByEveryApplicationIsNoApplicationsOwn) {
  file(".local/share/Trash/files/letter.txt");
  file(".local/share/keyrings/login.keyring");
  file(".local/share/applications/keyrings.desktop");
  file(".cache/keyring-A1B2/control");
  file(".config/autostart/other.desktop");
  file(".config/systemd/user/keyrings.service");
  // Each name or identifier here equals, or comes close to, a folder or file that belongs to the
  // desktop as a whole. Even an exact match such as keyring-A1B2 under .cache must leave just the
  // bundle row.
  for (const auto& [name, bundleID] : std::vector<std::pair<std::string, std::string>>{
           {"Trash", "keyrings"},
           {"Keyrings", "Trash"},
           {"Autostart", "applications"},
           {"Systemd", "keyring-A1B2"},
       }) {
    const std::vector<ResidualItem> rows = find(app(name, bundleID));
    EXPECT_EQ(rows.size(), 1U) << name << " " << bundleID << " "
                               << (rows.size() > 1 ? rows[1].path : "");
  }
}

TEST_F(ResidualMatcherTests, HostileIdentifiersAndNamesNameNoPathOutsideTheirFolder) {
  // These files give the crafted values something real to hit; with nothing on disk the test would
  // pass for the wrong reason. Joined to Library/Caches, the identifier ../../Documents would lead
  // to this Documents folder, and an empty one to Caches itself. The name Other App/Data would
  // reach into another application's folder.
  file("Documents/letter.txt");
  file("Library/Caches/other.cache/file");
  file("Library/Application Support/Other App/Data/file");
  file("Library/Preferences/x.plist");
  struct Case {
    std::string name;
    std::string bundleID;
  };
  for (const Case& check : std::vector<Case>{
           {"Photo Tool", ""},
           {"Photo Tool", "."},
           {"Photo Tool", ".."},
           {"Photo Tool", "../../Documents"},
           {"Photo Tool", "com.example.pt/../.."},
           {"Other App/Data", "com.example.pt"},
           {"..", "com.example.pt"},
           {"", "com.example.pt"},
       }) {
    const std::vector<ResidualItem> rows = find(app(check.name, check.bundleID));
    EXPECT_EQ(rows.size(), 1U) << "'" << check.name << "' '" << check.bundleID << "' "
                               << (rows.size() > 1 ? rows[1].path : "");
  }
}

TEST_F(ResidualMatcherTests, ContainersAndMediaLibrariesComeWithTheirNotes) {
  // The folder is named by a UUID, so only the identifier in its metadata ties it to the
  // application.
  const std::string container =
      fixture.homePath("Library/Containers/6F1C2D3E-4A5B-4C6D-8E9F-0A1B2C3D4E5F");
  fixture.writeContainerMetadata(container, {{"MCMMetadataIdentifier", "com.apple.Music"}});
  const std::string music = folder("Music/Music");
  // Gives the music folder its size, and with it the place ahead of the container in the rows
  // below.
  file("Music/Music/song.m4a", 700);
  const std::vector<ResidualItem> rows = find(app("Music", "com.apple.Music"));
  ASSERT_EQ(rows.size(), 3U);
  EXPECT_EQ(rows[1].path, music);
  EXPECT_EQ(rows[1].kind, ResidualKind::mediaLibrary);
  EXPECT_EQ(rows[1].note, "音乐媒体目录 · 默认保留");
  EXPECT_EQ(rows[2].path, container);
  EXPECT_EQ(rows[2].kind, ResidualKind::containers);
  // The other identifier's libraries stay out.
  EXPECT_EQ(find(app("Music", "com.apple.music")).size(), 2U);
}

TEST_F(ResidualMatcherTests, CancellationReturnsTheRowsSoFarFoldedAndSorted) {
  file("Library/Caches/com.example.pt/a", 30);
  file("Library/Logs/com.example.pt/a", 300);
  file("Library/Application Support/photo-tool/a", 3000);
  const InstalledApp target = app("Photo Tool", "com.example.pt");
  int asked = 0;
  // Answers yes on the first call. The single call shows that the matcher stops asking once it is
  // told to stop.
  const std::vector<ResidualItem> rows = find(target, enhanced, [&] { return ++asked > 0; });
  EXPECT_EQ(asked, 1);
  // The bundle and the two folders named by the identifier are already collected when the check is
  // first asked. The photo-tool folder, which only the scan finds by name, is missing here and
  // appears as the fourth row in the full search. Even a cut-off result is sorted: 300 bytes of
  // logs come before 30 of cache.
  ASSERT_EQ(rows.size(), 3U);
  EXPECT_EQ(rows[0].path, target.path);
  EXPECT_EQ(rows[1].path, fixture.homePath("Library/Logs/com.example.pt"));
  EXPECT_EQ(rows[2].path, fixture.homePath("Library/Caches/com.example.pt"));
  EXPECT_EQ(find(target).size(), 4U);
}

TEST_F(ResidualMatcherTests, ATreeOverTheEntryLimitCountsItsFirstEntries) {
  const std::string cache = folder("Library/Caches/com.example.pt");
  // Five files more than the limit, one byte each, so the byte total equals the number of files
  // counted. A tree that is too large yields a partial size, not zero or an error.
  for (std::size_t index = 0; index < ResidualMatcher::quickSizeEntryLimit + 5; ++index) {
    const std::string path = cache + "/f" + std::to_string(index);
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(::write(descriptor, "x", 1), 1);
    ::close(descriptor);
  }
  const std::vector<ResidualItem> rows = find(app("Photo Tool", "com.example.pt"));
  const ResidualItem* row = rowAt(rows, cache);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->bytes, ResidualMatcher::quickSizeEntryLimit);
}

TEST_F(ResidualMatcherTests, QuickSizeCountsVisibleRegularFilesWithoutFollowingLinks) {
  const std::string top = root.makeFolder("tree");
  root.writeFile("tree/a", std::string(100, 'x'));
  root.writeFile("tree/sub/b", std::string(20, 'x'));
  root.writeFile("tree/.hidden", std::string(1000, 'x'));
  root.writeFile("tree/.cache/c", std::string(1000, 'x'));
  const std::string outside = root.writeFile("outside/big", std::string(5000, 'x'));
  root.makeLink("tree/link", outside);
  root.makeLink("tree/folderLink", root / "outside");
  // 100 + 20. The hidden file, everything below the hidden folder and both links add nothing.
  EXPECT_EQ(ResidualMatcher::quickSize(top), 120U);
  EXPECT_EQ(ResidualMatcher::quickSize(outside), 5000U);
  // A link given as the starting point is not followed either. Zero is also the answer for a
  // missing path, so it does not prove that something exists.
  EXPECT_EQ(ResidualMatcher::quickSize(root / "tree/link"), 0U);
  EXPECT_EQ(ResidualMatcher::quickSize(root / "tree/folderLink"), 0U);
  EXPECT_EQ(ResidualMatcher::quickSize(root / "missing"), 0U);
}

TEST_F(ResidualMatcherTests, NestedRowsFoldIntoTheOutermostFolderThenSortBySize) {
  root.makeFolder("t/a/b");
  root.makeLink("t/link", root / "t/a");
  // Uses the relative path as the id, so the expected order below can be read as paths.
  auto row = [&](std::string_view relative, std::uint64_t bytes) {
    return ResidualItem(std::string(relative), root / relative, ResidualKind::other, bytes,
                        std::nullopt, "n");
  };
  // t/a/b goes because t/a contains it, and t/a keeps its own 10 bytes without gaining the 99.
  // t/link/x goes too, since the link leads into t/a, although its text does not start with that
  // path. The two t/ccc rows both stay: equal paths do not count as nested.
  const std::vector<ResidualItem> folded = ResidualMatcher::filterSubpaths({
      row("t/a/b", 99),
      row("t/a", 10),
      row("t/bb", 10),
      row("t/c", 10),
      row("t/link/x", 500),
      row("t/ccc", 20),
      row("t/ccc", 20),
  });
  std::vector<std::string> ids;
  for (const ResidualItem& item : folded) {
    ids.push_back(item.id);
  }
  // Largest first. Among the three rows of 10 bytes the shorter path leads, which puts t/c before
  // t/bb against alphabetical order.
  EXPECT_EQ(ids, (std::vector<std::string>{"t/ccc", "t/ccc", "t/a", "t/c", "t/bb"}));
}

}  // namespace
}  // namespace corvane
