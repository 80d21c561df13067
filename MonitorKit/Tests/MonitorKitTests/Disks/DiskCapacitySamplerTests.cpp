/*
 * Checks how mounted file systems turn into the list of disk volumes shown to the user. The first
 * tests feed tables of cases to the separate rules: volume kinds, accepted mount points, the
 * choice of the free figure, classification and sorting. The fixture then builds a whole machine
 * out of fake proc and sys files, from which `listMountedVolumes` makes a listing and
 * `DiskCapacitySampler::volumes` the sorted result that the sampler publishes. Capacities come
 * from a table there, so the outcome does not depend on the real disks. Only the last test reads
 * the running machine, and it checks no more than plausible bounds.
 */
#include <limits>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <MonitorKit/Disks/BlockDevice.hpp>
#include <MonitorKit/Disks/DiskCapacitySampler.hpp>
#include <MonitorKit/Disks/DiskVolume.hpp>
#include <PlatformKit/Text.hpp>

#include "SamplingHarness.hpp"

namespace corvane {
namespace {

constexpr double gigabyte = 1e9;

// The case order and the sort rank are separate things: `other` is the last case but has rank 3,
// so such volumes are listed before disk images and network volumes.
TEST(DiskVolumeKindTests, EveryKindHasItsRawValueLabelRankAndVirtualFlag) {
  struct Row {
    DiskVolumeKind kind;
    std::string_view raw;
    std::string_view label;
    int rank;
    bool isVirtual;
  };
  const std::vector<Row> table = {
      {DiskVolumeKind::system, "system", "系统盘", 0, false},
      {DiskVolumeKind::internalVol, "internalVol", "本机卷", 1, false},
      {DiskVolumeKind::external, "external", "外置盘", 2, false},
      {DiskVolumeKind::diskImage, "diskImage", "磁盘映像", 4, true},
      {DiskVolumeKind::network, "network", "网络卷", 5, true},
      {DiskVolumeKind::other, "other", "其他卷", 3, false},
  };
  const auto cases = allCases<DiskVolumeKind>();
  // Must stop the test on a mismatch, because the loop indexes `cases` by the rows of `table`.
  ASSERT_EQ(cases.size(), table.size());
  for (std::size_t index = 0; index < table.size(); ++index) {
    const Row& row = table[index];
    EXPECT_EQ(cases[index], row.kind) << "case order";
    EXPECT_EQ(rawValue(row.kind), row.raw);
    EXPECT_EQ(fromRaw<DiskVolumeKind>(row.raw), row.kind);
    EXPECT_EQ(label(row.kind), row.label) << row.raw;
    EXPECT_EQ(sortRank(row.kind), row.rank) << row.raw;
    EXPECT_EQ(isVirtual(row.kind), row.isVirtual) << row.raw;
  }
  // Raw values match exactly: neither another letter case nor the beginning of a value is
  // accepted.
  EXPECT_EQ(fromRaw<DiskVolumeKind>("System"), std::nullopt);
  EXPECT_EQ(fromRaw<DiskVolumeKind>("internal"), std::nullopt);
}

// One volume is changed step by step, so each block builds on the values left by the one before.
TEST(DiskVolumeTests, IdentityUsageAndUsedFollowTheFigures) {
  DiskVolume data{"Data", "/media/me/Data",         "sdb1", 1000, 250,
                  true,   DiskVolumeKind::external, "USB"};
  EXPECT_EQ(data.id(), "sdb1:/media/me/Data");
  EXPECT_EQ(data.used(), 750);
  EXPECT_DOUBLE_EQ(data.usage(), 0.75);
  EXPECT_EQ(data.kindLabel(), "外置盘");

  // Without a device name the path alone is the identity, with no leading colon.
  data.bsdName.clear();
  EXPECT_EQ(data.id(), "/media/me/Data");
  // More free than total would give 1000 - 1200 = -200 used; the result is held at 0 and so is the
  // usage.
  data.free = 1200;
  EXPECT_EQ(data.used(), 0) << "never below 0";
  EXPECT_EQ(data.usage(), 0);
  // With a total of 0 the usage must not come from a division, which would give NaN.
  data.total = 0;
  data.free = 0;
  EXPECT_EQ(data.usage(), 0) << "no capacity";
}

// The user "me" with a home volume mounted at /home, shared by the rule tests below.
const VolumeMountAreas areas{"me", "/home"};

// Names are compared by whole path components: "/media/meg/Stick" and "/mntx/data" begin like
// accepted paths but are refused. The folders that hold the mounts, "/mnt" and "/media/me", are no
// volumes themselves. The root and the home volume are accepted without being user areas, which
// matters where a name may mark a disk image.
TEST(VolumeMountAreasTests, AcceptsTheRootTheUsersMountFoldersAndTheHomeVolume) {
  struct Case {
    std::string_view path;
    bool accepted;
    bool userArea;
  };
  const std::vector<Case> cases = {
      {"/", true, false},
      {"/home", true, false},
      {"/media/me/Backup", true, true},
      {"/media/me/Backup/inner", true, true},
      {"/run/media/me/Stick", true, true},
      {"/mnt/data", true, true},
      {"/mnt", false, false},
      {"/media/me", false, false},
      {"/media/meg/Stick", false, false},
      {"/media/other/Stick", false, false},
      {"/mntx/data", false, false},
      {"/boot/efi", false, false},
      {"/home/me", false, false},
      {"/srv", false, false},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(areas.accepts(test.path), test.accepted) << test.path;
    EXPECT_EQ(areas.isUserMountArea(test.path), test.userArea) << test.path;
  }
  // Joining an empty user name into the media path would give the prefix "/media//", and this path
  // would then wrongly match.
  EXPECT_FALSE((VolumeMountAreas{"", std::nullopt}).accepts("/media//x"))
      << "without a user name only /mnt is a user area";
}

// The figure for important usage is taken first and the basic one second, each only if it is
// finite and lies in 0 to total. With a total of 100, an important figure of 120 is passed over
// for 45, while exactly 100 still counts. A total that is 0, infinite or NaN yields nothing,
// whatever the candidates are.
TEST(DiskCapacitySamplerRuleTests, FreeCapacityIsTheFirstPlausibleCandidate) {
  struct Case {
    double total;
    std::optional<double> important;
    std::optional<double> basic;
    std::optional<double> free;
  };
  const double infinity = std::numeric_limits<double>::infinity();
  const double notANumber = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Case> cases = {
      {100, 40, 45, 40},
      {100, 120, 45, 45},  // important above the capacity
      {100, std::nullopt, 45, 45},
      {100, -1, 45, 45},
      {100, notANumber, infinity, std::nullopt},
      {100, 120, 130, std::nullopt},
      {100, 100, 0, 100},
      {100, std::nullopt, std::nullopt, std::nullopt},
      {0, 0, 0, std::nullopt},
      {infinity, 1, 1, std::nullopt},
      {notANumber, 1, 1, std::nullopt},
  };
  for (const Case& test : cases) {
    // The -99 appears only in the failure message, in place of a candidate that was not given.
    EXPECT_EQ(DiskCapacitySampler::validFreeCapacity(test.total, test.important, test.basic),
              test.free)
        << test.total << " " << test.important.value_or(-99) << " " << test.basic.value_or(-99);
  }
}

// There are two ways to a yes. A disk image protocol decides at any path, even the root, and in
// any letter case. A telling name counts only inside a user mount area, so "/home/Install macOS"
// stays an ordinary volume.
TEST(DiskCapacitySamplerRuleTests, InstallerNamesInUserMountAreasLookLikeDiskImages) {
  struct Case {
    std::string_view path;
    std::string_view protocol;
    bool likely;
  };
  const std::vector<Case> cases = {
      {"/", "Disk Image", true},
      {"/", "", false},
      {"/media/me/Backup", "disk image", true},
      {"/media/me/Install macOS", "", true},
      {"/run/media/me/Ubuntu Installer", "", true},
      {"/mnt/MACOS Download", "", true},
      {"/mnt/Install", "", false},       // no token: "install" without a blank after it
      {"/mnt/photos.dmg", "", false},    // ".dmg" alone names no installer
      {"/mnt/macOS dmg.dmg", "", true},  // "macos " then "macos"
      {"/srv/Install macOS", "", false},
      {"/home/Install macOS", "", false},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(DiskCapacitySampler::isLikelyDiskImageMount(test.path, test.protocol, areas),
              test.likely)
        << test.path;
  }
}

// Many rows differ from a neighbour in a single input, which shows what decides. The same USB
// stick is external as "Stick" but a disk image as "Install macOS Sonoma". A removable card is
// internal when the description says so and external when the internal flag is missing.
TEST(DiskCapacitySamplerRuleTests, ClassifiesByNetworkImageRootRemovabilityAndInternalFlag) {
  using Kind = DiskVolumeKind;
  struct Case {
    std::string name;
    std::string path;
    VolumeResourceValues values;
    std::optional<DiskDescription> description;
    DiskCapacitySampler::Classification expected;
  };
  // Locality is given explicitly, because only an explicit false makes a volume a network one; the
  // row localMissingIsNotNetwork covers the missing value.
  const VolumeResourceValues local{.isLocal = true};
  const DiskDescription internalDisk{
      .bsdName = "nvme0n1p3", .protocolName = "NVMe", .isInternal = true};
  const DiskDescription usbStick{.bsdName = "sdb1",
                                 .protocolName = "USB",
                                 .isInternal = false,
                                 .isMediaRemovable = true,
                                 .isMediaEjectable = true};
  // The expected values also show what is carried over: the device name and protocol come from the
  // description and are empty without one. In imageModel no protocol is given, so the match in the
  // model supplies "Disk Image". The flag is set by any sign of removable or ejectable media,
  // including the ejectable resource value alone.
  const std::vector<Case> cases = {
      {"networkFlag",
       "/mnt/nas",
       local,
       DiskDescription{.isNetworkVolume = true},
       {Kind::network, "", false, ""}},
      {"notLocal",
       "/mnt/nas",
       VolumeResourceValues{.isLocal = false},
       std::nullopt,
       {Kind::network, "", false, ""}},
      {"localMissingIsNotNetwork",
       "/mnt/data",
       VolumeResourceValues{},
       std::nullopt,
       {Kind::internalVol, "", false, ""}},
      {"imageProtocol",
       "/mnt/iso",
       local,
       DiskDescription{.bsdName = "loop0", .protocolName = "Disk Image", .isMediaEjectable = true},
       {Kind::diskImage, "loop0", true, "Disk Image"}},
      {"imageModel",
       "/mnt/iso",
       local,
       DiskDescription{.bsdName = "sr0", .model = "QEMU disk image drive"},
       {Kind::diskImage, "sr0", false, "Disk Image"}},
      {"virtualProtocol",
       "/mnt/x",
       local,
       DiskDescription{.bsdName = "sdz", .protocolName = "Virtual Interface"},
       {Kind::diskImage, "sdz", false, "Virtual Interface"}},
      {"virtioRootIsSystem",
       "/",
       local,
       DiskDescription{.bsdName = "vda", .protocolName = "VirtIO", .isInternal = true},
       {Kind::system, "vda", false, "VirtIO"}},
      {"rootWithoutDescription", "/", local, std::nullopt, {Kind::system, "", false, ""}},
      {"rootFlag",
       "/mnt/root",
       VolumeResourceValues{.isLocal = true, .isRootFileSystem = true},
       std::nullopt,
       {Kind::system, "", false, ""}},
      {"installerName",
       "/media/me/Install macOS Sonoma",
       local,
       usbStick,
       {Kind::diskImage, "sdb1", true, "USB"}},
      {"removableInternal",
       "/mnt/card",
       local,
       DiskDescription{.bsdName = "mmcblk0p1", .isInternal = true, .isMediaRemovable = true},
       {Kind::internalVol, "mmcblk0p1", true, ""}},
      {"removableExternal",
       "/media/me/Stick",
       local,
       usbStick,
       {Kind::external, "sdb1", true, "USB"}},
      {"removableInternalUnknown",
       "/mnt/card",
       local,
       DiskDescription{.bsdName = "mmcblk0p1", .isMediaRemovable = true},
       {Kind::external, "mmcblk0p1", true, ""}},
      {"removableByResourceValue",
       "/mnt/x",
       VolumeResourceValues{.isEjectable = true, .isLocal = true},
       std::nullopt,
       {Kind::external, "", true, ""}},
      {"secondInternalVolume",
       "/mnt/data",
       local,
       internalDisk,
       {Kind::internalVol, "nvme0n1p3", false, "NVMe"}},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(DiskCapacitySampler::classify(test.path, test.values, test.description, areas),
              test.expected)
        << test.name;
  }
}

// Builds a local volume whose `available` is the preferred free figure and `free` the fallback.
// The root flag is read from `path` before the path is moved into the result.
MountedVolume mounted(std::string path, double total, double available, double free,
                      std::optional<DiskDescription> description = std::nullopt,
                      std::optional<std::string> name = std::nullopt) {
  VolumeResourceValues values;
  values.volumeName = std::move(name);
  values.totalCapacity = total;
  values.availableCapacityForImportantUsage = available;
  values.availableCapacity = free;
  values.isLocal = true;
  values.isRootFileSystem = path == "/";
  return MountedVolume{std::move(path), values, std::move(description)};
}

// One listing holds every reason to drop an entry next to entries that stay, so the expected order
// proves the filters, the naming and the sorting together.
TEST(DiskCapacitySamplerRuleTests, ListsAcceptedVolumesOnceNamedAndSortedByKindThenUsage) {
  const DiskDescription image{.bsdName = "loop0", .protocolName = "Disk Image"};
  MountedVolumeListing listing{areas, {}, OperatingSystemRelease{.name = "Debian GNU/Linux"}};
  // Five entries fall out besides the good ones: the second /mnt/half as a repeat, /srv/data for
  // its place, /mnt/tiny for a capacity below 1, /mnt/nofree because neither 200 nor -1 fits into
  // 0 to 100, and /mnt/unreadable for having no values.
  listing.volumes = {
      mounted("/mnt/half", 100, 50, 50),
      mounted("/", 1000, 100, 120),
      mounted("/mnt/image", 100, 99, 99, image),
      mounted("/mnt/weird", 100, 10, 10, DiskDescription{.protocolName = "Thunderbolt"}),
      mounted("/mnt/full", 100, 5, 5, std::nullopt, "Archive"),
      mounted("/mnt/half", 100, 1, 1),  // the same mount point again
      mounted("/srv/data", 100, 50, 50),
      mounted("/mnt/tiny", 0.5, 0, 0),
      mounted("/mnt/nofree", 100, 200, -1),
      MountedVolume{"/mnt/unreadable", std::nullopt, std::nullopt},
  };
  const std::vector<DiskVolume> volumes = DiskCapacitySampler::volumes(listing);
  std::vector<std::string> order;
  for (const DiskVolume& volume : volumes) {
    order.push_back(volume.name + "@" + volume.path);
  }
  // Kind comes first, then the fuller volume: among the internal ones 0.95, 0.9 and 0.5 used. The
  // image stays last because of its kind, not its usage of 0.01. A volume name wins over the
  // folder name, hence "Archive" for /mnt/full.
  EXPECT_EQ(order,
            (std::vector<std::string>{"Debian GNU/Linux@/", "Archive@/mnt/full", "weird@/mnt/weird",
                                      "half@/mnt/half", "image@/mnt/image"}));
  // The free figure is the preferred 100 and not the fallback of 120.
  EXPECT_EQ(volumes[0], (DiskVolume{"Debian GNU/Linux", "/", "", 1000, 100, false,
                                    DiskVolumeKind::system, ""}));
  EXPECT_EQ(volumes[3].free, 50) << "the first of the two /mnt/half entries";
  EXPECT_EQ(volumes[4].kind, DiskVolumeKind::diskImage);
  EXPECT_TRUE(DiskCapacitySampler::volumes({areas, {}}).empty());
}

// A path often names several buses, and the more telling part must win: the USB and SATA paths
// also contain a SCSI host, which alone gives "SCSI". Being internal stays unset where the path
// does not settle it, as for SD cards and loop devices. Not every virtual block device is an
// image: zram0 gets the empty result.
TEST(DiskTransportTests, TheDevicePathTellsHowADiskIsAttached) {
  struct Case {
    std::string_view path;
    std::string_view disk;
    DiskTransport transport;
  };
  const std::vector<Case> cases = {
      {"devices/virtual/block/loop3", "loop3", {"Disk Image", std::nullopt, true}},
      {"devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0/block/sdb",
       "sdb",
       {"USB", false, true}},
      {"devices/pci0000:00/0000:00:1d.0/0000:3d:00.0/nvme/nvme0/nvme0n1",
       "nvme0n1",
       {"NVMe", true, false}},
      {"devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda",
       "sda",
       {"SATA", true, false}},
      {"devices/pci0000:00/0000:00:02.0/virtio1/block/vda", "vda", {"VirtIO", true, false}},
      {"devices/platform/soc/fe340000.mmc/mmc_host/mmc0/mmc0:aaaa/block/mmcblk0",
       "mmcblk0",
       {"SD", std::nullopt, false}},
      {"devices/pci0000:00/0000:00:10.0/host2/target2:0:0/2:0:0:0/block/sdc",
       "sdc",
       {"SCSI", true, false}},
      {"devices/virtual/block/zram0", "zram0", {}},
  };
  for (const Case& test : cases) {
    const DiskTransport transport = DiskTransport::of(test.path, test.disk);
    EXPECT_EQ(transport, test.transport) << test.path;
    // In the classification test a protocol of "Virtual Interface" makes a volume a disk image, so
    // a transport name containing that word could turn a real disk into one. "VirtIO" must stay
    // clear of it.
    EXPECT_EQ(Text::lowercased(transport.protocolName).find("virtual"), std::string::npos);
  }
}

// A machine with a virtio root disk, an NVMe disk holding /home and an encrypted volume, a USB
// stick, a USB disk formatted with btrfs, two loop-mounted images and a network share.
class MountedVolumesFixture : public ::testing::Test {
 protected:
  testing::KernelTree tree;
  // Stands in for the file system query, keyed by mount point. A path without an entry acts as a
  // failed query.
  std::map<std::string, FileSystemCapacity> capacities;

