/*
 * Checks how a volume's figures and name are worked out, first from values written by hand and
 * then from a mount table, a label folder and os-release files. The fixture writes those sources
 * into a temporary folder and hands their paths to the scanner, so the names come from known text
 * and not from the machine running the tests. Across the tests a label is preferred for the name;
 * without one the root takes the system's name and then its device, while other volumes take the
 * last part of their mount path.
 */
#include <unistd.h>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <CleanupKit/DiskUsage/DiskUsageScanner.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "DiskUsageTestSupport.hpp"

namespace corvane {
namespace {

using DiskUsageScanner::DiskVolumeResourceValues;
using DiskUsageScanner::DiskVolumeSources;
using testing::TemporaryDirectory;

TEST(DiskVolumeTests, OverviewFiguresFromReportedValues) {
  struct Case {
    const char* name;
    DiskVolumeResourceValues values;
    std::optional<DiskVolumeSpaceOverview> expected;
  };
  // Used, available and purgeable bytes add up to the total. With 100 in total, 30 available and
  // 45 important, 45 - 30 = 15 is purgeable and 100 - 45 = 55 is used. An important figure below
  // the available one changes nothing, 150 available is cut to 100, and -4 is raised to 0. Without
  // a total above zero there is no overview.
  const Case cases[] = {
      {"no total", {.availableCapacity = 5}, std::nullopt},
      {"zero total", {.totalCapacity = 0}, std::nullopt},
      {"plain",
       {"Data", "/data", 100, 30, std::nullopt, false},
       DiskVolumeSpaceOverview{"Data", "/data", 100, 70, 30, 0, false}},
      {"important above available",
       {"Data", "/data", 100, 30, 45, false},
       DiskVolumeSpaceOverview{"Data", "/data", 100, 55, 30, 15, false}},
      {"important below available",
       {"Data", "/data", 100, 30, 10, false},
       DiskVolumeSpaceOverview{"Data", "/data", 100, 70, 30, 0, false}},
      {"available above total",
       {"Data", "/data", 100, 150, 160, false},
       DiskVolumeSpaceOverview{"Data", "/data", 100, 0, 100, 0, false}},
      {"negative available",
       {"Data", "/data", 100, -4, std::nullopt, false},
       DiskVolumeSpaceOverview{"Data", "/data", 100, 100, 0, 0, false}},
      {"blank root name, nothing else known",
       {" \n\t", "/", 10, 5, std::nullopt, true},
       DiskVolumeSpaceOverview{"Linux", "/", 10, 5, 5, 0, true}},
      {"blank other name",
       {std::nullopt, "/media/Backup Disk", 10, 5, std::nullopt, false},
       DiskVolumeSpaceOverview{"Backup Disk", "/media/Backup Disk", 10, 5, 5, 0, false}},
      {"trimmed name, no mount path",
       {"  Home  ", std::nullopt, 10, 5, std::nullopt, std::nullopt},
       DiskVolumeSpaceOverview{"Home", "/", 10, 5, 5, 0, true}},
  };
  // The last rows concern names: a name of nothing but white space counts as missing, others are
  // trimmed, and a volume with neither a mount path nor a root flag is taken to be the root at
  // "/".
  for (const Case& test : cases) {
    EXPECT_EQ(DiskUsageScanner::volumeOverview(test.values), test.expected) << test.name;
  }
}

TEST(DiskVolumeTests, AnUnlabelledRootIsNamedAfterTheSystemElseItsDevice) {
  const OperatingSystemRelease debian{.name = "Debian GNU/Linux",
                                      .prettyName = "Debian GNU/Linux 12 (bookworm)"};
  DiskVolumeResourceValues root{
      .mountPath = "/", .totalCapacity = 10, .isRootFileSystem = true, .deviceName = "vda"};
  // The plain name is used and not the longer pretty name, although both are given.
  EXPECT_EQ(DiskUsageScanner::volumeOverview(root, debian)->volumeName, "Debian GNU/Linux");
  EXPECT_EQ(DiskUsageScanner::volumeOverview(root)->volumeName, "vda");
  // A label of its own outranks the system's name, even for the root.
  root.volumeName = "Debian System";
  EXPECT_EQ(DiskUsageScanner::volumeOverview(root, debian)->volumeName, "Debian System");
  DiskVolumeResourceValues data{.mountPath = "/media/me/USB STICK",
                                .totalCapacity = 10,
                                .isRootFileSystem = false,
                                .deviceName = "sdb1"};
  EXPECT_EQ(DiskUsageScanner::volumeOverview(data, debian)->volumeName, "USB STICK")
      << "only the root file system takes the system's name";
}

// A mountinfo fixture whose root entry, an unlabelled "/dev/vda", has the device of the real root,
// so labels can be matched against it; its os-release is Debian's. Further lines name their
// mount points relative to the fixture folder.
struct VolumeFixture {
  TemporaryDirectory tree;
  // Initialised from tree, so it must stay declared after it: members are initialised in the order
  // of their declaration.
  DiskVolumeSources sources{tree / "mountinfo", tree / "by-label", tree / "etc"};

