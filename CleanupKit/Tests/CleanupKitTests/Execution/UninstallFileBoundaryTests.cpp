/*
 * Checks how a path is pinned down as one item in a physical folder, how that record is later
 * compared with the disk, and how error numbers and platform errors become failure codes. Most
 * tests build a small tree in a temporary directory, ask about one path and compare the Failure
 * value: code, path, error number and step. Validation depends on order: the snapshot is taken
 * first, then the tree is changed by a rename or a link, and then validate is asked. The two
 * mapping tests at the end touch no files and pass made-up errors straight to the translation
 * functions.
 */
#include <cerrno>
#include <cstdio>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <CleanupKit/Execution/UninstallFileBoundary.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <TestSupport/TemporaryDirectory.hpp>
#include <TestSupport/UnprivilegedChild.hpp>

namespace corvane {
namespace {

namespace Boundary = UninstallFileBoundary;
using Boundary::Failure;
using testing::TemporaryDirectory;
using testing::UnprivilegedChild;

TEST(UninstallFileBoundaryTests, SnapshotRefusesPathsThatCannotNameOneItem) {
  // The length 8 keeps the embedded null byte and the "b" after it. Built from the pointer alone,
  // the string would end at "/tmp/a", an ordinary name, and the case would no longer test a null
  // byte.
  for (const std::string& path :
       {std::string("/"), std::string("relative/item"), std::string("/a/../b"),
        std::string("/a/b/.."), std::string(), std::string("/tmp/a\0b", 8)}) {
    const Boundary::Outcome<Boundary::Snapshot> snapshot = Boundary::snapshot(path);
    ASSERT_FALSE(snapshot.hasValue()) << path;
    // These refusals carry the path exactly as given but no error number and no step, unlike the
    // failures further down that come from a system call.
    EXPECT_EQ(snapshot.error(),
              (Failure{std::string(Failure::identityChanged), path, std::nullopt, std::nullopt}))
        << path;
  }
}

TEST(UninstallFileBoundaryTests, SnapshotRecordsALinkAsTheLinkAndTheFolderByItsPhysicalPath) {
  const TemporaryDirectory root;
  const std::string real = root.makeFolder("real");
  const std::string target = root.writeFile("real/target", "data");
  root.makeLink("real/link", target);
  root.makeLink("alias", real);

  // The path runs through a link, contains "." and ends in a slash. The recorded path loses the
  // "." and the slash but keeps "alias", while parentPath is resolved to "real". The last name is
  // not followed despite the slash, so the kind is S_IFLNK and not that of the target file.
  const Boundary::Outcome<Boundary::Snapshot> snapshot = Boundary::snapshot(root / "alias/./link/");
  ASSERT_TRUE(snapshot.hasValue()) << snapshot.error().description();
  EXPECT_EQ(snapshot->path, root / "alias/link");
  EXPECT_EQ(snapshot->parentPath, real);
  EXPECT_EQ(snapshot->name, "link");
  EXPECT_EQ(snapshot->item.kind, S_IFLNK);
  EXPECT_EQ(snapshot->parent.kind, S_IFDIR);

  // The folder's identity is compared with a separate stat of "real", which shows that the
  // snapshot describes the folder behind "alias" and not the link.
  struct stat folder {};
  ASSERT_EQ(::stat(real.c_str(), &folder), 0);
  EXPECT_EQ(snapshot->parent, Boundary::Identity::of(folder));
  EXPECT_EQ(snapshot->parent.owner, ::getuid());
}

TEST(UninstallFileBoundaryTests, SnapshotFailuresNameTheStepAndTheErrorNumber) {
  const TemporaryDirectory root;
  root.writeFile("file");
  struct Case {
    std::string path;
    Failure expected;
  };
  // Each case stops at a different step. "missing" has a good folder, so reading the item itself
  // fails. "gone/item" fails while its folder is resolved, and "file/item" resolves but "file"
  // cannot be opened as a directory. In the last two the failure names the folder and not the
  // item.
  for (const auto& [path, expected] : std::vector<Case>{
           {root / "missing",
            {"uninstall_missing", root / "missing", ENOENT, "snapshot.item_stat"}},
           {root / "gone/item", {"uninstall_missing", root / "gone", ENOENT, "realpath"}},
           {root / "file/item",
            {"uninstall_boundary_failed", root / "file", ENOTDIR, "open_directory.component"}},
       }) {
    const Boundary::Outcome<Boundary::Snapshot> snapshot = Boundary::snapshot(path);
    ASSERT_FALSE(snapshot.hasValue()) << path;
    EXPECT_EQ(snapshot.error(), expected) << path;
  }
}

TEST(UninstallFileBoundaryTests, OpenDirectoryNeverPassesThroughALink) {
  const TemporaryDirectory root;
  root.makeFolder("real/inner");
  root.makeLink("alias", root / "real");
  root.writeFile("file");

  EXPECT_TRUE(Boundary::openDirectory(root / "real/inner").hasValue());
  // The root has no component to walk through, yet it opens, although snapshot refuses the same
  // path because it names no item in a folder.
  EXPECT_TRUE(Boundary::openDirectory("/").hasValue());
  // The link stands in the middle of the first path and at the end of the second; the third ends
  // in a plain file. The failure names the whole path asked for, not the component that stopped
  // it.
  for (const std::string& path : {root / "alias/inner", root / "alias", root / "file"}) {
    const Boundary::Outcome<UniqueFd> folder = Boundary::openDirectory(path);
    ASSERT_FALSE(folder.hasValue()) << path;
    EXPECT_EQ(folder.error().operation, "open_directory.component");
    EXPECT_EQ(folder.error().path, path);
    ASSERT_TRUE(folder.error().errorNumber.has_value());
    // A refused link can surface as ELOOP or ENOTDIR depending on the flags of the open, and a
    // plain file gives ENOTDIR, so either number is accepted.
    EXPECT_TRUE(*folder.error().errorNumber == ELOOP || *folder.error().errorNumber == ENOTDIR);
  }
  const Boundary::Outcome<UniqueFd> relative = Boundary::openDirectory("real/inner");
  ASSERT_FALSE(relative.hasValue());
  EXPECT_EQ(relative.error(), (Failure{"uninstall_boundary_failed", "real/inner", std::nullopt,
                                       "open_directory.path_validation"}));
}

TEST(UninstallFileBoundaryTests, ValidateNoticesAnItemOrFolderSwappedAfterTheSnapshot) {
  const TemporaryDirectory root;
  const std::string item = root.writeFile("folder/item", "original");
  const Boundary::Snapshot snapshot = Boundary::snapshot(item).value();
  // The unchanged item passes first, so the refusal after the rename can only come from the swap.
  EXPECT_TRUE(Boundary::validate(snapshot).hasValue());

  // Same name, same kind, another inode.
  const std::string replacement = root.writeFile("replacement", "other");
  // The replacement was written while the original still existed, so the two cannot share an inode
  // number. Deleting the item and writing it again could reuse the number and hide the swap.
  ASSERT_EQ(::rename(replacement.c_str(), item.c_str()), 0);
  const Boundary::Outcome<void> swapped = Boundary::validate(snapshot);
  ASSERT_FALSE(swapped.hasValue());
  EXPECT_EQ(swapped.error(),
            (Failure{"uninstall_identity_changed", item, std::nullopt, "validate.identity"}));

  // The folder replaced by a link to another folder holding an item of the same name.
  const Boundary::Snapshot fresh = Boundary::snapshot(item).value();
  root.writeFile("decoy/item", "decoy");
  ASSERT_EQ(::rename((root / "folder").c_str(), (root / "moved").c_str()), 0);
  root.makeLink("folder", root / "decoy");
  // "fresh" was taken after the first swap, so the replaced folder alone accounts for this
  // refusal. The path still leads to an item of the right name, now through a link.
  const Boundary::Outcome<void> relinked = Boundary::validate(fresh);
  ASSERT_FALSE(relinked.hasValue());
  EXPECT_EQ(relinked.error().code, Failure::identityChanged);
  EXPECT_EQ(relinked.error().operation, "validate.identity");
}

TEST(UninstallFileBoundaryTests, AFolderTheUserCannotReadIsPermissionDenied) {
  const TemporaryDirectory root = TemporaryDirectory::forUnprivilegedUser();
  const std::string item = root.writeFile("secret/item");
  ::chmod((root / "secret").c_str(), 0700);  // root's, closed to others
  // The question is asked in an unprivileged child because root may pass mode 0700 anyway. The
  // child answers with a string: empty when the failure is the expected one, otherwise a message.
  EXPECT_TRUE(UnprivilegedChild::run([&]() -> std::string {
    const Boundary::Outcome<Boundary::Snapshot> snapshot = Boundary::snapshot(item);
    if (snapshot) {
      return "snapshot of an unreadable folder succeeded";
    }
    const Failure expected{"uninstall_permission_denied", root / "secret", EACCES,
                           "open_directory.component"};
    return snapshot.error() == expected ? "" : "unexpected " + snapshot.error().description();
  }));
}

TEST(UninstallFileBoundaryTests, ErrorNumbersMapToCodesBySymbolicName) {
  struct Case {
    int errorNumber;
    std::string code;
  };
  // Numbers without a code of their own, including 0 and -1, which are no real errors, fall back
  // to the general code. The number is still kept in the failure, so 0 stays 0 and does not become
  // an absent value.
  for (const auto& [errorNumber, code] : std::vector<Case>{
           {EPERM, "uninstall_operation_not_permitted"},
           {ENOENT, "uninstall_missing"},
           {EACCES, "uninstall_permission_denied"},
           {EBUSY, "uninstall_locked"},
           {ETXTBSY, "uninstall_locked"},
           {EXDEV, "uninstall_cross_volume"},
           {ENOSPC, "uninstall_disk_full"},
           {EDQUOT, "uninstall_disk_full"},
           {EROFS, "uninstall_read_only"},
           {0, "uninstall_boundary_failed"},
           {-1, "uninstall_boundary_failed"},
           {EINVAL, "uninstall_boundary_failed"},
           {ELOOP, "uninstall_boundary_failed"},
       }) {
    const Failure failure = Boundary::posixFailure("/p", errorNumber, "step");
    EXPECT_EQ(failure, (Failure{code, "/p", errorNumber, "step"})) << errorNumber;
  }
  EXPECT_EQ(Boundary::posixFailure("/cache/folder", ENOENT, "x").description(),
            "uninstall_missing:/cache/folder");
}

TEST(UninstallFileBoundaryTests, PlatformErrorsMapThroughTheirUnderlyingChain) {
  const auto file = [](int code) {
    return PlatformError{std::string(PlatformError::fileDomain), code, "file", nullptr};
  };
  const PlatformError other{"other", 1, "other", nullptr};
  // `levels` errors of another domain above a POSIX ENOENT.
  const auto below = [&](int levels) {
    PlatformError chain = PlatformError::posix(ENOENT);
    // Each round puts one more unknown error on top, so below(7) is a chain of eight errors with
    // ENOENT last, and below(8) is a chain of nine.
    for (int level = 0; level < levels; ++level) {
      chain = other.causedBy(chain);
    }
    return chain;
  };
  struct Case {
    std::string name;
    PlatformError error;
    std::string code;
    std::optional<int> errorNumber;
  };
  // A POSIX error under a file error decides the code and is the source of the error number.
  // Without one, the deepest file code that is known wins and the number stays empty. The search
  // covers eight errors, so ENOENT in ninth place has no effect.
  for (const auto& [name, error, code, errorNumber] : std::vector<Case>{
           {"posix under a file error",
            file(PlatformError::fileWriteNoPermission).causedBy(PlatformError::posix(ENOENT)),
            "uninstall_missing", ENOENT},
           {"posix itself", PlatformError::posix(EROFS), "uninstall_read_only", EROFS},
           {"deeper file code wins",
            file(PlatformError::fileNoSuchFile).causedBy(file(PlatformError::fileReadNoPermission)),
            "uninstall_permission_denied", std::nullopt},
           {"unknown deeper file code keeps the candidate",
            file(PlatformError::fileWriteOutOfSpace).causedBy(file(9999)), "uninstall_disk_full",
            std::nullopt},
           {"read-only volume", file(PlatformError::fileWriteVolumeReadOnly), "uninstall_read_only",
            std::nullopt},
           {"nothing known", other, "uninstall_boundary_failed", std::nullopt},
           {"posix as the eighth error", below(7), "uninstall_missing", ENOENT},
           {"posix as the ninth error is not reached", below(8), "uninstall_boundary_failed",
            std::nullopt},
       }) {
    EXPECT_EQ(Boundary::fileSystemFailure(error, "/p", "lookup"),
              (Failure{code, "/p", errorNumber, "lookup"}))
        << name;
  }
}

}  // namespace
}  // namespace corvane
