/*
 * Pins the scanner's path rules without running a scan: the table of cache folders, the extra
 * Linux folders that appear once an application's configuration folder exists, and the two path
 * helpers. The table tests check positions, since entries are laid out family by family and an
 * insertion shifts the indexes after it. cacheTargets takes a home path or a UserFolders value,
 * and the second form lets a test move the configuration folder.
 */
#include <set>

#include <gtest/gtest.h>

#include <CleanupKit/AITools/AIToolCleanupScanner.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane {
namespace {

using AIToolCleanupScanner::CacheTarget;
using testing::TemporaryDirectory;

TEST(AIToolCleanupScannerTests, CacheTargetsListTheFortyOneFoldersInTableOrder) {
  // The count of 41 holds only while /home/a/.config has no folder of a listed Electron
  // application, since such a folder would add entries.
  const std::vector<CacheTarget> targets = AIToolCleanupScanner::cacheTargets("/home/a");
  ASSERT_EQ(targets.size(), 41U);

  std::set<std::string> paths;
  for (const CacheTarget& target : targets) {
    paths.insert(target.path);
  }
  EXPECT_EQ(paths.size(), 41U) << "paths never repeat";

  // Family 1: the outer loop runs over the profiles, the inner one over the caches.
  EXPECT_EQ(targets[0], (CacheTarget{AITool::codex, "/home/a/Library/Caches/Codex/Default/Cache",
                                     "Codex · Default · Cache"}));
  // With two caches per profile, index 3 is profile 3 / 2 = 1 and cache 3 % 2 = 1, the second of
  // each.
  EXPECT_EQ(targets[3],
            (CacheTarget{AITool::codex,
                         "/home/a/Library/Caches/Codex/Default/Partitions/codex-browser-app/"
                         "Code Cache",
                         "Codex · Default/Partitions/codex-browser-app · Code Cache"}));
  // Family 2 names the tool by its display name.
  EXPECT_EQ(targets[6],
            (CacheTarget{AITool::cursor, "/home/a/Library/Application Support/Cursor/Cache",
                         "Cursor · Cache"}));
  // Each application in this family has five caches: Cursor takes 6 to 10 and Claude 11 to 15, so
  // this is Claude's last.
  EXPECT_EQ(targets[15], (CacheTarget{AITool::claude,
                                      "/home/a/Library/Application Support/Claude/DawnWebGPUCache",
                                      "Claude Code · DawnWebGPUCache"}));
  // Four applications with five caches each fill 6 to 25, which makes this the family's last
  // entry.
  EXPECT_EQ(targets[25].tool, AITool::lmstudio);
  // Families 3 and 4.
  EXPECT_EQ(targets[27].path, "/home/a/Library/Application Support/Cursor/CachedExtensionVSIXs");
  // Family 3 is just 26 and 27, so family 4 starts here and its five entries end at 32.
  EXPECT_EQ(targets[28], (CacheTarget{AITool::antigravity,
                                      "/home/a/.gemini/antigravity-browser-profile/Default/Cache",
                                      "Antigravity · Cache"}));
  // Family 5.
  const std::vector<CacheTarget> last(targets.begin() + 33, targets.end());
  // Titles may repeat, as with the two Kimi caches; the path tells such entries apart.
  EXPECT_EQ(last,
            (std::vector<CacheTarget>{
                {AITool::opencode, "/home/a/.cache/opencode", "OpenCode cache"},
                {AITool::gemini, "/home/a/.cache/gemini", "Gemini cache"},
                {AITool::kimi, "/home/a/.cache/kimi", "Kimi cache"},
                {AITool::kimi, "/home/a/Library/Caches/kimi", "Kimi cache"},
                {AITool::ollama, "/home/a/.ollama/logs", "Ollama logs"},
                {AITool::ollama, "/home/a/Library/Caches/ollama", "Ollama cache"},
                {AITool::ollama, "/home/a/Library/Caches/com.electron.ollama", "Ollama cache"},
                {AITool::lmstudio, "/home/a/.lmstudio/server-logs", "LM Studio server logs"}}));
}

TEST(AIToolCleanupScannerTests, AnElectronApplicationsLinuxCachesFollowItsOwnWhenItWasRun) {
  const TemporaryDirectory root;
  const std::string home = root.makeFolder("home");
  // An empty configuration folder is enough to add the Linux entries; the caches below it need not
  // exist.
  root.makeFolder("home/.config/Cursor");
  const std::vector<CacheTarget> targets = AIToolCleanupScanner::cacheTargets(home);
  ASSERT_EQ(targets.size(), 48U) << "Cursor's five browser caches and two cached-data folders";
  EXPECT_EQ(targets[10].path, home + "/Library/Application Support/Cursor/DawnWebGPUCache");
  EXPECT_EQ(targets[11],
            (CacheTarget{AITool::cursor, home + "/.config/Cursor/Cache", "Cursor · Cache"}));
  // Cursor's five Linux caches take 11 to 15 and push Claude's first entry from 11 to 16.
  EXPECT_EQ(targets[16].tool, AITool::claude);
  // Family 2 now ends at 30, so the cached-data folders sit at 31 and 32 under Library and at 33
  // and 34 under .config.
  EXPECT_EQ(targets[34], (CacheTarget{AITool::cursor, home + "/.config/Cursor/CachedExtensionVSIXs",
                                      "Cursor · CachedExtensionVSIXs"}));

  UserFolders folders = UserFolders::defaultsFor(home);
  // home/.config/Cursor still exists but is no longer consulted, so Cursor's additions vanish and
  // LM Studio's five remain: 41 + 5 = 46.
  folders.config = root.makeFolder("xdg/config");
  root.makeFolder("xdg/config/LM Studio");
  const std::vector<CacheTarget> elsewhere = AIToolCleanupScanner::cacheTargets(folders);
  ASSERT_EQ(elsewhere.size(), 46U);
  EXPECT_EQ(elsewhere[26].path, root / "xdg/config/LM Studio/Cache");
}

TEST(AIToolCleanupScannerTests, PhysicalPathOnlyStandardisesWithoutAPrivatePrefix) {
  // A .. removes the component before it, a . and a trailing slash drop out, and the root keeps
  // its slash.
  for (const auto& [path, expected] :
       std::vector<std::pair<std::string, std::string>>{{"/tmp", "/tmp"},
                                                        {"/var/folders/x", "/var/folders/x"},
                                                        {"/tmp/../etc", "/etc"},
                                                        {"/tmpfoo/./a/", "/tmpfoo/a"},
                                                        {"/", "/"}}) {
    EXPECT_EQ(AIToolCleanupScanner::physicalPath(path), expected) << path;
  }
}

TEST(AIToolCleanupScannerTests, APhysicalPathExistsWithoutALinkAnywhereAlongIt) {
  const TemporaryDirectory root;
  const std::string file = root.writeFile("real/folder/file");
  root.makeLink("alias", root / "real");
  root.makeLink("real/folder/link", file);

  EXPECT_TRUE(AIToolCleanupScanner::isPhysical("/"));
  EXPECT_TRUE(AIToolCleanupScanner::isPhysical(file));
  EXPECT_TRUE(AIToolCleanupScanner::isPhysical(root / "real/./folder/"));
  // The .. row is refused although it leads back to a real folder. The last row holds a null byte:
  // a plain lstat would stop reading there and find the existing file, so the whole string has to
  // be checked.
  for (const std::string& path :
       {std::string("relative/file"), root / "real/../real/folder", root / "real/missing",
        root / "alias/folder/file", root / "real/folder/link", std::string(file + '\0' + "x")}) {
    EXPECT_FALSE(AIToolCleanupScanner::isPhysical(path)) << path;
  }
}

}  // namespace
}  // namespace corvane