  explicit VolumeFixture(const std::vector<std::string>& mounts) {
    const struct stat root = testing::statusOf("/");
    std::string text = "1 0 " + std::to_string(major(root.st_dev)) + ":" +
                       std::to_string(minor(root.st_dev)) + " / / rw - ext4 /dev/vda rw\n";
    int id = 2;
    // The last space divides the text, so "Data 10 ext4" means the mount point "Data 10" with type
    // ext4.
    for (const std::string& mount : mounts) {
      // "<relative mount point> <type>"
      const size_t space = mount.rfind(' ');
      const std::string point = mount.substr(0, space);
      std::string encoded;
      // Fields in mountinfo are separated by spaces, so a space inside a path has to be written as
      // \040. "Data 10" becomes "Data\04010".
      for (const char character : tree / point) {
        encoded += character == ' ' ? std::string("\\040") : std::string(1, character);
      }
      // The id keeps each entry distinct: the first mount has id 2, device 0:82 and source
      // "/dev/sdz2". All of them name entry 1, the root, as their parent.
      text += std::to_string(id) + " 1 0:" + std::to_string(80 + id) + " / " + encoded + " rw - " +
              mount.substr(space + 1) + " /dev/sdz" + std::to_string(id) + " rw\n";
      tree.makeFolder(point);
      ++id;
    }
    tree.writeFile("mountinfo", text);
    tree.makeFolder("by-label");
    tree.writeFile("etc/os-release",
                   "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n");
  }
};

TEST(DiskVolumeTests, OverviewOfAPathUsesTheMountThatHoldsIt) {
  const VolumeFixture fixture({"Backup ext4"});
  fixture.tree.makeFolder("Backup/photos");

  // "not/yet" does not exist, and the path must still be traced to the mount above it.
  const auto backup =
      DiskUsageScanner::volumeOverview(fixture.tree / "Backup/photos/not/yet", fixture.sources);
  ASSERT_TRUE(backup.has_value());
  EXPECT_EQ(backup->mountPath, fixture.tree / "Backup");
  EXPECT_EQ(backup->volumeName, "Backup");
  EXPECT_FALSE(backup->isRootFileSystem);
  EXPECT_GE(backup->totalBytes, 1u);
  EXPECT_EQ(backup->usedBytes + backup->availableBytes + backup->purgeableBytes,
            backup->totalBytes);
  EXPECT_EQ(backup->purgeableBytes, 0u);

  const auto root = DiskUsageScanner::volumeOverview("/", fixture.sources);
  ASSERT_TRUE(root.has_value());
  EXPECT_EQ(root->mountPath, "/");
  EXPECT_TRUE(root->isRootFileSystem);
  EXPECT_EQ(root->volumeName, "Debian GNU/Linux");

  // Without any os-release the device is the last name left; never a made-up one.
  ASSERT_EQ(::unlink((fixture.tree / "etc/os-release").c_str()), 0);
  EXPECT_EQ(DiskUsageScanner::volumeOverview("/", fixture.sources)->volumeName, "vda");
  // Only the etc folder is passed in the sources, so this second place is found relative to it.
  // The value is unquoted and contains a space, and must be read whole.
  fixture.tree.writeFile("usr/lib/os-release", "NAME=Fedora Linux\n");
  EXPECT_EQ(DiskUsageScanner::volumeOverview("/", fixture.sources)->volumeName, "Fedora Linux");
}

TEST(DiskVolumeTests, RootVolumeIsNamedByItsLabel) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root to create device nodes";
  }
  const VolumeFixture fixture({});
  const struct stat root = testing::statusOf("/");
  // The node carries the device number of the real root, which is what ties the label to the "/"
  // entry; its file name plays no part.
  ASSERT_EQ(::mknod((fixture.tree / "root-device").c_str(), S_IFBLK | 0600, root.st_dev), 0);
  // Label links write a space as \x20, which must be decoded for the name.
  fixture.tree.makeLink("by-label/Debian\\x20System", fixture.tree / "root-device");
  const auto overview = DiskUsageScanner::volumeOverview("/", fixture.sources);
  ASSERT_TRUE(overview.has_value());
  EXPECT_EQ(overview->volumeName, "Debian System");
}

TEST(DiskVolumeTests, VolumeListSkipsKernelFileSystemsAndRepeatsAndSortsByName) {
  // The proc and tmpfs mounts must be dropped, and "data 9", mounted twice at the same place, must
  // be listed once.
  const VolumeFixture fixture(
      {"kernel proc", "Data 10 ext4", "data 9 xfs", "alpha btrfs", "data 9 xfs", "scratch tmpfs"});
  std::vector<std::string> names;
  for (const DiskVolumeSpaceOverview& volume :
       DiskUsageScanner::mountedLocalVolumes(fixture.sources)) {
    names.push_back(volume.volumeName);
  }
  // The root leads although "alpha" sorts before its name. The others are ordered without regard
  // to case and with digits compared as numbers, so 9 comes before 10.
  EXPECT_EQ(names, (std::vector<std::string>{"Debian GNU/Linux", "alpha", "data 9", "Data 10"}));

  // When the mount table cannot be read, the list still offers the root and nothing else.
  const DiskVolumeSources unreadable{fixture.tree / "missing", fixture.sources.labelFolder,
                                     fixture.sources.etcFolder};
  const auto fallback = DiskUsageScanner::mountedLocalVolumes(unreadable);
  ASSERT_EQ(fallback.size(), 1u);
  EXPECT_EQ(fallback.front().mountPath, "/");
  EXPECT_TRUE(fallback.front().isRootFileSystem);
}

}  // namespace
}  // namespace corvane
