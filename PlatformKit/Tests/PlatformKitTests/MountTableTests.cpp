/*
 * Checks how MountTable parses mountinfo text, finds the mount that holds a path and tells kernel
 * file systems from volumes, and how fileSystemLabel finds a device's label. The first two tests
 * share one fixture and rely on the order of its lines. Others read the process's real table or,
 * when run as root, create device nodes in a temporary folder.
 */
#include <unistd.h>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <PlatformKit/MountTable.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane {
namespace {

// Seven lines, of which the malformed one is dropped, so six entries remain and the last has index
// 5. The octal escapes \040 and \134 stand for a space and a backslash.
constexpr std::string_view fixture =
    "21 27 0:20 / /proc rw,relatime - proc proc rw\n"
    "27 1 254:0 / / rw,relatime shared:1 master:2 - ext4 /dev/vda rw,discard\n"
    "30 27 0:41 / /media/My\\040Disk rw - vfat /dev/sdb1 rw\n"
    "31 27 254:0 /srv/data /mnt/bound rw - ext4 /dev/vda rw\n"
    "not a mount line\n"
    "32 27 0:42 / /mnt/bound rw - tmpfs none rw\n"
    "33 27 0:43 / /mnt/back\\134slash rw - ext4 /dev/sdc1\n";

TEST(MountTableTests, ParsesLinesWithOptionalFieldsAndEscapes) {
  const MountTable table = MountTable::parse(fixture);
  ASSERT_EQ(table.entries().size(), 6u);
  const MountEntry& root = table.entries()[1];
  // This line has two optional fields, shared:1 and master:2, while others have none. Type and
  // source therefore have to be found after the lone dash, not at a fixed column.
  EXPECT_EQ(root, (MountEntry{27, 1, makedev(254, 0), "/", "/", "ext4", "/dev/vda"}));
  EXPECT_EQ(table.entries()[2].mountPoint, "/media/My Disk");
  EXPECT_EQ(table.entries()[3].root, "/srv/data");
  EXPECT_EQ(table.entries()[5].mountPoint, "/mnt/back\\slash");
  EXPECT_EQ(table.entries()[5].source, "/dev/sdc1");
  EXPECT_TRUE(MountTable::parse("").entries().empty());
}

TEST(MountTableTests, FindsTheMountThatHoldsAPath) {
  const MountTable table = MountTable::parse(fixture);
  struct Case {
    const char* path;
    const char* mountPoint;
    const char* type;
  };
  // A mount point matches by whole path parts: "/media/My Diskette" begins with the text
  // "/media/My Disk" but belongs to the root mount.
  const Case cases[] = {
      {"/", "/", "ext4"},
      {"/home/me", "/", "ext4"},
      {"/media/My Disk/photos", "/media/My Disk", "vfat"},
      {"/media/My Diskette", "/", "ext4"},
      // The later mount over the same point hides the earlier one.
      {"/mnt/bound/x", "/mnt/bound", "tmpfs"},
      {"/proc/self", "/proc", "proc"},
  };
  for (const Case& test : cases) {
    const MountEntry* mount = table.containing(test.path);
    ASSERT_NE(mount, nullptr) << test.path;
    EXPECT_EQ(mount->mountPoint, test.mountPoint) << test.path;
    EXPECT_EQ(mount->fileSystemType, test.type) << test.path;
  }
  // With no root mount in the table, a path outside /media has no holder and the result is null.
  EXPECT_EQ(MountTable::parse("30 27 0:41 / /media rw - vfat x rw\n").containing("/home"), nullptr);
}

TEST(MountTableTests, TellsKernelFileSystemsFromVolumes) {
  for (const char* type : {"proc", "sysfs", "tmpfs", "cgroup2", "devpts", "squashfs"}) {
    EXPECT_TRUE(MountTable::isPseudoFileSystem(type)) << type;
  }
  for (const char* type : {"ext4", "btrfs", "xfs", "vfat", "overlay", "nfs4"}) {
    EXPECT_FALSE(MountTable::isPseudoFileSystem(type)) << type;
  }
}

TEST(MountTableTests, ReadsTheProcessTableAndReportsAMissingFile) {
  const Result<MountTable> own = MountTable::read();
  ASSERT_TRUE(own.hasValue());
  EXPECT_NE(own->containing("/"), nullptr);
  EXPECT_FALSE(MountTable::read("/nonexistent/mountinfo").hasValue());
}

TEST(MountTableTests, FindsTheLabelOfABlockDevice) {
  // Creating block device nodes takes privileges that an ordinary account lacks.
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root to create device nodes";
  }
  const testing::TemporaryDirectory tree;
  tree.makeFolder("dev");
  const dev_t labelled = makedev(254, 7);
  // The label is looked up by device number, here 254:7, so the nodes need only carry numbers; no
  // such disk has to exist.
  ASSERT_EQ(::mknod((tree / "dev/vdz").c_str(), S_IFBLK | 0600, labelled), 0);
  ASSERT_EQ(::mknod((tree / "dev/vdy").c_str(), S_IFBLK | 0600, makedev(254, 8)), 0);
  // The link name holds the four characters \x20, which must come back as a space. Targets are
  // relative to by-label.
  tree.makeLink("by-label/Corvane\\x20Disk", "../dev/vdz");
  tree.makeLink("by-label/other", "../dev/vdy");
  // A link that leads nowhere must not end the search or count as a match.
  tree.makeLink("by-label/dangling", "../dev/none");
  EXPECT_EQ(fileSystemLabel(labelled, tree / "by-label"), "Corvane Disk");
  EXPECT_EQ(fileSystemLabel(makedev(254, 9), tree / "by-label"), std::nullopt);
  EXPECT_EQ(fileSystemLabel(labelled, tree / "missing"), std::nullopt);
}

}  // namespace
}  // namespace corvane
