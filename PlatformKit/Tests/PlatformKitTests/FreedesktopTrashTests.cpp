/*
 * Checks where trashed files go and that the folders holding them stay private to their user.
 * Folder names alone tell a trash folder from others, while choosing one on a volume also looks at
 * type, owner and mode on disk and creates what is missing. The tests on opening folders and on
 * privacy cover the building blocks for that choice: links are not followed, new folders get mode
 * 0700, and a folder others can write to does not qualify. Some cases need root or a mounted
 * volume and are skipped without them.
 */
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <PlatformKit/FreedesktopTrash.hpp>
#include <TestSupport/TemporaryDirectory.hpp>
#include <TestSupport/TemporaryVolume.hpp>
#include <TestSupport/UnprivilegedChild.hpp>

namespace corvane {
namespace {

using testing::TemporaryDirectory;
using testing::TemporaryVolume;
using testing::UnprivilegedChild;

// Uses lstat so that a link is reported as a link, which the S_ISLNK check further down depends
// on. If the path is missing, the expectation fails and the mode returned is 0, so the caller's
// own checks still run.
mode_t modeOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status.st_mode;
}

TEST(FreedesktopTrashTests, RecognisesTrashFoldersByTheirLayout) {
  struct Case {
    std::string files;
    std::optional<TrashDirectory> expected;
  };
  // A "files" folder inside "Trash" is a home trash and has no top folder. Inside
  // ".Trash-<number>" or ".Trash/<number>" it belongs to a volume, whose top is the folder holding
  // that name: "/mnt/disk/.Trash-1000/files" gives "/mnt/disk", and "/.Trash-0/files" gives "/".
  // The user part must be a number, so "me" and an empty one are refused, and "Files" fails
  // because case matters.
  for (const auto& [files, expected] : std::vector<Case>{
           {"/h/.local/share/Trash/files", TrashDirectory{"/h/.local/share/Trash", std::nullopt}},
           {"/data/Trash/files/", TrashDirectory{"/data/Trash", std::nullopt}},
           {"/mnt/disk/.Trash-1000/files", TrashDirectory{"/mnt/disk/.Trash-1000", "/mnt/disk"}},
           {"/mnt/disk/.Trash/1000/files", TrashDirectory{"/mnt/disk/.Trash/1000", "/mnt/disk"}},
           {"/.Trash-0/files", TrashDirectory{"/.Trash-0", "/"}},
           {"/h/.local/share/Trash/Files", std::nullopt},
           {"/h/.local/share/Trash", std::nullopt},
           {"/h/.local/share/Trash/info", std::nullopt},
           {"/mnt/disk/.Trash-me/files", std::nullopt},
           {"/mnt/disk/.Trash-/files", std::nullopt},
           {"/mnt/disk/.Trash/me/files", std::nullopt},
           {"/mnt/disk/Other/1000/files", std::nullopt},
           {"/srv/files", std::nullopt},
       }) {
    EXPECT_EQ(FreedesktopTrash::forFilesFolder(files), expected) << files;
  }
}

TEST(FreedesktopTrashTests, HomeTrashFollowsTheContextsDataFolder) {
  PlatformContext context = PlatformContext::forHome("/home/me");
  EXPECT_EQ(FreedesktopTrash::homeTrash(context).root, "/home/me/.local/share/Trash");
  // Only the data folder changes while the home stays, so a path built from the home would be
  // caught.
  context.dataHome = "/elsewhere/data";
  const TrashDirectory trash = FreedesktopTrash::homeTrash(context);
  EXPECT_EQ(trash.root, "/elsewhere/data/Trash");
  EXPECT_EQ(trash.filesFolder(), "/elsewhere/data/Trash/files");
  EXPECT_EQ(trash.infoFolder(), "/elsewhere/data/Trash/info");
  EXPECT_FALSE(trash.topDirectory.has_value());
}

TEST(FreedesktopTrashTests, VolumeTrashUsesTheSharedFolderOnlyWhenItIsSafe) {
  const uid_t me = ::getuid();
  const std::string user = std::to_string(me);
  struct Case {
    std::string setup;
    bool expectShared;
  };
  // Shared means .Trash/<uid>; otherwise the result is .Trash-<uid>. An unsuitable shared folder
  // is no error, merely a reason to take the second one, so each case must end in a usable trash.
  for (const auto& [setup, expectShared] : std::vector<Case>{
           {"none", false},
           {"sticky", true},
           {"sticky with own folder", true},
           {"not sticky", false},
           {"link to sticky", false},
           {"sticky with writable own folder", false},
           {"sticky with foreign own folder", false},
       }) {
    if (setup == "sticky with foreign own folder" && me != 0) {
      continue;  // only root can give a folder to another user
    }
    const TemporaryDirectory top;
    // Matches the four names that begin with "sticky", so the later branches for them merely add
    // the user's folder. The mode is set by chmod because the umask would take bits away from a
    // mode given at creation.
    if (setup.starts_with("sticky")) {
      ::chmod(top.makeFolder(".Trash").c_str(), 01777);
    }
    if (setup == "not sticky") {
      ::chmod(top.makeFolder(".Trash").c_str(), 0777);
    }
    // The folder behind the link would qualify, so the case can fail only by looking at the link
    // itself.
    if (setup == "link to sticky") {
      ::chmod(top.makeFolder("real").c_str(), 01777);
      top.makeLink(".Trash", top / "real");
    }
    if (setup == "sticky with own folder") {
      top.makeFolder(".Trash/" + user, 0700);
    }
    if (setup == "sticky with writable own folder") {
      // Write access for the group is enough to disqualify the folder, even though the user owns
      // it.
      top.makeFolder(".Trash/" + user, 0770);
    }
    if (setup == "sticky with foreign own folder") {
      const std::string planted = top.makeFolder(".Trash/" + user, 0700);
      ASSERT_EQ(::chown(planted.c_str(), UnprivilegedChild::uid, UnprivilegedChild::gid), 0);
    }

    // The call also creates the trash, so the folders checked below must exist afterwards.
    const Result<TrashDirectory> trash = FreedesktopTrash::volumeTrash(top.path(), me);
    ASSERT_TRUE(trash.hasValue()) << setup << ": " << trash.error().message;
    const std::string expectedRoot =
        expectShared ? top / (".Trash/" + user) : top / (".Trash-" + user);
    EXPECT_EQ(trash->root, expectedRoot) << setup;
    EXPECT_EQ(trash->topDirectory, top.path()) << setup;
    // The mask 07777 includes the setuid, setgid and sticky bits, so the mode has to be exactly
    // 0700.
    EXPECT_EQ(modeOf(trash->root) & 07777, 0700u) << setup;
    EXPECT_TRUE(S_ISDIR(modeOf(trash->filesFolder()))) << setup;
    EXPECT_TRUE(S_ISDIR(modeOf(trash->infoFolder()))) << setup;
  }
}

TEST(FreedesktopTrashTests, VolumeTrashRefusesALinkInPlaceOfTheUsersFolder) {
  const TemporaryDirectory top;
  const std::string user = std::to_string(::getuid());
  top.makeFolder("elsewhere");
  // There is no .Trash here, so the choice falls on this name. Unlike an unsuitable shared folder,
  // a link in this place has no further fallback and must end in an error.
  top.makeLink(".Trash-" + user, top / "elsewhere");
  const Result<TrashDirectory> trash = FreedesktopTrash::volumeTrash(top.path());
  ASSERT_FALSE(trash.hasValue());
  // Linux reports a link opened as a folder without following it as ENOTDIR.
  EXPECT_TRUE(trash.error().code == ELOOP || trash.error().code == ENOTDIR) << trash.error().code;
}

TEST(FreedesktopTrashTests, TopDirectoryIsTheMountPointOfThePathsVolume) {
  const TemporaryVolume volume;
  if (!volume.isMounted()) {
    GTEST_SKIP() << volume.reason();
  }
  volume.folder().makeFolder("a/b");
  // A folder deep inside and the mount point itself give the same answer.
  EXPECT_EQ(FreedesktopTrash::topDirectory(volume / "a/b").value(), volume.path());
  EXPECT_EQ(FreedesktopTrash::topDirectory(volume.path()).value(), volume.path());
  EXPECT_EQ(FreedesktopTrash::topDirectory("/").value(), "/");

  // A missing path is an error; the volume of its nearest existing parent is not offered instead.
  const Result<std::string> missing = FreedesktopTrash::topDirectory(volume / "missing");
  ASSERT_FALSE(missing.hasValue());
  EXPECT_EQ(missing.error().code, ENOENT);
}

TEST(FreedesktopTrashTests, OpenOrCreateFolderMakesPrivateFoldersAndNeverFollowsLinks) {
  const TemporaryDirectory root;
  // New folders are named relative to this open descriptor, so the parent is not looked up by path
  // again.
  const UniqueFd parent(::open(root.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(parent);

  ASSERT_TRUE(FreedesktopTrash::openOrCreateFolder(parent.get(), "made").hasValue());
  EXPECT_EQ(modeOf(root / "made") & 07777, 0700u);

  root.makeFolder("target");
  root.makeLink("link", root / "target");
  root.writeFile("file");
  // The link leads to a real folder, so following it would succeed. Both names must be refused.
  for (const std::string name : {"link", "file"}) {
    const Result<UniqueFd> folder = FreedesktopTrash::openOrCreateFolder(parent.get(), name);
    ASSERT_FALSE(folder.hasValue()) << name;
    EXPECT_TRUE(folder.error().code == ELOOP || folder.error().code == ENOTDIR) << name;
  }
  // The refused link is still there and was not replaced by a folder.
  EXPECT_TRUE(S_ISLNK(modeOf(root / "link")));
}

TEST(FreedesktopTrashTests, AFolderMadeForAnotherUserIsHandedOverButAnExistingOneIsNot) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "only root hands folders to another user";
  }
  const TemporaryDirectory root;
  const std::string existing = root.makeFolder("existing", 0700);
  const UniqueFd parent(::open(root.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  const FileOwner owner{UnprivilegedChild::uid, UnprivilegedChild::gid};
  // Both calls succeed with the same owner given, but only "made" is created by them. An existing
  // folder keeps its owner, so that nobody gains a folder, and what is in it, by asking for its
  // name.
  for (const std::string name : {"made", "existing"}) {
    ASSERT_TRUE(FreedesktopTrash::openOrCreateFolder(parent.get(), name, owner).hasValue());
  }
  struct stat status {};
  ASSERT_EQ(::stat((root / "made").c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, owner.user);
  EXPECT_EQ(status.st_gid, owner.group);
  EXPECT_EQ(status.st_mode & 07777, 0700u);
  ASSERT_EQ(::stat(existing.c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, 0u);
}

TEST(FreedesktopTrashTests, PrivateFolderBelongsToTheUserAndIsWritableByNoOneElse) {
  struct stat status {};
  status.st_uid = 1000;
  struct Case {
    mode_t mode;
    uid_t owner;
    bool expected;
  };
  // Reading by others is allowed, so 0755 passes; writing is not, which fails 0770 for the group
  // and 0702 for everyone else. The last two cases have a fitting mode but the wrong owner, 1001
  // instead of 1000, or are no folder. The status is filled in by hand, so no files and no root
  // rights are needed.
  for (const auto& [mode, owner, expected] : std::vector<Case>{
           {S_IFDIR | 0700, 1000, true},
           {S_IFDIR | 0755, 1000, true},
           {S_IFDIR | 0770, 1000, false},
           {S_IFDIR | 0702, 1000, false},
           {S_IFDIR | 0700, 1001, false},
           {S_IFREG | 0700, 1000, false},
       }) {
    status.st_mode = mode;
    status.st_uid = owner;
    EXPECT_EQ(FreedesktopTrash::isPrivateFolder(status, 1000), expected) << std::oct << mode;
  }
}

}  // namespace
}  // namespace corvane
