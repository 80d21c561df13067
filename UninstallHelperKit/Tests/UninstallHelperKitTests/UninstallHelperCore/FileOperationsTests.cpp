/*
 * Checks the file-level rules the helper relies on before it touches a folder: the shape of a
 * path, opening a folder without following links, the tie between a path and a folder's identity,
 * and the owner, mode and access list a folder must have. Table cases pair an input with an exact
 * failure code, so a refusal for another reason fails too. The fixtures change owners to root and
 * to a second user, which needs root rights. Cases that need access lists are skipped where the
 * file system has none.
 */
#include <cerrno>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <TestSupport/IsolatedMountChild.hpp>
#include <TestSupport/TemporaryDirectory.hpp>
#include <UninstallHelperCore/Detail/PosixAccessList.hpp>
#include <UninstallHelperCore/FileOperations.hpp>

#include "HelperFixtures.hpp"

namespace corvane {
namespace {

using testing::IsolatedMountChild;
using testing::TemporaryDirectory;
using Failure = UninstallCoreFailure;
using FileOperations::Ancestors;
using Verdict = Detail::PosixAccessList::Verdict;

// The owner checks here expect user 0, so this id stands for somebody else. The access entries
// below name the same number as text.
constexpr uid_t otherUser = 65534;

// Folds a status into one string, so a table can hold "passed" or a failure code in the same
// column. The errno of a failure is dropped.
std::string describe(const CoreStatus& status) {
  return status ? "passed" : status.error().code;
}

TEST(FileOperationsTests, TheNormalFormIsAbsoluteWithoutEmptyDotOrTrailingParts) {
  struct Case {
    std::string path;
    bool normal;
  };
  // Dots are refused only as a whole part: "/a/.hidden/..b/b.." passes while "/." and
  // "/Applications/.." do not. "/" is the one accepted path that ends in a slash. The last path
  // gives its length, 13 + 1 + 2 = 16, because a plain C string would end at the zero byte and
  // become the valid "/Applications".
  for (const auto& [path, normal] : std::vector<Case>{
           {"/", true},
           {"/Applications", true},
           {"/Applications/Viewer.app", true},
           {"/a/.hidden/..b/b..", true},
           {"/Applications/", false},
           {"//Applications", false},
           {"/Applications//Viewer.app", false},
           {"/Applications/./Viewer.app", false},
           {"/Applications/..", false},
           {"/.", false},
           {"Applications", false},
           {"", false},
           {std::string("/Applications\0/x", 16), false},
       }) {
    EXPECT_EQ(FileOperations::isAbsoluteNormalized(path), normal) << path;
  }
}

TEST(FileOperationsTests, OpenDirectoryRefusesLinksFilesAndUnnormalizedPaths) {
  const TemporaryDirectory root;
  root.makeFolder("real/inner");
  root.makeLink("alias", root / "real");
  root.writeFile("file");
  // These two opens show that the fixture and the root folder can be opened at all, so the
  // refusals below come from the path. Ancestors stay unchecked because a temporary directory may
  // lie under a folder that others can write to.
  ASSERT_TRUE(FileOperations::openDirectory(root / "real/inner", Ancestors::unchecked).hasValue());
  ASSERT_TRUE(FileOperations::openDirectory("/", Ancestors::unchecked).hasValue());
  struct Case {
    std::string path;
    Failure failure;
  };
  // A link is refused both as the last part and in the middle of a path. "real/../real" names an
  // existing folder and still fails on its form alone, which is why that failure carries no errno.
  for (const auto& [path, failure] : std::vector<Case>{
           // A link to a folder opened with O_NOFOLLOW | O_DIRECTORY is refused as no folder.
           {root / "alias/inner", Failure::posix(Failure::openFailed, ENOTDIR)},
           {root / "alias", Failure::posix(Failure::openFailed, ENOTDIR)},
           {root / "file", Failure::posix(Failure::openFailed, ENOTDIR)},
           {root / "missing", Failure::posix(Failure::openFailed, ENOENT)},
           {root / "real/../real", Failure::plain(Failure::pathRejected)},
           {"real/inner", Failure::plain(Failure::pathRejected)},
       }) {
    const CoreExpected<DirectoryHandle> opened =
        FileOperations::openDirectory(path, Ancestors::unchecked);
    // The assertion ends the test before error() is read from a result that holds a handle.
    ASSERT_FALSE(opened.hasValue()) << path;
    EXPECT_EQ(opened.error(), failure) << path;
  }
}

TEST(FileOperationsTests, ABindingHoldsUntilThePathLeadsElsewhere) {
  const TemporaryDirectory root;
  const std::string folder = root.makeFolder("Applications");
  // The identity is read from the opened folder and later compared with whatever the same path
  // leads to.
  const UninstallFileIdentity identity =
      FileOperations::openDirectory(folder, Ancestors::unchecked)->identity().value();
  EXPECT_TRUE(FileOperations::requireBinding(folder, identity).hasValue());

  // The renamed folder stays on disk, so its inode number cannot be given to the new one and the
  // two identities must differ.
  ASSERT_EQ(::rename(folder.c_str(), (root / "Moved").c_str()), 0);
  root.makeFolder("Applications");
  EXPECT_EQ(FileOperations::requireBinding(folder, identity).error(),
            Failure::plain(Failure::directoryBindingChanged));
  // The link now leads to the very folder the identity was taken from. It is refused all the same,
  // because the binding check opens the path without following links.
  ASSERT_EQ(::rmdir(folder.c_str()), 0);
  root.makeLink("Applications", root / "Moved");
  EXPECT_EQ(FileOperations::requireBinding(folder, identity).error(),
            Failure::posix(Failure::openFailed, ENOTDIR));
}

TEST(FileOperationsTests, OwnerModeAndAccessListDecideWhetherAFolderIsTrusted) {
  struct Case {
    std::string name;
    uid_t owner;
    mode_t mode;
    std::string accessEntry;  // added with setfacl when not empty
    FileOperations::PermissionRule rule;
    std::string expected;  // a failure code or "passed"
  };
  // With exactPrivate 01700 still passes, so the sticky bit does not count, but neither does it
  // excuse 01777. Named users and groups matter only when rejectAllowACL is set, even if they get
  // no write right. A default list passes because it only shapes what is created inside the folder
  // later, and "u::rwx" merely restates the owner bits of 0700.
  const std::vector<Case> cases{
      {"private", 0, 0700, "", {.exactPrivate = true, .rejectAllowACL = true}, "passed"},
      {"sticky private", 0, 01700, "", {.exactPrivate = true, .rejectAllowACL = true}, "passed"},
      {"readable", 0, 0755, "", {}, "passed"},
      {"readable but private required",
       0,
       0755,
       "",
       {.exactPrivate = true},
       "helper_directory_unsafe"},
      {"group writable", 0, 0770, "", {}, "helper_directory_unsafe"},
      {"others writable", 0, 01777, "", {}, "helper_directory_unsafe"},
      {"another owner", otherUser, 0700, "", {}, "helper_directory_unsafe"},
      {"named user", 0, 0700, "u:65534:rx", {.rejectAllowACL = true}, "helper_staging_acl_unsafe"},
      {"named group", 0, 0700, "g:65534:x", {.rejectAllowACL = true}, "helper_staging_acl_unsafe"},
      {"named user not asked about", 0, 0700, "u:65534:rx", {}, "passed"},
      {"default list only", 0, 0700, "d:u:65534:rx", {.rejectAllowACL = true}, "passed"},
      {"owner entry only", 0, 0700, "u::rwx", {.rejectAllowACL = true}, "passed"},
  };
  const TemporaryDirectory root;
  for (const Case& entry : cases) {
    const std::string folder = root.makeFolder(entry.name);
    // Owner and mode are set before the access list, since a chmod on a folder with an extended
    // list would change the list's mask.
    ASSERT_EQ(::chown(folder.c_str(), entry.owner, 0), 0);
    ASSERT_EQ(::chmod(folder.c_str(), entry.mode), 0);
    std::string why;
    // The skip ends the whole test. The seven cases without an access entry stand first in the
    // table, so they have been checked by then.
    if (!entry.accessEntry.empty() &&
        !testing::addAccessListEntry(folder, entry.accessEntry, &why)) {
      GTEST_SKIP() << why;
    }
    // The check works on an open descriptor, so it judges the opened folder whatever its path
    // leads to later.
    const UniqueFd descriptor(::open(folder.c_str(), FileOperations::directoryFlags));
    EXPECT_EQ(describe(FileOperations::requireOwnerAndPermissions(descriptor.get(), 0, entry.rule)),
              entry.expected)
        << entry.name;
  }
}

TEST(FileOperationsTests, AnAccessListThatCannotBeParsedIsUnavailable) {
  // Builds the string from a byte range, which keeps the zero bytes that a C string literal would
  // end at.
  const auto list = [](std::initializer_list<std::uint8_t> bytes) {
    return std::string(bytes.begin(), bytes.end());
  };
  // Version 2, then tag, permissions and id of each entry, little-endian.
  const std::string minimal = list({2, 0, 0,   0,   1,   0,   7,  0, 255, 255, 255, 255, 4,   0,
                                    5, 0, 255, 255, 255, 255, 32, 0, 5,   0,   255, 255, 255, 255});
  struct Case {
    std::string bytes;
    Verdict verdict;
  };
  // The minimal list has 4 + 3 * 8 = 28 bytes. Three cases append one entry and have 36 bytes
  // each, yet get different verdicts, so the tag decides and not the size. A list cut to 27 bytes,
  // a header without entries, another version and an empty string are all malformed.
  for (const auto& [bytes, verdict] : std::vector<Case>{
           {minimal, Verdict::minimal},
           {minimal + list({16, 0, 7, 0, 255, 255, 255, 255}), Verdict::extended},
           {minimal + list({2, 0, 5, 0, 254, 255, 0, 0}), Verdict::extended},
           {minimal + list({64, 0, 7, 0, 0, 0, 0, 0}), Verdict::malformed},
           {minimal.substr(0, minimal.size() - 1), Verdict::malformed},
           {list({2, 0, 0, 0}), Verdict::malformed},
           {list({1, 0, 0, 0, 1, 0, 7, 0, 255, 255, 255, 255}), Verdict::malformed},
           {"", Verdict::malformed},
       }) {
    EXPECT_EQ(Detail::PosixAccessList::classify(bytes), verdict) << bytes.size();
  }
}

// With root-owned ancestors required, every folder from "/" down must be root's and closed to
// others. The fixture lies on a tmpfs over /tmp in a mount namespace of its own, so its ancestors
// are "/" and a root-owned 0755 /tmp.
TEST(FileOperationsTests, RootOwnedAncestorsRefuseAnyFolderOthersCouldChange) {
  // The body reports through its returned string, where empty means success, and uses no test
  // macros inside.
  EXPECT_TRUE(IsolatedMountChild::run([]() -> std::string {
    if (std::string failure = IsolatedMountChild::mountTemporaryFileSystem("/tmp");
        !failure.empty()) {
      return failure;
    }
    // A tmpfs root usually starts out as 01777, which the check would refuse for every path below
    // it. /tmp/clean is the counterpart that must pass at the end.
    if (::chmod("/tmp", 0755) != 0 || ::mkdir("/tmp/clean", 0755) != 0 ||
        ::mkdir("/tmp/clean/inner", 0700) != 0) {
      return "fixture";
    }
    struct Case {
      std::string folder;  // made in /tmp, then /tmp/FOLDER/inner is opened
      uid_t owner;
      mode_t mode;
      std::string accessEntry;
      std::string expected;
    };
    // A read-only entry for one named user is enough to refuse an ancestor, with its own code
    // rather than the one for owner and mode.
    const std::vector<Case> cases{
        {"theirs", otherUser, 0755, "", "helper_directory_unsafe"},
        {"group", 0, 0775, "", "helper_directory_unsafe"},
        {"shared", 0, 01777, "", "helper_directory_unsafe"},
        {"listed", 0, 0755, "u:65534:rx", "helper_staging_acl_unsafe"},
    };
    std::string report;
    for (const Case& entry : cases) {
      const std::string folder = "/tmp/" + entry.folder;
      // The inner folder stays root's and 0700, so a refusal can only come from the folder above
      // it. The chmod sets the exact mode, which mkdir would cut by the umask.
      if (::mkdir(folder.c_str(), 0755) != 0 || ::mkdir((folder + "/inner").c_str(), 0700) != 0 ||
          ::chown(folder.c_str(), entry.owner, 0) != 0 ||
          ::chmod(folder.c_str(), entry.mode) != 0) {
        return "fixture " + entry.folder;
      }
      std::string why;
      // Only this case is passed over, so the check of the clean path below still runs.
      if (!entry.accessEntry.empty() &&
          !testing::addAccessListEntry(folder, entry.accessEntry, &why)) {
        continue;  // no access lists on this tmpfs
      }
      const CoreExpected<DirectoryHandle> opened =
          FileOperations::openDirectory(folder + "/inner", Ancestors::rootOwned);
      const std::string outcome = opened ? "passed" : opened.error().code;
      if (outcome != entry.expected) {
        report += entry.folder + ": " + outcome + "; ";
      }
      // The last folder itself counts too.
      const CoreExpected<DirectoryHandle> last =
          FileOperations::openDirectory(folder, Ancestors::rootOwned);
      if (last) {
        report += entry.folder + " itself passed; ";
      }
    }
    // Without this check, a function that refused everything would satisfy the table.
    if (!FileOperations::openDirectory("/tmp/clean/inner", Ancestors::rootOwned)) {
      report += "a clean path was refused; ";
    }
    return report;
  }));
}

}  // namespace
}  // namespace corvane