  // Lays out the devices first, then the mount table that refers to them by number or name, then
  // the capacities. /mnt/gone has neither a device nor a capacity, so it covers both failures at
  // once.
  void SetUp() override {
    disk("devices/pci0000:00/0000:00:02.0/virtio1/block/vda", "254:0", "0");
    disk("devices/pci0000:00/0000:00:1d.0/0000:3d:00.0/nvme/nvme0/nvme0n1", "259:0", "0");
    tree.writeSys("devices/pci0000:00/0000:00:1d.0/0000:3d:00.0/nvme/nvme0/nvme0n1/device/model",
                  "Samsung SSD 980 PRO 1TB                 \n");
    partition("devices/pci0000:00/0000:00:1d.0/0000:3d:00.0/nvme/nvme0/nvme0n1", "nvme0n1p2",
              "259:2");
    // This partition is not mounted itself; it only carries the encrypted volume dm-0, which links
    // to it below.
    partition("devices/pci0000:00/0000:00:1d.0/0000:3d:00.0/nvme/nvme0/nvme0n1", "nvme0n1p3",
              "259:3");
    const std::string usb =
        "devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/"
        "6:0:0:0/block/";
    disk(usb + "sdb", "8:16", "1");
    partition(usb + "sdb", "sdb1", "8:17");
    const std::string usbDisk =
        "devices/pci0000:00/0000:00:14.0/usb3/3-1/3-1:1.0/host7/"
        "target7:0:0/7:0:0:0/block/";
    // The removable file says 0 here, unlike that of the stick, yet the volume is expected as
    // external with the flag set: the USB connection is enough.
    disk(usbDisk + "sdc", "8:32", "0");
    partition(usbDisk + "sdc", "sdc1", "8:33");
    // The btrfs mount reports the number 0:45, which belongs to no block device, so the disk has
    // to be found by its name sdc1 through this link.
    tree.linkSys("class/block/sdc1", "../../" + usbDisk + "sdc/sdc1");
    disk("devices/virtual/block/loop0", "7:0", "0");
    disk("devices/virtual/block/loop1", "7:1", "0");
    disk("devices/virtual/block/dm-0", "254:16", "0");
    // Leads from the mapped volume to the partition beneath it. The device's own path is virtual
    // and names no bus, so "NVMe" for /mnt/secure can only come from here.
    tree.linkSys("devices/virtual/block/dm-0/slaves/nvme0n1p3",
                 "../../../../pci0000:00/0000:00:1d.0/0000:3d:00.0/nvme/nvme0/nvme0n1/nvme0n1p3");
    tree.makeSysFolder("dev/block");
    // The third field is the device number, the fifth the mount point, and the type and source
    // follow the lone dash. A blank in a mount point is written as \040 and must be decoded.
    // /mnt/layer occurs twice: the later squashfs mount covers the tmpfs one, so only the later
    // one counts.
    tree.writeProc("self/mountinfo",
                   "21 27 0:20 / /proc rw - proc proc rw\n"
                   "27 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
                   "28 27 259:2 / /home rw - ext4 /dev/nvme0n1p2 rw\n"
                   "29 27 0:30 / /mnt/sandbox rw - tmpfs tmpfs rw\n"
                   "30 27 8:17 / /media/me/My\\040Disk rw - vfat /dev/sdb1 rw\n"
                   "31 27 7:0 / /mnt/Ubuntu\\040ISO ro - iso9660 /dev/loop0 ro\n"
                   "32 27 0:50 / /mnt/nas rw - nfs4 server:/export rw\n"
                   "33 27 0:45 /@data /run/media/me/Backup rw - btrfs /dev/sdc1 rw\n"
                   "34 27 254:16 / /mnt/secure rw - ext4 /dev/mapper/secure rw\n"
                   "35 27 8:1 / /boot/efi rw - vfat /dev/sda1 rw\n"
                   "36 27 8:49 / /media/other/Stick rw - vfat /dev/sdd1 rw\n"
                   "37 27 0:60 / /mnt/layer rw - tmpfs tmpfs rw\n"
                   "38 27 7:1 / /mnt/layer ro - squashfs /dev/loop1 ro\n"
                   "39 27 0:61 / /mnt/gone rw - ext4 /dev/sde1 rw\n");
    // Each entry gives the total, then the preferred free figure, then the fallback. Where the
    // last two differ, as 40 and 45 for the root, the tests can tell which was used.
    capacities = {
        {"/", {100 * gigabyte, 40 * gigabyte, 45 * gigabyte}},
        {"/home", {500 * gigabyte, 50 * gigabyte, 75 * gigabyte}},
        {"/mnt/sandbox", {1 * gigabyte, 1 * gigabyte, 1 * gigabyte}},
        {"/media/me/My Disk", {32 * gigabyte, 16 * gigabyte, 16 * gigabyte}},
        {"/mnt/Ubuntu ISO", {4 * gigabyte, 0, 0}},
        {"/mnt/nas", {2000 * gigabyte, 1000 * gigabyte, 1000 * gigabyte}},
        {"/run/media/me/Backup", {1000 * gigabyte, 100 * gigabyte, 100 * gigabyte}},
        {"/mnt/secure", {200 * gigabyte, 150 * gigabyte, 160 * gigabyte}},
        {"/boot/efi", {1 * gigabyte, 1 * gigabyte, 1 * gigabyte}},
        {"/media/other/Stick", {8 * gigabyte, 8 * gigabyte, 8 * gigabyte}},
        {"/mnt/layer", {1 * gigabyte, 0, 0}},
    };
  }

