/*
 * Checks the file system helpers against real files, links, FIFOs and devices in temporary
 * folders. Most tests build a small tree, call a helper and compare the result or the errno value
 * in its error. Where the answer depends on who asks, the check runs in a child process under an
 * unprivileged user, because root passes most permission checks. Such a child reports back with a
 * string: empty means success, anything else names what went wrong.
 */
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>
#include <TestSupport/TemporaryDirectory.hpp>
#include <TestSupport/UnprivilegedChild.hpp>

namespace corvane {
namespace {

using testing::TemporaryDirectory;
using testing::UnprivilegedChild;

TEST(FileSystemTests, ExistenceFollowsLinksButLinkTestsDoNot) {
  const TemporaryDirectory root;
  const std::string file = root.writeFile("file", "x");
  // The target is relative, so it is looked up from the link's own folder, and it must later be
  // reported as stored, not as a full path.
  const std::string link = root.makeLink("link", "file");
  const std::string dangling = root.makeLink("dangling", "missing");

  EXPECT_TRUE(FileSystem::exists(link));
  EXPECT_FALSE(FileSystem::exists(dangling));
  EXPECT_TRUE(FileSystem::isSymbolicLink(dangling));
  EXPECT_FALSE(FileSystem::isSymbolicLink(file));
  EXPECT_EQ(FileSystem::destinationOfSymbolicLink(link), "file");
  EXPECT_FALSE(FileSystem::destinationOfSymbolicLink(file).has_value());
  EXPECT_TRUE(FileSystem::isDirectory(root.path()));
  EXPECT_FALSE(FileSystem::isDirectory(file));
}

TEST(FileSystemTests, ExecutableFilesAreRegularFilesTheUserMayRun) {
  // The child further down runs as another user and has to reach the files in here.
  const TemporaryDirectory root = TemporaryDirectory::forUnprivilegedUser();
  const std::string program = root.writeFile("program", "#!/bin/sh\n", 0755);
  const std::string ownerOnly = root.writeFile("owner-only", "#!/bin/sh\n", 0700);
  const std::string data = root.writeFile("data", "x", 0644);
  const std::string link = root.makeLink("link", program);
  const std::string folder = root.makeFolder("folder", 0755);
  EXPECT_TRUE(FileSystem::isExecutableFile(program));
  // The link is followed, so the mode and type of its target decide.
  EXPECT_TRUE(FileSystem::isExecutableFile(link));
  EXPECT_FALSE(FileSystem::isExecutableFile(data));
  // The folder has mode 0755, but on a folder the execute bits grant search, so testing for access
  // alone would let it through.
  EXPECT_FALSE(FileSystem::isExecutableFile(folder));
  EXPECT_FALSE(FileSystem::isExecutableFile(root / "missing"));
  EXPECT_FALSE(FileSystem::isExecutableFile(root.makeLink("dangling", "missing")));
  // A root process can switch to another user for the check. Root owns the 0700 program, so
  // whether it is refused to others can only be seen from that child.
  if (::geteuid() == 0) {
    EXPECT_TRUE(UnprivilegedChild::run([&]() -> std::string {
      if (FileSystem::isExecutableFile(ownerOnly)) {
        return "another user's owner-only program counted as executable";
      }
      return FileSystem::isExecutableFile(program) ? "" : "a program for everyone did not count";
    }));
  }
}

TEST(FileSystemTests, ResolvingSymlinksResolvesExistingPathsAndLeavesOthersStandardized) {
  const TemporaryDirectory root;
  root.makeFolder("real/inner");
  root.makeLink("alias", "real");
  // The whole path exists: the "." and the trailing slash drop out and "alias" becomes "real".
  EXPECT_EQ(FileSystem::resolvingSymlinks(root / "alias/./inner/"), root / "real/inner");
  // Nothing exists at this path, so it is tidied as text only: "missing/.." cancels out and
  // "alias" stays unresolved.
  EXPECT_EQ(FileSystem::resolvingSymlinks(root / "alias/missing/../x"), root / "alias/x");
  // A link stores its target as mere text, so the 300 characters may exceed the usual 255-byte
  // limit for a file name. The target must come back whole, not cut to the size of a buffer.
  const std::string longTarget(300, 'n');
  root.makeLink("long", longTarget);
  EXPECT_EQ(FileSystem::destinationOfSymbolicLink(root / "long"), longTarget);
}

TEST(FileSystemTests, ContentsOfDirectoryListsEveryNameAndFailsForWhatIsNoFolder) {
  const TemporaryDirectory root;
  root.writeFile("folder/.hidden");
  root.writeFile("folder/plain file");
  root.makeFolder("folder/sub");
  root.makeLink("alias", "folder");
  const std::string file = root.writeFile("file");

  for (const std::string& folder : {root / "folder", root / "alias"}) {
    Result<std::vector<std::string>> names = FileSystem::contentsOfDirectory(folder);
    ASSERT_TRUE(names.hasValue()) << folder;
    // The order in which a folder yields its names is unspecified, so sort before comparing. The
    // entries "." and ".." must not be among them.
    std::sort(names->begin(), names->end());
    EXPECT_EQ(*names, (std::vector<std::string>{".hidden", "plain file", "sub"})) << folder;
  }
  EXPECT_EQ(FileSystem::contentsOfDirectory(file).error().code, ENOTDIR);
  EXPECT_EQ(FileSystem::contentsOfDirectory(root / "missing").error().code, ENOENT);
}

TEST(FileSystemTests, WriteAtomicallyReplacesContentAndLeavesNoTemporaryFile) {
  const TemporaryDirectory root;
  const std::string target = root / "state.json";
  ASSERT_TRUE(FileSystem::writeAtomically(target, "first").hasValue());
  // Replaces the file and passes another mode; the bits read below must be those of this second
  // call, not of the first.
  ASSERT_TRUE(FileSystem::writeAtomically(target, "second", 0640).hasValue());
  EXPECT_EQ(FileSystem::readFile(target).value(), "second");
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  int entries = 0;
  // The iterator skips "." and "..", so a count of 1 means that state.json is alone and no helper
  // file was left beside it.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(root.path())) {
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

TEST(FileSystemTests, WriteAtomicallyReportsAFolderItCannotWriteAndKeepsTheOldContent) {
  const TemporaryDirectory root = TemporaryDirectory::forUnprivilegedUser();
  // Runs in the child because root may write into a folder whatever its mode says, and the failure
  // would not occur.
  EXPECT_TRUE(UnprivilegedChild::run([&]() -> std::string {
    const std::string folder = root / "locked";
    const std::string target = folder + "/file";
    // The child makes the folder itself and so owns it; otherwise the chmod that follows would be
    // refused.
    if (!FileSystem::createDirectories(folder, 0755) ||
        !FileSystem::writeAtomically(target, "kept")) {
      return "fixture";
    }
    ::chmod(folder.c_str(), 0555);
    // Mode 0555 takes away the right to create entries in the folder, which has to surface as
    // EACCES.
    const Status written = FileSystem::writeAtomically(target, "lost");
    if (written) {
      return "write into a read-only folder reported success";
    }
    if (written.error().code != EACCES) {
      return "unexpected error " + written.error().message;
    }
    // Mode 0555 still allows searching the folder, so the old file can be read to see that it
    // survived.
    return FileSystem::readFile(target).value() == "kept" ? "" : "old content damaged";
  }));
}

TEST(FileSystemTests, ReadRegularFileRefusesFifosDevicesAndOversizedContent) {
  const TemporaryDirectory root;
  const std::string file = root.writeFile("small.plist", "12345");
  root.makeLink("link.plist", file);
  const std::string fifo = root / "fifo.plist";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);

  // The limit is inclusive: 5 bytes pass with a limit of 5, and fail with EFBIG at 4.
  EXPECT_EQ(FileSystem::readRegularFile(file, 5).valueOr(""), "12345");
  EXPECT_EQ(FileSystem::readRegularFile(root / "link.plist", 5).valueOr(""), "12345");
  const auto tooLong = FileSystem::readRegularFile(file, 4);
  ASSERT_FALSE(tooLong.hasValue());
  EXPECT_EQ(tooLong.error().code, EFBIG);
  // A FIFO without a writer would block a plain read for ever.
  EXPECT_EQ(FileSystem::readRegularFile(fifo, 1024).error().code, EINVAL);
  // The device never ends. EINVAL instead of EFBIG shows that it is refused for its type, not
  // after reading up to the limit.
  EXPECT_EQ(FileSystem::readRegularFile("/dev/zero", 1024).error().code, EINVAL);
  EXPECT_EQ(FileSystem::readRegularFile(root.path(), 1024).error().code, EINVAL);
  EXPECT_EQ(FileSystem::readRegularFile(root / "missing", 1024).error().code, ENOENT);
  // A C call would stop at the NUL byte and open small.plist, a different path from the one given,
  // so the path itself is refused.
  EXPECT_EQ(FileSystem::readRegularFile(file + std::string(1, '\0') + "x", 1024).error().code,
            EINVAL);
}

TEST(FileSystemTests, ReadLinesHandsEveryLineAcrossBlocksAndRefusesWhatReadRegularFileRefuses) {
  const TemporaryDirectory root;
  // The reader takes 64 KiB at a time.
  const std::string nearBlock(65535, 'a');
  // More than two blocks of 65536 bytes, or 131072, so the middle block holds no line end at all
  // and the line must be pieced together from three.
  const std::string longerThanTwoBlocks(140000, 'b');
  // A newline ends a line and does not open another, so "one\n" gives one line and "\n\n" gives
  // two empty ones; a "\r" stays part of its line. The two cases with 65535 letters aim at the
  // block edge. With "\n" next, the newline is the last byte of the first block; with "xy" next,
  // "x" is that last byte and "y" opens the second block.
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"", {}},
      {"one", {"one"}},
      {"one\n", {"one"}},
      {"one\n\ntwo\n", {"one", "", "two"}},
      {"\n\n", {"", ""}},
      {"x\r\ny", {"x\r", "y"}},
      {nearBlock + "\nnext", {nearBlock, "next"}},
      {nearBlock + "xy\nnext\n", {nearBlock + "xy", "next"}},
      {"head\n" + longerThanTwoBlocks + "\ntail", {"head", longerThanTwoBlocks, "tail"}},
  };
  for (const auto& [content, expected] : cases) {
    const std::string file = root.writeFile("lines", content);
    std::vector<std::string> lines;
    // Each line is copied into a string, since a string_view does not own its characters and the
    // reader may reuse its buffer for the next block.
    const Status read = FileSystem::readLines(
        file, 1024 * 1024, [&](std::string_view line) { lines.emplace_back(line); });
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(lines, expected) << "content of " << content.size() << " bytes";
  }

