/*
 * Exercises the small info files that record where a trashed item came from and when it was
 * deleted. The tests follow such a file through its life: encoding the path, composing the
 * contents, choosing a name that fits, reserving the file exclusively, reading the original path
 * back and removing the file with its item. Items sit in a trash folder's "files" directory and
 * their records under the same name plus ".trashinfo" in the "info" directory beside it. Most file
 * tests work on real files in a temporary directory.
 */
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/TrashInfoFile.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane {
namespace {

using testing::TemporaryDirectory;

// Sets the process's time zone for one test and restores it afterwards.
class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    // The value is copied into a string because the pointer from getenv may not survive the setenv
    // below.
    if (const char* current = std::getenv("TZ")) {
      previous_ = current;
    }
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~TimeZone() {
    // A variable that was unset has to be unset again; setting it to an empty text would be a
    // different state. The tzset call afterwards makes the C library pick up the change.
    if (previous_) {
      ::setenv("TZ", previous_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

 private:
  // Empty when TZ was not set before the test.
  std::optional<std::string> previous_;
};

TEST(TrashInfoFileTests, PercentEncodesEverythingButUnreservedCharactersAndSlashes) {
  struct Case {
    std::string path;
    std::string expected;
  };
  // Encoding works byte by byte with uppercase hex digits, so one three-byte character becomes
  // three escapes. The slash stays as it is because it separates path components.
  for (const auto& [path, expected] : std::vector<Case>{
           {"/home/me/a-b_c.d~e/F9", "/home/me/a-b_c.d~e/F9"},
           {"/home/me/a b.txt", "/home/me/a%20b.txt"},
           {"/x/100%", "/x/100%25"},
           {"/x/#?&=+;:@,'!", "/x/%23%3F%26%3D%2B%3B%3A%40%2C%27%21"},
           {"/照片", "/%E7%85%A7%E7%89%87"},
           {std::string("/new\nline\x7f"), "/new%0Aline%7F"},
       }) {
    EXPECT_EQ(TrashInfoFile::percentEncoded(path), expected) << path;
  }
}

TEST(TrashInfoFileTests, ContentsRecordTheOriginalPathAndTheLocalDeletionTime) {
  // POSIX zone strings count westward, so the minus sign means east. 22:13:20 UTC on 14 November
  // becomes 06:13:20 on the 15th, which also checks that the date rolls over.
  const TimeZone zone("CST-8");  // eight hours east of UTC, without daylight saving
  const Clock::WallTime deletedAt{std::chrono::seconds(1'700'000'000)};  // 22:13:20 UTC
  const TrashDirectory home{"/home/me/.local/share/Trash", std::nullopt};
  const TrashDirectory volume{"/mnt/disk/.Trash-1000", "/mnt/disk"};
  struct Case {
    TrashDirectory trash;
    std::string original;
    std::string recorded;
  };
  // A trash on a volume records paths relative to the volume's top, while the home trash records
  // them in full. "/mnt/diskette" merely starts with the same letters as "/mnt/disk", so the
  // comparison must respect component boundaries and the path stays absolute.
  for (const auto& [trash, original, recorded] : std::vector<Case>{
           {home, "/home/me/a b.txt", "/home/me/a%20b.txt"},
           {volume, "/mnt/disk/dir/x y", "dir/x%20y"},
           {volume, "/mnt/diskette/x", "/mnt/diskette/x"},
       }) {
    EXPECT_EQ(TrashInfoFile::contents(original, deletedAt, trash),
              "[Trash Info]\nPath=" + recorded + "\nDeletionDate=2023-11-15T06:13:20\n")
        << original;
  }
}

TEST(TrashInfoFileTests, FittingNameLeavesRoomForTheInfoFileWithinTheNameLimit) {
  EXPECT_EQ(TrashInfoFile::fittingName("Report.pdf"), "Report.pdf");
  // A file name may have 255 bytes and ".trashinfo" takes 10 of them, which leaves 245.
  EXPECT_EQ(TrashInfoFile::fittingName(std::string(245, 'a')), std::string(245, 'a'));
  EXPECT_EQ(TrashInfoFile::fittingName(std::string(250, 'a')), std::string(245, 'a'));
  const std::string suffix = "." + std::string(36, 'F');
  // The suffix has 1 + 36 = 37 bytes, so 245 - 37 = 208 remain. The result does not include the
  // suffix.
  EXPECT_EQ(TrashInfoFile::fittingName(std::string(250, 'a'), suffix), std::string(208, 'a'));
  // 82 three-byte characters: the cut falls between characters, never inside one.
  std::string wide;
  for (int count = 0; count < 82; ++count) {
    wide += "照";
  }
  // 82 characters take 246 bytes, one too many; cutting at 245 would split the last one, so 81
  // characters or 243 bytes are kept.
  EXPECT_EQ(TrashInfoFile::fittingName(wide), wide.substr(0, 243));
  // Continuation bytes alone are no UTF-8: no boundary to cut at, so the cut is at the limit.
  const std::string notUtf8(300, '\x80');
  EXPECT_EQ(TrashInfoFile::fittingName(notUtf8), notUtf8.substr(0, 245));
  EXPECT_EQ(TrashInfoFile::fittingName(notUtf8, suffix), notUtf8.substr(0, 208));
}

TEST(TrashInfoFileTests, AReservationIsExclusiveAndDisappearsUnlessKept) {
  const TemporaryDirectory trash;
  const std::string info = trash.makeFolder("info", 0700);
  // Reservations are made relative to this open folder, not through a path.
  const UniqueFd folder(::open(info.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(folder);
  {
    Result<TrashInfoFile::Reservation> kept = TrashInfoFile::reserve(folder.get(), "a", "first");
    ASSERT_TRUE(kept.hasValue());
    // The first reservation is still alive, so the second attempt for the same name must fail with
    // EEXIST and leave the content "first" alone.
    const Result<TrashInfoFile::Reservation> clash =
        TrashInfoFile::reserve(folder.get(), "a", "second");
    ASSERT_FALSE(clash.hasValue());
    EXPECT_EQ(clash.error().code, EEXIST);
    // Without this call the file would vanish at the end of the block, as the one for "b" does.
    kept->keep();
    const Result<TrashInfoFile::Reservation> dropped =
        TrashInfoFile::reserve(folder.get(), "b", "dropped");
    ASSERT_TRUE(dropped.hasValue());
    EXPECT_TRUE(FileSystem::exists(info + "/b.trashinfo"));
  }
  EXPECT_EQ(FileSystem::readFile(info + "/a.trashinfo").value(), "first");
  struct stat status {};
  ASSERT_EQ(::stat((info + "/a.trashinfo").c_str(), &status), 0);
  // The record reveals the original path, so just its owner may read it.
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  EXPECT_FALSE(FileSystem::exists(info + "/b.trashinfo"));
}

TEST(TrashInfoFileTests, AReservationForAnotherUserIsTheirsBeforeAnythingIsWritten) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "only root hands files to another user";
  }
  const TemporaryDirectory trash;
  const std::string info = trash.makeFolder("info", 0700);
  const UniqueFd folder(::open(info.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // Ids 65534 differ from root's own 0, so the checks below cannot pass by accident. Mode 0600
  // still has to hold after the change of owner.
  Result<TrashInfoFile::Reservation> reserved =
      TrashInfoFile::reserve(folder.get(), "a", "record", FileOwner{65534, 65534});
  ASSERT_TRUE(reserved.hasValue());
  reserved->keep();
  struct stat status {};
  ASSERT_EQ(::stat((info + "/a.trashinfo").c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, 65534u);
  EXPECT_EQ(status.st_gid, 65534u);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  EXPECT_EQ(FileSystem::readFile(info + "/a.trashinfo").value(), "record");
}

TEST(TrashInfoFileTests, RemovesTheInfoFileOfAnItemDirectlyInATrashFolderOnly) {
  const TemporaryDirectory root;
  const std::string files = root.makeFolder("data/Trash/files");
  const std::string info = root.makeFolder("data/Trash/info");
  root.makeLink("trash-link", files);
  for (const std::string name : {"direct", "linked", "inner"}) {
    root.writeFile("data/Trash/info/" + name + ".trashinfo", "x");
  }
  // This item lies one level below the trash folder but shares its name with an existing info
  // file, which belongs to a direct child and must survive.
  root.writeFile("data/Trash/files/folder/inner");

  EXPECT_TRUE(TrashInfoFile::removeFor(files + "/direct").hasValue());
  // The parent is a link to the real "files" folder, so it has to be resolved before the info
  // folder beside it can be found.
  EXPECT_TRUE(TrashInfoFile::removeFor(root / "trash-link/linked").hasValue());
  EXPECT_TRUE(TrashInfoFile::removeFor(files + "/folder/inner").hasValue());
  // A missing info file counts as success, and so does a path outside a trash, because there is
  // nothing left to remove.
  EXPECT_TRUE(TrashInfoFile::removeFor(files + "/never-had-one").hasValue());
  EXPECT_TRUE(TrashInfoFile::removeFor(root / "elsewhere/direct").hasValue());

  EXPECT_FALSE(FileSystem::exists(info + "/direct.trashinfo"));
  EXPECT_FALSE(FileSystem::exists(info + "/linked.trashinfo"));
  EXPECT_TRUE(FileSystem::exists(info + "/inner.trashinfo"));
}

TEST(TrashInfoFileTests, TheInfoFileTellsWhereAnItemCameFrom) {
  const TemporaryDirectory root;
  const std::string files = root.makeFolder("data/Trash/files");
  root.makeFolder("data/Trash/info");
  const std::string volumeFiles = root.makeFolder("volume/.Trash-1000/files");
  root.makeFolder("volume/.Trash-1000/info");
  struct Case {
    const char* name;
    std::string item;
    std::string info;
    std::optional<std::string> original;
  };
  // A Path entry counts only inside the [Trash Info] group. A relative one needs a volume top to
  // resolve against: "docs/report" lands under "volume", whereas the home trash has no such base
  // and yields no answer. The items themselves are not created, so the answer comes from the info
  // file alone.
  const std::vector<Case> cases = {
      {"an absolute, encoded path", files + "/notes", "[Trash Info]\nPath=/home/ada/My%20Notes\n",
       "/home/ada/My Notes"},
      {"UTF-8 bytes and CRLF lines", files + "/doc",
       "[Trash Info]\r\nPath=/home/ada/%E6%96%87%E4%BB%B6\r\nDeletionDate=2024-01-01T00:00:00\r\n",
       "/home/ada/\u6587\u4EF6"},
      {"relative to the volume's top", volumeFiles + "/report", "[Trash Info]\nPath=docs/report\n",
       root / "volume/docs/report"},
      {"a Path outside the group", files + "/stray", "Path=/elsewhere\n[Other]\nPath=/x\n",
       std::nullopt},
      {"a relative path in the home Trash", files + "/relative", "[Trash Info]\nPath=docs/a\n",
       std::nullopt},
      {"no info file", files + "/missing", "", std::nullopt},
      {"not in a Trash", root / "data/other", "", std::nullopt},
  };
  for (const Case& entry : cases) {
    if (!entry.info.empty()) {
      // Splits ".../Trash/files/notes" into the trash folder ".../Trash" and the name "notes",
      // giving ".../Trash/info/notes.trashinfo".
      const std::string folder = entry.item.substr(0, entry.item.rfind("/files/"));
      const std::string name = entry.item.substr(entry.item.rfind('/') + 1);
      ASSERT_TRUE(FileSystem::writeAtomically(folder + "/info/" + name + ".trashinfo", entry.info)
                      .hasValue());
    }
    EXPECT_EQ(TrashInfoFile::originalPath(entry.item), entry.original) << entry.name;
  }
  // Malformed escapes stay as written: "%zz" has no hex digits and "%4" ends too early.
  EXPECT_EQ(TrashInfoFile::percentDecoded("100%25 %zz %4"), "100% %zz %4");
}

}  // namespace
}  // namespace corvane
