/*
 * Checks the labels a host summary shows and how a whole summary is read from a machine. The first
 * three tests pass fixed values straight to the label and volume functions. The fourth builds a
 * small kernel tree, reads a summary from it through an identity object, then repeats the read on
 * an almost empty tree to see the fallbacks. The last reads the computer that runs the tests, so
 * it asks only that the basics are there.
 */
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <MonitorKit/Disks/DiskVolumeChoice.hpp>
#include <MonitorKit/Hardware/HostSummary.hpp>
#include <PlatformKit/ByteCountFormatter.hpp>
#include <PlatformKit/NotificationCenter.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "SamplingHarness.hpp"

namespace corvane {
namespace {

// The braces evaluate left to right, so name copies path before the next initializer moves it.
DiskVolume volume(std::string path, DiskVolumeKind kind, double total) {
  return DiskVolume{.name = path, .path = std::move(path), .total = total, .kind = kind};
}

TEST(HostSummaryTests, CoreCountLabels) {
  // The arguments are physical cores, logical cores, performance cores and efficiency cores.
  EXPECT_EQ(HostSummaryLabels::cpuCores(10, 10, 8, 2), "10 (8P + 2E)");
  EXPECT_EQ(HostSummaryLabels::cpuCores(6, 8, 4, 4), "8 (4P + 4E)")
      << "the larger of physical and P + E";
  // Without a P and E split the label is logical/physical, and it shrinks to one number when both
  // agree or the physical count is 0.
  EXPECT_EQ(HostSummaryLabels::cpuCores(8, 16, 0, 0), "16/8");
  EXPECT_EQ(HostSummaryLabels::cpuCores(8, 8, 0, 0), "8");
  EXPECT_EQ(HostSummaryLabels::cpuCores(0, 4, 0, 0), "4");
  // With no count at all the label still claims one core rather than a dash.
  EXPECT_EQ(HostSummaryLabels::cpuCores(0, 0, 0, 0), "1");
}

TEST(HostSummaryTests, MemoryGpuAndUptimeLabels) {
  EXPECT_EQ(HostSummaryLabels::memory(8'589'934'592), "8 GB");
  EXPECT_EQ(HostSummaryLabels::memory(17'179'869'184), "16 GB");
  EXPECT_EQ(HostSummaryLabels::memory(0), "\u2014");
  // Half of 1024^3 bytes is no whole number of GB, so the label must match the general formatter.
  EXPECT_EQ(HostSummaryLabels::memory(536'870'912),
            ByteCountFormatter::string(536'870'912, ByteCountFormatter::CountStyle::memory));

  EXPECT_EQ(HostSummaryLabels::gpuCores({}), "\u2014");
  EXPECT_EQ(HostSummaryLabels::gpuCores({GPUInfo{.model = "Iris Xe"}}), "Iris Xe");
  // The first GPU decides: its core count wins over its model name, and the second entry has no
  // effect.
  EXPECT_EQ(
      HostSummaryLabels::gpuCores({GPUInfo{.model = "M2", .cores = 10}, GPUInfo{.model = "x"}}),
      "10");
  EXPECT_EQ(HostSummaryLabels::gpuCores({GPUInfo{.model = "", .cores = 0}}), "\u2014");

  EXPECT_EQ(HostSummaryLabels::uptime(59), "0h 0m");
  // Units are cut off, not rounded: 3725.9 s is one hour and 125.9 s, which gives 2 minutes.
  EXPECT_EQ(HostSummaryLabels::uptime(3'725.9), "1h 2m");
  EXPECT_EQ(HostSummaryLabels::uptime(86'399), "23h 59m");
  // From one day on the minutes are dropped: 90061 is 86400 + 3600 + 61.
  EXPECT_EQ(HostSummaryLabels::uptime(90'061), "1d 1h");
  EXPECT_EQ(HostSummaryLabels::uptime(-5), "0h 0m");
}

TEST(HostSummaryTests, VolumeChoicesAndTheStorageLabel) {
  // The system volume stands last, so taking the first entry or the first physical one would fail
  // here.
  const std::vector<DiskVolume> imageFirst = {volume("/mnt/image", DiskVolumeKind::diskImage, 1e9),
                                              volume("/home", DiskVolumeKind::internalVol, 5e11),
                                              volume("/", DiskVolumeKind::system, 2.5e11)};
  EXPECT_EQ(DiskVolumes::primary(imageFirst)->path, "/");
  EXPECT_EQ(DiskVolumes::physical(imageFirst).size(), 2u);
  EXPECT_EQ(HostSummaryLabels::storage(imageFirst),
            ByteCountFormatter::string(250'000'000'000, ByteCountFormatter::CountStyle::file));

  // The path "/" is enough to win, even with the kind other and a larger external volume ahead of
  // it.
  const std::vector<DiskVolume> rootByPath = {volume("/data", DiskVolumeKind::external, 1e12),
                                              volume("/", DiskVolumeKind::other, 3e11)};
  EXPECT_EQ(DiskVolumes::primary(rootByPath)->path, "/");
  // Both volumes have the same size, so only the kind can rule out the network one listed first.
  const std::vector<DiskVolume> noRoot = {volume("/net", DiskVolumeKind::network, 1e12),
                                          volume("/data", DiskVolumeKind::external, 1e12)};
  EXPECT_EQ(DiskVolumes::primary(noRoot)->path, "/data");

  const std::vector<DiskVolume> virtualOnly = {volume("/img", DiskVolumeKind::diskImage, 1e9),
                                               volume("/net", DiskVolumeKind::network, 1e12)};
  EXPECT_FALSE(DiskVolumes::primary(virtualOnly).has_value());
  EXPECT_TRUE(DiskVolumes::physical(virtualOnly).empty());
  EXPECT_EQ(HostSummaryLabels::storage(virtualOnly), "\u2014");

  // A NaN total counts as 0 bytes; the dash is kept for having no primary volume.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(HostSummaryLabels::storage({volume("/", DiskVolumeKind::system, nan)}),
            ByteCountFormatter::string(0, ByteCountFormatter::CountStyle::file));
  // 1e30 is far above the 64-bit limit of about 9.2e18, and converting it unclamped would be
  // undefined behaviour.
  EXPECT_EQ(HostSummaryLabels::storage({volume("/", DiskVolumeKind::system, 1e30)}),
            ByteCountFormatter::string(std::numeric_limits<std::int64_t>::max(),
                                       ByteCountFormatter::CountStyle::file));
}

TEST(HostSummaryTests, ReadsTheMachineAndFallsBackWhereItSaysNothing) {
  testing::KernelTree tree;
  tree.writeProc("uptime", "90061.52 170000.00\n");
  tree.writeProc("meminfo", "MemTotal:       16384000 kB\n");
  tree.writeProc("cpuinfo", "processor\t: 0\nmodel name\t: Apple M2 Pro\n");
  tree.writeEtc("os-release", "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
  tree.writeSys("class/dmi/id/product_name", "Mac14,9\n");
  testing::TemporaryDirectory folder;
  NotificationCenter notifications;
  UserDefaults defaults(folder / "defaults.json", notifications);
  // Nothing drains this queue, so the test relies on no callback delivered through it.
  MainQueue mainQueue(std::make_shared<ManualClock>());
  MacHardwareIdentity identity(tree.roots(), defaults, mainQueue);

  const HostSummary summary = HostSummary::read({volume("/", DiskVolumeKind::system, 5e11)},
                                                {GPUInfo{.model = "GPU"}}, identity, tree.roots());
  // The tree holds no display data, so the 14 inches can come only from the model identifier.
  EXPECT_EQ(summary.modelName, "MacBook Pro \u00b7 14\"");
  EXPECT_EQ(summary.modelIdentifier, "Mac14,9");
  EXPECT_EQ(summary.chip, "M2 Pro");
  EXPECT_EQ(summary.macos, "Debian GNU/Linux 12 (bookworm)");
  EXPECT_EQ(summary.uptimeLabel, "1d 1h");
  EXPECT_DOUBLE_EQ(summary.uptimeSeconds, 90061.52);
  EXPECT_EQ(summary.gpuCoreLabel, "GPU");
  // 16384000 kB is 15.625 times 1024^2 kB, so the label rounds to the nearest whole GB.
  EXPECT_EQ(summary.memoryLabel, "16 GB");
  EXPECT_EQ(summary.cpuCoreLabel, "1") << "no processors in the fixture";
  // The refresh is waited for while the tree, defaults and queue handed to the identity still
  // exist.
  identity.waitForRefresh();

  testing::KernelTree bare;
  bare.writeProc("sys/kernel/osrelease", "6.1.0-18-amd64\n");
  // A second defaults file keeps anything stored for the first machine away from the bare one.
  UserDefaults freshDefaults(folder / "fresh.json", notifications);
  MacHardwareIdentity nothing(bare.roots(), freshDefaults, mainQueue);
  const HostSummary fallback = HostSummary::read({}, {}, nothing, bare.roots());
  // Without os-release the name is built from "Linux" and the kernel release.
  EXPECT_EQ(fallback.macos, "Linux 6.1.0-18-amd64");
  EXPECT_EQ(fallback.uptimeSeconds, 0);
  EXPECT_EQ(fallback.uptimeLabel, "0h 0m");
  EXPECT_EQ(fallback.memoryLabel, "\u2014");
  EXPECT_EQ(fallback.storageLabel, "\u2014");
  EXPECT_EQ(fallback.chip, "\u2014");
  nothing.waitForRefresh();

  EXPECT_EQ(HostSummary::empty().macos, "\u2014");
  EXPECT_EQ(HostSummary::empty().modelIdentifier, "");
}

// Exact values differ from host to host, so each check asks only for something other than the
// fallback.
TEST(HostSummaryTests, TheRealMachineHasAnAnswerForTheBasics) {
  testing::TemporaryDirectory folder;
  NotificationCenter notifications;
  UserDefaults defaults(folder / "defaults.json", notifications);
  MainQueue mainQueue(std::make_shared<ManualClock>());
  MacHardwareIdentity identity(SystemRoots::machine(), defaults, mainQueue);
  const HostSummary summary = HostSummary::read({}, {}, identity, SystemRoots::machine());
  EXPECT_NE(summary.memoryLabel, "\u2014");
  EXPECT_NE(summary.macos, "\u2014");
  EXPECT_GT(summary.uptimeSeconds, 0);
  // This holds even without DMI data, because the identifier then falls back to the system's name.
  EXPECT_FALSE(summary.modelIdentifier.empty());
  identity.waitForRefresh();
}

}  // namespace
}  // namespace corvane
