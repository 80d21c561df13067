#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <CleanupKit/PathRules/PathGate.hpp>
#include <PlatformKit/Text.hpp>

#include "PathGateFixture.hpp"

namespace corvane {
namespace {

using testing::PathGateFixture;
using testing::TemporaryDirectory;

using Case = testing::GateCase;

// One home with every kind of place the gates tell apart.
class PathGateTrashTests : public ::testing::Test {
 protected:
  TemporaryDirectory root;
  // Built from root, so it has to be declared after it.
  PathGateFixture fixture{root};

  void SetUp() override {
    root.writeFile("home/Library/Caches/App/blob");
    root.writeFile("home/Documents/report.txt");
    root.writeFile("home/Projects/main.c");
    root.writeFile("home/Music/song.m4a");
    // The four links cover the ways a target can lie: inside the accepted folder, in a personal
    // folder, in an ordinary folder of the home, and at a path that does not exist.
    root.makeLink("home/Library/Caches/inside", fixture.homePath("Library/Caches/App"));
    root.makeLink("home/Library/Caches/to-documents", fixture.homePath("Documents/report.txt"));
    root.makeLink("home/Library/Caches/to-projects", fixture.homePath("Projects/main.c"));
    root.makeLink("home/Library/Caches/dangling", fixture.homePath("nowhere/gone"));
    // This container and the group container below are accepted for their cache folders. The
    // com.example.app container has a Caches folder too but is refused, so a folder name alone
    // opens no container.
    root.writeFile("home/Library/Containers/com.docker.docker/Data/cache/layer");
    root.writeFile("home/Library/Containers/com.example.app/Data/Library/Caches/x");
    root.writeFile("home/Library/Group Containers/group.com.docker/Caches/index");
    root.writeFile("home/Library/Saved Application State/com.example.savedState/data");
    root.writeFile("home/Library/Application Support/CrashReporter/report.plist");
    root.writeFile("home/Library/Application Support/Google/Chrome/Default/Cache/data_0");
    root.writeFile("home/Library/Application Support/Google/Chrome/Default/Cookies");
    root.writeFile("home/Library/Application Support/Google/Chrome/Default/Login Data");
    root.writeFile("home/Library/Preferences/com.example.plist");
    root.writeFile("home/.codex/sessions/today.jsonl");
    root.writeFile("home/.local/share/Trash/files/old.txt");
    root.writeFile("home/.local/share/Trash/info/old.txt.trashinfo");
    // These files stand under root's system folder, which plays the part of "/". The scratch file
    // is written under private/tmp and later also asked for as /tmp/scratch.
    root.writeFile("system/private/tmp/scratch");
    root.writeFile("system/var/folders/T/item");
    root.writeFile("system/var/log/system.log");
    root.writeFile("system/Applications/Tool.app/Contents/Info.plist");
  }