  const std::string file = root.writeFile("small", "12345");
  const std::string fifo = root / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  // One counter for all four refusals below. It must stay 0, so the type and the size have to be
  // checked before the first line is handed over.
  int handed = 0;
  const auto count = [&](std::string_view) { ++handed; };
  EXPECT_EQ(FileSystem::readLines(file, 4, count).error().code, EFBIG);
  EXPECT_EQ(FileSystem::readLines(fifo, 1024, count).error().code, EINVAL);
  EXPECT_EQ(FileSystem::readLines("/dev/zero", 1024, count).error().code, EINVAL);
  EXPECT_EQ(FileSystem::readLines(root / "missing", 1024, count).error().code, ENOENT);
  EXPECT_EQ(handed, 0) << "nothing is handed from a file refused";
}

TEST(FileSystemTests, CreateDirectoriesBuildsParentsAndRefusesAFileInTheWay) {
  const TemporaryDirectory root;
  EXPECT_TRUE(FileSystem::createDirectories(root / "a/b/c").hasValue());
  EXPECT_TRUE(FileSystem::isDirectory(root / "a/b/c"));
  // A folder that is already there is a success, so callers need not test for it first.
  EXPECT_TRUE(FileSystem::createDirectories(root / "a/b").hasValue());
  root.writeFile("file");
  // A regular file cannot hold "sub", so the call must fail instead of replacing the file.
  EXPECT_FALSE(FileSystem::createDirectories(root / "file/sub").hasValue());
  EXPECT_FALSE(FileSystem::readFile(root / "absent").hasValue());
  EXPECT_EQ(FileSystem::readFile(root / "absent").error().code, ENOENT);
}