  // Writes what sysfs shows for a whole disk and the link by which a device number is looked up.
  // The link target climbs two levels because it starts in dev/block.
  void disk(const std::string& folder, std::string_view number, std::string_view removable) const {
    tree.writeSys(folder + "/dev", std::string(number) + "\n");
    tree.writeSys(folder + "/removable", std::string(removable) + "\n");
    tree.linkSys("dev/block/" + std::string(number), "../../" + folder);
  }

  // The partition sits inside its disk's folder and gets no removable file of its own, so that
  // property has to be read from the disk above it.
  void partition(const std::string& diskFolder, const std::string& name,
                 std::string_view number) const {
    const std::string folder = diskFolder + "/" + name;
    tree.writeSys(folder + "/dev", std::string(number) + "\n");
    tree.writeSys(folder + "/partition", "1\n");
    tree.linkSys("dev/block/" + std::string(number), "../../" + folder);
  }

  // Points every source at the fake tree. The label folder is only named here, not created, so
  // tests without labels exercise the other ways to name a volume.
  [[nodiscard]] VolumeSources sources() const {
    VolumeSources sources;
    sources.roots = tree.roots();
    sources.labelFolder = tree.path("dev/disk/by-label");
    sources.homeDirectory = "/home/me";
    sources.userName = "me";
    // The table is copied into the function, so the sampler can go on using it without reaching
    // back into the fixture.
    sources.capacity = [table = capacities](const std::string& path) {
      const auto found = table.find(path);
      return found == table.end() ? std::nullopt : std::optional(found->second);
    };
    return sources;
  }
};

// Follows the whole path from the files to the published list.
TEST_F(MountedVolumesFixture, ListsTheUsersVolumesWithTheirDisksAndCapacities) {
  tree.writeEtc("os-release",
                "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
                "NAME=\"Debian GNU/Linux\"\n");
  testing::PublicationRecorder<std::vector<DiskVolume>> recorder;
  const testing::VirtualTime time;
  const auto sampler = makeSampler<DiskCapacitySampler>(5, "test.volumes", recorder.callback(),
                                                        time.environment(), sources());
  sampler->start();
  sampler->waitUntilIdle();
  ASSERT_TRUE(recorder.last());
  using Kind = DiskVolumeKind;
  // Sorted by kind and then by falling usage, so /home with 0.9 used precedes /mnt/secure with
  // 0.25. The two images are both full and keep their order in the mount table. The root takes its
  // name from NAME, not from the longer PRETTY_NAME, and /mnt/gone is missing because it has no
  // capacity.
  const std::vector<DiskVolume> expected = {
      {"Debian GNU/Linux", "/", "vda", 100 * gigabyte, 40 * gigabyte, false, Kind::system,
       "VirtIO"},
      {"home", "/home", "nvme0n1p2", 500 * gigabyte, 50 * gigabyte, false, Kind::internalVol,
       "NVMe"},
      {"secure", "/mnt/secure", "dm-0", 200 * gigabyte, 150 * gigabyte, false, Kind::internalVol,
       "NVMe"},
      {"Backup", "/run/media/me/Backup", "sdc1", 1000 * gigabyte, 100 * gigabyte, true,
       Kind::external, "USB"},
      {"My Disk", "/media/me/My Disk", "sdb1", 32 * gigabyte, 16 * gigabyte, true, Kind::external,
       "USB"},
      {"Ubuntu ISO", "/mnt/Ubuntu ISO", "loop0", 4 * gigabyte, 0, true, Kind::diskImage,
       "Disk Image"},
      {"layer", "/mnt/layer", "loop1", 1 * gigabyte, 0, true, Kind::diskImage, "Disk Image"},
      {"nas", "/mnt/nas", "", 2000 * gigabyte, 1000 * gigabyte, false, Kind::network, ""},
  };
  EXPECT_EQ(*recorder.last(), expected);
}

// The path "/" has no last component to serve as a name, so with neither a label nor an os-release
// file the device name remains.
TEST_F(MountedVolumesFixture, AnUnlabelledRootWithoutOsReleaseIsNamedAfterItsDevice) {
  const std::optional<MountedVolumeListing> listing = listMountedVolumes(sources());
  ASSERT_TRUE(listing);
  const std::vector<DiskVolume> volumes = DiskCapacitySampler::volumes(*listing);
  ASSERT_FALSE(volumes.empty());
  EXPECT_EQ(volumes.front().path, "/");
  EXPECT_EQ(volumes.front().name, "vda");
}

// Looks at the listing before the volume rules are applied: it keeps the order of the mount table
// and still holds /mnt/gone, which is dropped only when the volumes are made.
TEST_F(MountedVolumesFixture, DescribesDevicesAndLeavesOutMemoryFileSystems) {
  const std::optional<MountedVolumeListing> listing = listMountedVolumes(sources());
  ASSERT_TRUE(listing);
  EXPECT_EQ(listing->areas, (VolumeMountAreas{"me", "/home"}));
  std::vector<std::string> paths;
  for (const MountedVolume& volume : listing->volumes) {
    paths.push_back(volume.path);
  }
  EXPECT_EQ(paths, (std::vector<std::string>{"/", "/home", "/media/me/My Disk", "/mnt/Ubuntu ISO",
                                             "/mnt/nas", "/run/media/me/Backup", "/mnt/secure",
                                             "/mnt/layer", "/mnt/gone"}))
      << "no tmpfs, no foreign or system mount points, the visible mount of /mnt/layer";
  const MountedVolume& home = listing->volumes[1];
  ASSERT_TRUE(home.description);
  // The model file is padded with blanks and ends in a newline; both must be trimmed.
  EXPECT_EQ(home.description->model, "Samsung SSD 980 PRO 1TB");
  EXPECT_EQ(home.description->isInternal, true);
  EXPECT_FALSE(listing->volumes.back().values) << "statvfs failed for /mnt/gone";
  EXPECT_FALSE(listing->volumes.back().description) << "no such device in sysfs";

  // Asks for the partition's number and expects the enclosing disk too, whose removable file
  // supplies the media property.
  const std::optional<BlockDevice> stick = BlockDevice::withNumber(makedev(8, 17), tree.roots());
  ASSERT_TRUE(stick);
  EXPECT_EQ(stick->kernelName, "sdb1");
  EXPECT_EQ(stick->diskName, "sdb");
  EXPECT_TRUE(stick->hasRemovableMedia);
  // A name that would step out of its folder finds no device, even though sdb1 itself exists.
  EXPECT_EQ(BlockDevice::named("../sdb1", tree.roots()), std::nullopt);
}

// Labels are links to device nodes, so real block nodes are made with the same numbers as in the
// fake sysfs. That takes root rights, and without them the test is skipped.
TEST_F(MountedVolumesFixture, NamesVolumesByTheirFileSystemLabels) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root to create device nodes";
  }
  const std::string nodes = tree.path("nodes");
  ASSERT_EQ(::mkdir(nodes.c_str(), 0755), 0);
  ASSERT_EQ(::mknod((nodes + "/vda").c_str(), S_IFBLK | 0600, makedev(254, 0)), 0);
  ASSERT_EQ(::mknod((nodes + "/sdc1").c_str(), S_IFBLK | 0600, makedev(8, 33)), 0);
  ASSERT_EQ(::mkdir(tree.path("dev").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(tree.path("dev/disk").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(tree.path("dev/disk/by-label").c_str(), 0755), 0);
  // Three levels up from the label folder is the root of the tree, so the link stays within the
  // fixture.
  ASSERT_EQ(::symlink("../../../nodes/vda", tree.path("dev/disk/by-label/debian").c_str()), 0);
  // A blank in a label is written as \x20 in the link name, unlike the \040 of the mount table,
  // and has to be decoded separately.
  ASSERT_EQ(
      ::symlink("../../../nodes/sdc1", tree.path("dev/disk/by-label/Backup\\x20Disk").c_str()), 0);

  const std::vector<DiskVolume> volumes =
      DiskCapacitySampler::volumes(*listMountedVolumes(sources()));
  std::map<std::string, std::string> names;
  for (const DiskVolume& volume : volumes) {
    names[volume.path] = volume.name;
  }
  // The label takes precedence over the device name "vda", which the same root gets without a
  // label.
  EXPECT_EQ(names["/"], "debian");
  EXPECT_EQ(names["/run/media/me/Backup"], "Backup Disk") << "found through the device's name";
  // The stick has no label link, so it falls back to the last part of its mount point.
  EXPECT_EQ(names["/media/me/My Disk"], "My Disk");
}

// The listing function reports the failure as no value, but the sampler turns it into an empty
// list, so its receiver sees a reading without volumes and not a missing one.
TEST_F(MountedVolumesFixture, AMissingMountTablePublishesAnEmptyList) {
  tree.removeProc("self/mountinfo");
  EXPECT_FALSE(listMountedVolumes(sources()));
  EXPECT_FALSE(listMountedVolumes(VolumeSources{})) << "unset sources are not the machine's";
  testing::PublicationRecorder<std::vector<DiskVolume>> recorder;
  const testing::VirtualTime time;
  const auto sampler = makeSampler<DiskCapacitySampler>(5, "test.volumes", recorder.callback(),
                                                        time.environment(), sources());
  sampler->start();
  sampler->waitUntilIdle();
  // Compares all publications, so a second one or an empty optional would fail as well.
  EXPECT_EQ(recorder.values(),
            (std::vector<std::optional<std::vector<DiskVolume>>>{std::vector<DiskVolume>{}}));
}

// The volumes of the machine are unknown, so only the promises of the rules are checked: a total
// of at least 1, free space within it and a name that is not empty. An empty list passes too, as
// on a machine with no accepted mount.
TEST(DiskCapacityMachineTests, ThisMachinesVolumesHavePlausibleFigures) {
  testing::PublicationRecorder<std::vector<DiskVolume>> recorder;
  const testing::VirtualTime time;
  // Deliberately the live machine's mounts, seen from the test's own home.
  const auto sampler =
      makeSampler<DiskCapacitySampler>(5, "test.volumes", recorder.callback(), time.environment(),
                                       VolumeSources::machine(PlatformContext::shared()));
  sampler->start();
  sampler->waitUntilIdle();
  ASSERT_TRUE(recorder.last());
  const std::vector<DiskVolume> published = recorder.last().value_or(std::vector<DiskVolume>{});
  for (const DiskVolume& volume : published) {
    EXPECT_GE(volume.total, 1) << volume.path;
    EXPECT_GE(volume.free, 0) << volume.path;
    EXPECT_LE(volume.free, volume.total) << volume.path;
    EXPECT_FALSE(volume.name.empty()) << volume.path;
  }
}

}  // namespace
}  // namespace corvane