  void expectDecisions(const std::vector<Case>& cases,
                       const std::optional<std::string>& home = std::nullopt) const {
    fixture.expectDecisions(cases, home);
  }
};

TEST_F(PathGateTrashTests, AllowListsAcceptTheirFoldersOnlyWhileLinksStayInside) {
  // In each row the first flag is the scan decision and the second the Trash decision. The path
  // with two parent steps shows why the text is tidied before matching:
  // Library/Caches/App/../../Preferences begins inside an accepted folder but ends at
  // Library/Preferences. COOKIES names a file that was not created, so its refusal rests on the
  // name in any letter case, even below Library/Caches.
  expectDecisions({
      {fixture.homePath("Library/Caches"), true, true},
      {fixture.homePath("Library/Caches/App/blob"), true, true},
      {fixture.homePath("Library/Caches/inside"), true, true},
      {fixture.homePath("Library/Caches/inside/blob"), true, true},
      {fixture.homePath("Library/Caches/to-documents"), false, false},
      {fixture.homePath("Library/Caches/to-projects"), false, false},
      {fixture.homePath("Library/Caches/dangling"), false, false},
      {fixture.homePath("Library/Caches/App/../../Preferences/com.example.plist"), false, false},
      {fixture.homePath("Library/Preferences/com.example.plist"), false, false},
      {fixture.homePath("Documents/report.txt"), false, false},
      {fixture.homePath("Projects/main.c"), false, false},
      // Tool caches inside container folders are reachable, the containers otherwise are not.
      {fixture.homePath("Library/Containers/com.docker.docker/Data/cache/layer"), true, true},
      {fixture.homePath("Library/Group Containers/group.com.docker/Caches/index"), true, true},
      {fixture.homePath("Library/Containers/com.example.app/Data/Library/Caches/x"), false, false},
      {fixture.systemPath("/Applications/Tool.app"), false, false},
      // Application state and tool data may go to the Trash but are not junk to scan.
      {fixture.homePath("Library/Saved Application State/com.example.savedState"), false, true},
      {fixture.homePath(".codex/sessions"), false, true},
      {fixture.homePath("Library/Application Support/CrashReporter/report.plist"), true, true},
      {fixture.homePath("Library/Application Support/Google/Chrome/Default/Cache/data_0"), true,
       true},
      {fixture.homePath("Library/Application Support/Google/Chrome/Default/Cookies"), false, false},
      {fixture.homePath("Library/Application Support/Google/Chrome/Default/Login Data"), false,
       false},
      {fixture.homePath("Library/Caches/App/COOKIES"), false, false},
  });
}

TEST_F(PathGateTrashTests, SystemLocationsAreLookedUpUnderTheSystemRootAndTheirLinks) {
  expectDecisions({
      // "/tmp" links to "/private/tmp": both names of one file pass.
      {fixture.systemPath("/tmp/scratch"), true, true},
      {root / "system/private/tmp/scratch", true, true},
      // "/private/var/log" and "/var/log" are one place.
      {fixture.systemPath("/private/var/log/system.log"), true, true},
      {fixture.systemPath("/var/log/system.log"), true, true},
      {fixture.systemPath("/var/folders/T/item"), true, true},
      {"/var/log/syslog", false, false},
      {"/tmp/anything", false, false},
  });
}

TEST_F(PathGateTrashTests, TheTrashFolderItsParentsAndItsInfoFolderAreNeverItems) {
  // A parent such as .local is refused because moving it would take the Trash along with it. The
  // info folder is refused together with its contents, whereas below the files folder the entries
  // pass.
  expectDecisions({
      {fixture.trash() + "/old.txt", true, true},
      {fixture.trash(), false, false},
      {fixture.homePath(".local/share/Trash"), false, false},
      {fixture.homePath(".local/share/Trash/info"), false, false},
      {fixture.homePath(".local/share/Trash/info/old.txt.trashinfo"), false, false},
      {fixture.homePath(".local/share"), false, false},
      {fixture.homePath(".local"), false, false},
  });
  // Also when the temporary folder holds the Trash.
  fixture.context.temporaryDirectory = fixture.homePath(".local");
  // The .local/state row proves that the new temporary folder is in force, as that path passes
  // without even existing. .local/share lies inside the same folder but holds the Trash, so it
  // stays refused.
  expectDecisions({
      {fixture.homePath(".local/state"), true, true},
      {fixture.homePath(".local/share"), false, false},
      {fixture.homePath(".local/share/Trash/info/old.txt.trashinfo"), false, false},
  });
}

TEST_F(PathGateTrashTests, NothingBesideTheFilesFolderOfTheTrashIsAnItemForAnyRule) {
  // 200 * 1024 * 1024 is 209,715,200 bytes. It must not fall below the large-file threshold, or
  // the refusals below would come from the size and prove nothing about the place.
  constexpr std::uint64_t large = 200ULL * 1024 * 1024;
  const std::string trashHolder = fixture.homePath(".local/share/Trash");
  PathGateFixture::sparseFile(trashHolder + "/directorysizes", large);
  PathGateFixture::sparseFile(trashHolder + "/expunged/x", large);
  PathGateFixture::sparseFile(trashHolder + "/info/x.trashinfo", large);
  PathGateFixture::sparseFile(fixture.trash() + "/movie.mkv", large);
  // Same size elsewhere in the large-file folders: the size alone would qualify.
  PathGateFixture::sparseFile(fixture.homePath(".local/share/game/assets.pak"), large);
  // Through this link a bookkeeping file has a path written inside Downloads, so the refusal has
  // to come from where the path resolves.
  root.makeLink("home/Downloads/trash-link", trashHolder);
  struct RuleCase {
    std::string path;
    bool scan;
    bool trash;
    bool largeFile;
  };
  // The assets.pak row is the counterpart: with the same size, and also under .local/share, it
  // passes the large-file rule and therefore the Trash gate, though it is no junk to scan.
  for (const auto& [path, scan, trash, largeFile] : std::vector<RuleCase>{
           {trashHolder + "/directorysizes", false, false, false},
           {trashHolder + "/expunged", false, false, false},
           {trashHolder + "/expunged/x", false, false, false},
           {trashHolder + "/info/x.trashinfo", false, false, false},
           {fixture.homePath("Downloads/trash-link/directorysizes"), false, false, false},
           {fixture.homePath("Downloads/trash-link/expunged/x"), false, false, false},
           {fixture.homePath(".local/share/game/assets.pak"), false, true, true},
           // Items strictly below the files folder stay items of the Trash rule.
           {fixture.trash() + "/movie.mkv", true, true, true},
       }) {
    EXPECT_EQ(PathGate::isPathAllowedForScan(path, std::nullopt, fixture.context), scan) << path;
    EXPECT_EQ(PathGate::isSafeToTrash(path, std::nullopt, fixture.context), trash) << path;
    // None of these paths is a container, so the orphan gate has to give the same answer as the
    // general gate, even with no list of installed apps.
    EXPECT_EQ(PathGate::isSafeOrphanToTrash(path, std::nullopt, std::nullopt, fixture.context),
              trash)
        << path;
    EXPECT_EQ(PathGate::isAllowedLargeFileTrashPath(path, std::nullopt, fixture.context), largeFile)
        << path;
  }
  // A disk image kept in the Trash's bookkeeping, with that folder inside Downloads.
  fixture.context.dataHome = fixture.homePath("Downloads/data");
  // Both images have the same name and size, so the place alone decides. With dataHome moved, the
  // Trash lies at Downloads/data/Trash, and its expunged folder is refused although it is inside
  // Downloads.
  PathGateFixture::sparseFile(fixture.homePath("Downloads/data/Trash/expunged/setup.dmg"), large);
  PathGateFixture::sparseFile(fixture.homePath("Downloads/setup.dmg"), large);
  EXPECT_FALSE(PathGate::isSafeInstallerPackageTrashPath(
      fixture.homePath("Downloads/data/Trash/expunged/setup.dmg"), std::nullopt, std::nullopt,
      fixture.context));
  EXPECT_TRUE(PathGate::isSafeInstallerPackageTrashPath(
      fixture.homePath("Downloads/setup.dmg"), std::nullopt, std::nullopt, fixture.context));
}

TEST_F(PathGateTrashTests, TopFoldersAreNeverMovedWholeInAnyLetterCase) {
  // A temporary folder at the system root would otherwise accept its top folders.
  root.writeFile("system/Library/Vendor/data");
  // With this setting the Vendor file passes, which shows that the paths refused below lie in an
  // accepted folder and are stopped by the rule for top folders.
  fixture.context.temporaryDirectory = root / "system";
  expectDecisions({{root / "system/Library/Vendor/data", true, true}});
  // Spellings such as LIBRARY and documents need not exist on disk. They are refused by name,
  // because on a file system that ignores case they would mean the real folder.
  for (const std::string& path : {
           root / "system",
           root / "system/Library",
           root / "system/LIBRARY",
           root / "system/applications",
           root / "system/Users",
           fixture.home(),
           fixture.homePath("Library"),
           fixture.homePath("documents"),
           fixture.homePath("DOWNLOADS"),
           fixture.homePath("Desktop"),
           fixture.homePath("Pictures"),
           fixture.homePath("Movies"),
           fixture.homePath("MUSIC"),
       }) {
    EXPECT_FALSE(PathGate::isSafeToTrash(path, std::nullopt, fixture.context)) << path;
  }
}

TEST_F(PathGateTrashTests, AHostileTemporaryFolderNeverWidensTheGate) {
  root.makeLink("home-link", fixture.home());
  // The values are the root of the file system, the home, a folder that holds the home, a link to
  // the home and a relative path. Taking one of the first four at its word would turn song.m4a and
  // main.c into junk, since both lie below it.
  for (const std::string& temporary :
       {std::string("/"), fixture.home(), root.path(), root / "home-link", std::string("tmp")}) {
    fixture.context.temporaryDirectory = temporary;
    expectDecisions({
        {fixture.homePath("Music/song.m4a"), false, false},
        {fixture.homePath("Projects/main.c"), false, false},
        {fixture.homePath("Library/Caches/App/blob"), true, true},
        // The system's own "/tmp" stands in for it.
        {fixture.systemPath("/tmp/scratch"), true, true},
    });
  }
  // An ordinary temporary folder of the user is a junk location.
  fixture.context.temporaryDirectory = fixture.homePath("tmp");
  // This folder lies inside the home without containing it, so it is accepted where the values
  // above were not.
  root.writeFile("home/tmp/build.o");
  expectDecisions({{fixture.homePath("tmp/build.o"), true, true}});
}

TEST_F(PathGateTrashTests, LaunchAgentPropertyListsPassOnlyAsEntriesOfTheirFolder) {
  root.writeFile("home/Library/LaunchAgents/com.example.agent.plist");
  root.writeFile("home/Library/LaunchAgents/notes.txt");
  root.writeFile("home/Library/LaunchAgents/disabled/old.plist");
  root.writeFile("home/Documents/mine.plist");
  // The entry is named like a property list and lies directly in the folder, so it passes although
  // its target is a source file: moving it moves the link and leaves main.c alone.
  root.makeLink("home/Library/LaunchAgents/linked.plist", fixture.homePath("Projects/main.c"));
  root.makeLink("home/Documents/agent.plist",
                fixture.homePath("Library/LaunchAgents/com.example.agent.plist"));
  root.makeLink("home/Documents/agents", fixture.homePath("Library/LaunchAgents"));
  // The reverse case: the target is a property list, but the entry's own name ends in .txt, so it
  // is refused.
  root.makeLink("home/Library/LaunchAgents/fake.txt", fixture.homePath("Documents/mine.plist"));
  const std::string agents = fixture.homePath("Library/LaunchAgents");
  // The two Documents rows resolve to the same agent file that passes in the first row. They are
  // refused because the written path has to be an entry of LaunchAgents itself.
  for (const auto& [path, expected] : std::vector<std::pair<std::string, bool>>{
           {agents + "/com.example.agent.plist", true},
           {agents + "/linked.plist", true},
           {agents + "/notes.txt", false},
           {agents + "/fake.txt", false},
           {agents + "/disabled/old.plist", false},
           {agents, false},
           {fixture.homePath("Documents/agent.plist"), false},
           {fixture.homePath("Documents/agents/com.example.agent.plist"), false},
       }) {
    EXPECT_EQ(PathGate::isSafeToTrash(path, std::nullopt, fixture.context), expected) << path;
  }
}

TEST_F(PathGateTrashTests, UserProgramsPassOnlyAsDirectEntriesOfTheBinFolders) {
  root.writeFile("home/.local/bin/tool");
  root.writeFile("home/.local/bin/sub/tool");
  root.writeFile("home/bin/script");
  root.writeFile("home/Documents/script");
  // A link from the bin folder into Documents passes as a program, while tool-link, which points
  // the other way, does not. What counts is the folder that holds the entry.
  root.makeLink("home/.local/bin/shim", fixture.homePath("Documents/script"));
  root.makeLink("home/Documents/tool-link", fixture.homePath(".local/bin/tool"));
  root.makeLink("home/Documents/bin-link", fixture.homePath(".local/bin"));
  // This link leads back to its own folder, so .local/bin/self/tool resolves to the accepted
  // .local/bin/tool. It is still refused, because as written it lies one level too deep.
  root.makeLink("home/.local/bin/self", ".");
  root.makeLink("home-link", fixture.home());
  for (const auto& [path, expected] : std::vector<std::pair<std::string, bool>>{
           {fixture.homePath(".local/bin/tool"), true},
           {fixture.homePath(".local/bin/shim"), true},
           {fixture.homePath("bin/script"), true},
           {fixture.homePath(".local/bin/sub/tool"), false},
           {fixture.homePath(".local/bin/self/tool"), false},
           {fixture.homePath(".local/bin"), false},
           {fixture.homePath("Documents/tool-link"), false},
           {fixture.homePath("Documents/bin-link/tool"), false},
       }) {
    EXPECT_EQ(PathGate::isSafeToTrash(path, std::nullopt, fixture.context), expected) << path;
  }
  // A home reached through a link still has its programs, in either written form.
  EXPECT_TRUE(PathGate::isSafeToTrash(root / "home-link/.local/bin/tool", root / "home-link",
                                      fixture.context));
  // Here the home is given through the link and the program by its real path. The check above uses
  // the link for both, so the gate has to recognise the folder in either form.
  EXPECT_TRUE(PathGate::isSafeToTrash(fixture.homePath(".local/bin/tool"), root / "home-link",
                                      fixture.context));
}

TEST_F(PathGateTrashTests, PathsWithANulByteAreRefused) {
  // Either way of reading this path would look acceptable. Cut at the NUL byte, as C file
  // functions do, it is the accepted blob; tidied as a whole, it becomes App/x, still below
  // Library/Caches. The refusal therefore has to come from the byte itself, and each gate is asked
  // separately.
  const std::string path = fixture.homePath("Library/Caches/App/blob") + '\0' + "/../x";
  expectDecisions({{path, false, false}});
  EXPECT_FALSE(PathGate::isAllowedLargeFileTrashPath(path, std::nullopt, fixture.context));
  EXPECT_FALSE(
      PathGate::isSafeInstallerPackageTrashPath(path, std::nullopt, std::nullopt, fixture.context));
  EXPECT_FALSE(PathGate::isSafeOrphanToTrash(path, std::nullopt, std::nullopt, fixture.context));
}

}  // namespace
}  // namespace corvane