TEST(FileSystemTests, DeletableHonoursFolderRightsAndTheStickyBit) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root to create another user's files";
  }
  const TemporaryDirectory root = TemporaryDirectory::forUnprivilegedUser();
  // Owned by root: an entry in a sticky, world-writable folder, like another user's file in /tmp.
  const std::string sticky = root.makeFolder("sticky", 01777);
  // Mode 0666 lets everyone change the content, yet removing an entry is a matter of the folder.
  // With the sticky bit set, that takes the owner of the file or of the folder, or root.
  const std::string foreign = root.writeFile("sticky/foreign", "x", 0666);
  const std::string plainFolder = root.makeFolder("open", 0777);
  const std::string foreignInPlain = root.writeFile("open/foreign", "x", 0644);
  EXPECT_TRUE(FileSystem::isDeletable(foreign));  // root may remove anything

  EXPECT_TRUE(UnprivilegedChild::run([&]() -> std::string {
    if (FileSystem::isDeletable(foreign)) {
      return "another user's file in a sticky folder counted as deletable";
    }
    // The reverse case: the file is root's and read-only for others, but write access to its
    // folder is enough to remove it.
    if (!FileSystem::isDeletable(foreignInPlain)) {
      return "a file in a writable, non-sticky folder counted as not deletable";
    }
    // Same sticky folder, but the child creates this file and is its owner, so the sticky bit does
    // not stop it.
    const std::string own = sticky + "/own";
    if (!FileSystem::writeAtomically(own, "x") || !FileSystem::isDeletable(own)) {
      return "own file in a sticky folder counted as not deletable";
    }
    // Neither can be removed: the first has no entry, and the root has no parent folder to be
    // removed from.
    if (FileSystem::isDeletable(sticky + "/missing") || FileSystem::isDeletable("/")) {
      return "a missing path or the root counted as deletable";
    }
    return "";
  }));
}

