/*
 * Moves real files and links from a temporary folder into a Trash folder and checks what is left
 * on both sides. An item goes through two steps: a snapshot records its identity, then a move
 * checks that record and renames the item. Tests that change the item or its folder in between
 * call the two steps themselves, while the others use the helper that joins them. A refusal is
 * checked as a failure value, and also by the item's content still being at its old path. One test
 * needs a second volume and skips itself without one.
 */
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <regex>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <CleanupKit/Execution/UninstallFileBoundary.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>
#include <TestSupport/FolderEntries.hpp>
#include <TestSupport/TemporaryDirectory.hpp>
#include <TestSupport/UnprivilegedChild.hpp>

namespace corvane {
namespace {

namespace Boundary = UninstallFileBoundary;
using Boundary::Failure;
using testing::TemporaryDirectory;
using testing::UnprivilegedChild;

// A private home whose Trash is the freedesktop home Trash below its data folder.
struct HomeFixture {
  // Members are initialised in this order and each builds on the one before it: the home lies in
  // the temporary folder, and the context is made from the home.
  TemporaryDirectory root;
  std::string home = root.makeFolder("home/me", 0700);
  PlatformContext context = PlatformContext::forHome(home);

  // Answers just the path; a new fixture has no Trash folders, so a test that moves an item relies
  // on the move to create them.
  [[nodiscard]] std::string trash() const { return home + "/.local/share/Trash/files"; }
  [[nodiscard]] std::string info() const { return home + "/.local/share/Trash/info"; }
};

// Leaves no room for a change between the two steps. With `trash` empty the move picks the Trash
// folder itself.
Boundary::Outcome<std::string> snapshotAndMove(
    const std::string& path, const PlatformContext& context,
    const std::optional<std::string>& trash = std::nullopt) {
  const Boundary::Outcome<Boundary::Snapshot> snapshot = Boundary::snapshot(path);
  if (!snapshot) {
    // A failed snapshot is passed on in the same outcome type, so callers check one error
    // whichever step refused.
    return Unexpected(snapshot.error());
  }
  return Boundary::move(*snapshot, trash, context);
}

std::string infoPathOf(const std::string& info, const std::string& path) {
  return FileSystem::readFile(info).valueOr(std::string()).find("\nPath=" + path + "\n") !=
                 std::string::npos
             ? path
             : FileSystem::readFile(info).valueOr(std::string("<none>"));
}

TEST(UninstallFileBoundaryMoveTests, MovesIntoTheHomeTrashWithAPrivateLayoutAndAnInfoFile) {
  const HomeFixture fixture;
  const std::string item = fixture.root.writeFile("docs/item.txt", "content");

  const Boundary::Outcome<std::string> moved = snapshotAndMove(item, fixture.context);
  ASSERT_TRUE(moved.hasValue()) << moved.error().description();
  EXPECT_EQ(*moved, fixture.trash() + "/item.txt");
  EXPECT_FALSE(FileSystem::exists(item));
  EXPECT_EQ(FileSystem::readFile(*moved).value(), "content");
  EXPECT_EQ(infoPathOf(fixture.info() + "/item.txt.trashinfo", item), item);
  for (const std::string& folder :
       {fixture.trash(), fixture.info(), Path::deletingLastComponent(fixture.trash())}) {
    // `lstat` does not follow links, so a link in place of one of the three folders would show its
    // own mode.
    struct stat status {};
    ASSERT_EQ(::lstat(folder.c_str(), &status), 0) << folder;
    // The mask keeps the set-id and sticky bits too, so the mode must be exactly 0700.
    EXPECT_EQ(status.st_mode & 07777, 0700u) << folder;
  }
}

TEST(UninstallFileBoundaryMoveTests, ANameClashKeepsBothItemsEachWithItsOwnInfoFile) {
  const HomeFixture fixture;
  const std::string first = fixture.root.writeFile("one/Report.pdf", "first");
  const std::string second = fixture.root.writeFile("two/Report.pdf", "second");
  // A record left behind without its item still claims its name.
  const std::string old = fixture.root.writeFile("three/Old.txt", "old");
  fixture.root.writeFile("home/me/.local/share/Trash/info/Old.txt.trashinfo", "stale");

  const std::string firstMoved = snapshotAndMove(first, fixture.context).value();
  const std::string secondMoved = snapshotAndMove(second, fixture.context).value();
  const std::string oldMoved = snapshotAndMove(old, fixture.context).value();

  // A dot and an upper-case UUID in groups of 8, 4, 4, 4 and 12 digits.
  const std::regex uuidSuffix(R"(\.[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12})");
  EXPECT_EQ(firstMoved, fixture.trash() + "/Report.pdf");
  const std::string secondName = Path::lastComponent(secondMoved);
  ASSERT_TRUE(secondName.starts_with("Report.pdf"));
  // `Report.pdf` has 10 characters, so the rest is the suffix, which follows the extension instead
  // of going before it. For `Old.txt` below the same cut is at 7.
  EXPECT_TRUE(std::regex_match(secondName.substr(10), uuidSuffix)) << secondName;
  const std::string oldName = Path::lastComponent(oldMoved);
  ASSERT_TRUE(oldName.starts_with("Old.txt"));
  EXPECT_TRUE(std::regex_match(oldName.substr(7), uuidSuffix)) << oldName;

  EXPECT_EQ(FileSystem::readFile(firstMoved).value(), "first");
  EXPECT_EQ(FileSystem::readFile(secondMoved).value(), "second");
  EXPECT_EQ(infoPathOf(fixture.info() + "/Report.pdf.trashinfo", first), first);
  EXPECT_EQ(infoPathOf(fixture.info() + "/" + secondName + ".trashinfo", second), second);
  EXPECT_EQ(infoPathOf(fixture.info() + "/" + oldName + ".trashinfo", old), old);
  EXPECT_EQ(FileSystem::readFile(fixture.info() + "/Old.txt.trashinfo").value(), "stale");
  // Three moves wrote one record each, and the stale one is still there.
  EXPECT_EQ(testing::sortedEntryNames(fixture.info()).size(), 4u);
}

TEST(UninstallFileBoundaryMoveTests, ALinkIsMovedAsTheLinkAndItsTargetStays) {
  const HomeFixture fixture;
  const std::string target = fixture.root.writeFile("target/data", "kept");
  // The link leads to a folder, so a move that followed it would take `data` along.
  const std::string link = fixture.root.makeLink("link", fixture.root / "target");

  const std::string moved = snapshotAndMove(link, fixture.context).value();
  EXPECT_TRUE(FileSystem::isSymbolicLink(moved));
  EXPECT_FALSE(FileSystem::isSymbolicLink(link));
  EXPECT_EQ(FileSystem::readFile(target).value(), "kept");
}

TEST(UninstallFileBoundaryMoveTests, AnItemSwappedAfterTheSnapshotIsLeftInPlace) {
  const HomeFixture fixture;
  const std::string item = fixture.root.writeFile("docs/item", "original");
  const Boundary::Snapshot snapshot = Boundary::snapshot(item).value();
  // The original is kept under another name instead of deleted, so the file system cannot give its
  // inode number to the replacement.
  ASSERT_EQ(::rename(item.c_str(), (fixture.root / "docs/aside").c_str()), 0);
  fixture.root.writeFile("docs/item", "replacement");

  const Boundary::Outcome<std::string> moved =
      Boundary::move(snapshot, std::nullopt, fixture.context);
  ASSERT_FALSE(moved.hasValue());
  // The whole failure is compared: the refusal comes from the identity check and carries no error
  // number, as no system call failed.
  EXPECT_EQ(moved.error(),
            (Failure{"uninstall_identity_changed", item, std::nullopt, "validate.identity"}));
  EXPECT_EQ(FileSystem::readFile(item).value(), "replacement");
  EXPECT_EQ(FileSystem::readFile(fixture.root / "docs/aside").value(), "original");
  EXPECT_TRUE(testing::sortedEntryNames(fixture.trash()).empty());
  EXPECT_TRUE(testing::sortedEntryNames(fixture.info()).empty());
}

TEST(UninstallFileBoundaryMoveTests, AFolderRelinkedAfterTheSnapshotIsRefused) {
  const HomeFixture fixture;
  const std::string item = fixture.root.writeFile("folder/item", "original");
  fixture.root.writeFile("decoy/item", "decoy");
  const Boundary::Snapshot snapshot = Boundary::snapshot(item).value();
  // The old path still leads to a file called `item`, but now through the link and into `decoy`.
  ASSERT_EQ(::rename((fixture.root / "folder").c_str(), (fixture.root / "moved").c_str()), 0);
  fixture.root.makeLink("folder", fixture.root / "decoy");

  const Boundary::Outcome<std::string> moved =
      Boundary::move(snapshot, std::nullopt, fixture.context);
  ASSERT_FALSE(moved.hasValue());
  EXPECT_EQ(moved.error().code, Failure::identityChanged);
  EXPECT_EQ(FileSystem::readFile(fixture.root / "decoy/item").value(), "decoy");
  EXPECT_EQ(FileSystem::readFile(fixture.root / "moved/item").value(), "original");
}

// Each case spoils one thing about the Trash or the home, and the reported path must name that
// very folder.
TEST(UninstallFileBoundaryMoveTests, UnsafeTrashFoldersAndHomesAreRefused) {
  struct Case {
    std::string name;
    // Prepares the fixture and answers the explicit Trash folder, or nothing for the default.
    std::function<std::optional<std::string>(const HomeFixture&)> prepare;
    std::string failurePath;  // relative to the fixture root
    // True for the cases with a link in the way, false for those with a wrong mode or owner.
    bool withErrorNumber;
  };
  // Builds the preparation for one part of the home Trash. The inner lambda holds `part` by value
  // because it runs long after this call has returned.
  const auto linkedHomeTrashPart = [](std::string part) {
    return [part](const HomeFixture& fixture) -> std::optional<std::string> {
      const std::string trashRoot = fixture.home + "/.local/share/Trash";
      // The link's destination is itself a private folder, so the link alone is the reason for the
      // refusal.
      fixture.root.makeFolder("elsewhere/" + part, 0700);
      fixture.root.makeFolder("home/me/.local/share/Trash", 0700);
      // Both subfolders are made first and then one is swapped for a link, so the other stays a
      // proper folder.
      if (part != "Trash") {
        fixture.root.makeFolder("home/me/.local/share/Trash/files", 0700);
        fixture.root.makeFolder("home/me/.local/share/Trash/info", 0700);
        std::filesystem::remove(trashRoot + "/" + part);
        fixture.root.makeLink("home/me/.local/share/Trash/" + part,
                              fixture.root / ("elsewhere/" + part));
      } else {
        std::filesystem::remove_all(trashRoot);
        fixture.root.makeLink("home/me/.local/share/Trash", fixture.root / "elsewhere/Trash");
      }
      return std::nullopt;
    };
  };
  std::vector<Case> cases = {
      {"group-writable Trash",
       [](const HomeFixture& fixture) -> std::optional<std::string> {
         return fixture.root.makeFolder("bin", 0770);
       },
       "bin", false},
      {"other-writable Trash",
       [](const HomeFixture& fixture) -> std::optional<std::string> {
         // 0703 gives the group nothing and others write and search, so a check of the group bit
         // alone would let it through.
         return fixture.root.makeFolder("bin", 0703);
       },
       "bin", false},
      {"Trash reached through a link",
       [](const HomeFixture& fixture) -> std::optional<std::string> {
         fixture.root.makeFolder("real-bin", 0700);
         return fixture.root.makeLink("bin", fixture.root / "real-bin");
       },
       "bin", true},
      {"home Trash root is a link", linkedHomeTrashPart("Trash"), "home/me/.local/share/Trash",
       true},
      {"home Trash files folder is a link", linkedHomeTrashPart("files"),
       "home/me/.local/share/Trash/files", true},
      {"home Trash info folder is a link", linkedHomeTrashPart("info"),
       "home/me/.local/share/Trash/info", true},
      {"group-writable home Trash info folder",
       [](const HomeFixture& fixture) -> std::optional<std::string> {
         fixture.root.makeFolder("home/me/.local/share/Trash/files", 0700);
         // The files folder is in order here, so the refusal shows that the info folder is checked
         // as well.
         fixture.root.makeFolder("home/me/.local/share/Trash/info", 0770);
         return std::nullopt;
       },
       "home/me/.local/share/Trash/info", false},
      {"group-writable home",
       [](const HomeFixture& fixture) -> std::optional<std::string> {
         ::chmod(fixture.home.c_str(), 0770);
         return std::nullopt;
       },
       "home/me", false},
  };
  // Giving a folder to another user takes root, so the case is added only then.
  if (::getuid() == 0) {
    cases.push_back({"Trash of another user",
                     [](const HomeFixture& fixture) -> std::optional<std::string> {
                       const std::string bin = fixture.root.makeFolder("bin", 0700);
                       // The mode stays 0700 and only the owner is wrong. `ASSERT_EQ` cannot be
                       // used in a lambda that returns a value.
                       EXPECT_EQ(::chown(bin.c_str(), UnprivilegedChild::uid, 0), 0);
                       return bin;
                     },
                     "bin", false});
  }
  for (const Case& testCase : cases) {
    // A new fixture for each case, since the preparations change modes and links that would spoil
    // the next one.
    const HomeFixture fixture;
    const std::string item = fixture.root.writeFile("docs/item", "kept");
    const std::optional<std::string> trash = testCase.prepare(fixture);
    const Boundary::Outcome<std::string> moved = snapshotAndMove(item, fixture.context, trash);
    ASSERT_FALSE(moved.hasValue()) << testCase.name;
    EXPECT_EQ(moved.error().code, Failure::trashUnsafe) << testCase.name;
    EXPECT_EQ(moved.error().path, fixture.root / testCase.failurePath) << testCase.name;
    EXPECT_EQ(moved.error().errorNumber.has_value(), testCase.withErrorNumber) << testCase.name;
    EXPECT_EQ(FileSystem::readFile(item).value(), "kept") << testCase.name;
  }
}

TEST(UninstallFileBoundaryMoveTests, OnlyAFreedesktopTrashFolderGetsInfoFiles) {
  const HomeFixture fixture;
  const std::string bin = fixture.root.makeFolder("bin", 0700);
  const std::string plain = fixture.root.writeFile("docs/plain");
  EXPECT_EQ(snapshotAndMove(plain, fixture.context, bin).value(), bin + "/plain");
  // No info folder has appeared beside `bin`.
  EXPECT_EQ(testing::sortedEntryNames(fixture.root.path()),
            (std::vector<std::string>{"bin", "docs", "home"}));

  // Another home's Trash given explicitly is a freedesktop Trash all the same.
  const std::string other = fixture.root.makeFolder("other/.local/share/Trash/files", 0700);
  const std::string recorded = fixture.root.writeFile("docs/recorded");
  EXPECT_EQ(snapshotAndMove(recorded, fixture.context, other).value(), other + "/recorded");
  const std::string info = fixture.root / "other/.local/share/Trash/info/recorded.trashinfo";
  // Only the files folder was prepared, so the move made the info folder next to it.
  EXPECT_EQ(infoPathOf(info, recorded), recorded);
}

TEST(UninstallFileBoundaryMoveTests, AnItemNeverCrossesVolumes) {
  const HomeFixture fixture;
  // `mkdtemp` replaces the six X characters in place, so the string holds the real path
  // afterwards.
  std::string shared = "/dev/shm/corvane-test-XXXXXX";
  if (::mkdtemp(shared.data()) == nullptr) {
    GTEST_SKIP() << "no /dev/shm";
  }
  // A scope guard: the deleter removes the folder and frees no memory, since the pointer is to a
  // local string. It is set up before the checks below, which may leave the test early.
  const std::unique_ptr<std::string, void (*)(std::string*)> removeShared(
      &shared, [](std::string* folder) { std::filesystem::remove_all(*folder); });
  struct stat sharedStatus {};
  struct stat fixtureStatus {};
  ASSERT_EQ(::stat(shared.c_str(), &sharedStatus), 0);
  ASSERT_EQ(::stat(fixture.root.path().c_str(), &fixtureStatus), 0);
  if (sharedStatus.st_dev == fixtureStatus.st_dev) {
    GTEST_SKIP() << "/dev/shm is on the fixture's volume";
  }
  ::chmod(shared.c_str(), 0700);
  const std::string item = fixture.root.writeFile("docs/item", "kept");

  const Boundary::Outcome<std::string> moved = snapshotAndMove(item, fixture.context, shared);
  ASSERT_FALSE(moved.hasValue());
  // The failure has no error number and names the device step, so the volumes were compared before
  // any rename could fail with EXDEV.
  EXPECT_EQ(moved.error(),
            (Failure{"uninstall_cross_volume", item, std::nullopt, "move.trash_device"}));
  EXPECT_EQ(FileSystem::readFile(item).value(), "kept");
  EXPECT_TRUE(testing::sortedEntryNames(shared).empty());
}

TEST(UninstallFileBoundaryMoveTests, ARenameRefusedForLackOfPermissionLeavesNoInfoFile) {
  const TemporaryDirectory root = TemporaryDirectory::forUnprivilegedUser();
  const std::string item = root.writeFile("locked/item", "kept");
  ::chmod((root / "locked").c_str(), 0755);  // root's, readable but not writable by others
  EXPECT_TRUE(UnprivilegedChild::run([&]() -> std::string {
    // Made inside the child so that it belongs to the child's user; a home of another owner could
    // be refused before the rename is reached.
    const std::string home = root / "home";
    if (::mkdir(home.c_str(), 0700) != 0) {
      return "fixture";
    }
    const Boundary::Outcome<std::string> moved =
        snapshotAndMove(item, PlatformContext::forHome(home));
    if (moved) {
      return "moved out of a folder the user may not write";
    }
    // Renaming an item needs write permission on the folder that holds it, hence EACCES although
    // the Trash itself is writable.
    const Failure expected{"uninstall_permission_denied", item, EACCES, "renameatx_np"};
    if (moved.error() != expected) {
      return "unexpected " + moved.error().description();
    }
    // A record without its item would go on claiming the name in the Trash.
    if (!testing::sortedEntryNames(home + "/.local/share/Trash/info").empty()) {
      return "an info file outlived the failed rename";
    }
    return "";
  }));
  EXPECT_EQ(FileSystem::readFile(item).value(), "kept");
}

// File names are limited to 255 bytes on common Linux file systems. `.trashinfo` takes 10, which
// leaves 245 for the item, so a name of 250 loses its last 5 characters.
TEST(UninstallFileBoundaryMoveTests, AVeryLongNameIsShortenedToLeaveRoomForItsInfoFile) {
  const HomeFixture fixture;
  const std::string name(250, 'n');
  fixture.root.makeFolder("docs");
  const std::string item = fixture.root / ("docs/" + name);
  ASSERT_TRUE(UniqueFd(::open(item.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)));
  const std::string moved = snapshotAndMove(item, fixture.context).value();
  EXPECT_EQ(moved, fixture.trash() + "/" + std::string(245, 'n'));
  // The shortened name is used for both files in the Trash, while the record keeps the full
  // original path for a restore.
  EXPECT_EQ(infoPathOf(fixture.info() + "/" + std::string(245, 'n') + ".trashinfo", item), item);
}

}  // namespace
}  // namespace corvane