// A caller that has just read the entry's status hands its owner over: the answer must be the
// one a fresh look gives, and the owner handed over, not the disk's, is the one that counts.
TEST(FileSystemTests, DeletableFromAnOwnerAlreadyReadAnswersAsAFreshLook) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root to create another user's files";
  }
  const TemporaryDirectory root = TemporaryDirectory::forUnprivilegedUser();
  root.makeFolder("sticky", 01777);
  const std::string foreign = root.writeFile("sticky/foreign", "x", 0666);
  root.makeFolder("open", 0777);
  const std::string foreignInPlain = root.writeFile("open/foreign", "x", 0644);
  EXPECT_TRUE(UnprivilegedChild::run([&]() -> std::string {
    const std::string own = root / "sticky/own";
    if (!FileSystem::writeAtomically(own, "x")) {
      return "fixture";
    }
    // Handed in as a function, so the helper under test asks the caller for a folder's rights
    // instead of looking them up itself.
    const auto accessOf = [](const std::string& folder) {
      return FileSystem::folderAccess(folder);
    };
    // Uses lstat, so a link would report its own owner and not its target's. No owner stands for a
    // path that is not there.
    const auto ownerOf = [](const std::string& path) -> std::optional<uid_t> {
      struct stat status {};
      return ::lstat(path.c_str(), &status) == 0 ? std::optional(status.st_uid) : std::nullopt;
    };
    // Covers a foreign file with and without the sticky bit, an own file, a missing one, an untidy
    // spelling and the root. The owner is looked up under the standardized path because lstat
    // fails with ENOTDIR for a regular file written with a trailing slash.
    for (const std::string& path : {foreign, foreignInPlain, own, root / "sticky/missing",
                                    root / "open//foreign/", std::string("/")}) {
      if (FileSystem::isDeletable(path, ownerOf(Path::standardize(path)), accessOf) !=
          FileSystem::isDeletable(path)) {
        return "the answer from an owner already read differs for " + path;
      }
    }
    // Both owners are deliberately untrue. Root's file passed off as the child's becomes
    // deletable, and the child's existing file, handed over as missing, does not.
    if (!FileSystem::isDeletable(foreign, ::geteuid(), accessOf) ||
        FileSystem::isDeletable(own, std::nullopt, accessOf)) {
      return "the disk's status counted instead of the one handed over";
    }
    return "";
  }));
}

}  // namespace
}  // namespace corvane
