/*
 * Runs the disk activity sampler against a made-up proc and sys tree under a virtual clock and
 * checks what it publishes. A test adds processes, starts the sampler for the first reading,
 * changes the counters and then advances the time for the next one. Rates are differences between
 * two readings divided by the five seconds between them, so the order of these steps matters. The
 * later tests need no sampler: they check the record's total, freshness and JSON form, and the
 * parser for disk statistics.
 */
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/sysmacros.h>

#include <MonitorKit/Disks/DiskActivitySampler.hpp>
#include <MonitorKit/Disks/PhysicalDisks.hpp>

#include "ProcessTree.hpp"
#include "SamplingHarness.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using testing::FixtureProcess;

// Both numbers must match the diskstats lines written below. 254 sorts before 259, so vda is
// expected first although its line comes after that of nvme0n1.
const std::uint64_t vda = ::makedev(254, 0);
const std::uint64_t nvme = ::makedev(259, 0);

// Sectors read are the third figure after the name and sectors written the seventh; the other
// figures are filler that no expectation depends on.
std::string diskStatsLine(unsigned major, unsigned minor, const std::string& name,
                          std::uint64_t sectorsRead, std::uint64_t sectorsWritten) {
  return "   " + std::to_string(major) + "       " + std::to_string(minor) + " " + name + " 10 0 " +
         std::to_string(sectorsRead) + " 5 20 0 " + std::to_string(sectorsWritten) +
         " 7 0 9 12 0 0 0 0 0 0\n";
}

class DiskActivitySamplerTests : public ::testing::Test {
 protected:
  testing::ProcessTree tree;
  testing::VirtualTime time;
  testing::PublicationRecorder<DiskActivity> recorder;

  void SetUp() override {
    const testing::TemporaryDirectory& folder = tree.folder();
    const std::string pci = "sys/devices/pci0000:00/0000:00:02.0/";
    folder.writeFile(pci + "virtio1/block/vda/size", "41943040\n");
    folder.writeFile(pci + "nvme/nvme0/nvme0n1/size", "2000409264\n");
    folder.writeFile(pci + "nvme/nvme0/nvme0n1/device/model", "Samsung SSD 980 1TB     \n");
    // A size of 0 stands for a drive without a medium, so sr0 is left out although it hangs on the
    // PCI bus like the real disks.
    folder.writeFile(pci + "ata1/host0/block/sr0/size", "0\n");
    // loop0 and zram0 have a size above 0, so it is their place below devices/virtual that sets
    // them apart from physical disks.
    folder.writeFile("sys/devices/virtual/block/loop0/size", "2048\n");
    folder.writeFile("sys/devices/virtual/block/zram0/size", "8388608\n");
    folder.makeLink("sys/block/vda", "../devices/pci0000:00/0000:00:02.0/virtio1/block/vda");
    folder.makeLink("sys/block/nvme0n1", "../devices/pci0000:00/0000:00:02.0/nvme/nvme0/nvme0n1");
    folder.makeLink("sys/block/sr0", "../devices/pci0000:00/0000:00:02.0/ata1/host0/block/sr0");
    folder.makeLink("sys/block/loop0", "../devices/virtual/block/loop0");
    folder.makeLink("sys/block/zram0", "../devices/virtual/block/zram0");
    writeDiskStats(0, 0);
  }

  // vda read `vdaSectors` and wrote twice as many; nvme0n1 the same from 1000 on.
  void writeDiskStats(std::uint64_t vdaSectors, std::uint64_t nvmeSectors) const {
    // Partitions and virtual devices carry counters too, so a sampler that summed every line would
    // count too much. The nvme0n1 counters start at 1000, which would show up if a counter were
    // taken for a rate.
    tree.folder().writeFile(
        "proc/diskstats",
        diskStatsLine(7, 0, "loop0", 50, 50) +
            diskStatsLine(259, 0, "nvme0n1", 1000 + nvmeSectors, 1000 + 2 * nvmeSectors) +
            diskStatsLine(259, 1, "nvme0n1p1", 9, 9) + diskStatsLine(11, 0, "sr0", 0, 0) +
            diskStatsLine(254, 0, "vda", vdaSectors, 2 * vdaSectors) +
            diskStatsLine(254, 1, "vda1", 9, 9) + diskStatsLine(253, 0, "zram0", 9, 9) +
            diskStatsLine(253, 1, "dm-0", 9, 9));
  }

  FixtureProcess writer(std::int32_t pid, std::uint64_t read, std::uint64_t written) const {
    return {.pid = pid,
            .command = "w" + std::to_string(pid),
            .executable = "/usr/bin/w" + std::to_string(pid),
            .io = std::pair{read, written}};
  }

  // Waits for the first reading to be published, so a test may look at the recorder or change the
  // tree as soon as this returns.
  std::shared_ptr<DiskActivitySampler> startSampler() {
    auto sampler = makeSampler<DiskActivitySampler>(5, "test.disk", recorder.callback(),
                                                    time.environment(), tree.inspector());
    sampler->start();
    sampler->waitUntilIdle();
    return sampler;
  }
};

TEST_F(DiskActivitySamplerTests, TheFirstReadingOfARunHasNoRatesAndCountsWhatItCouldRead) {
  tree.add(writer(10, 0, 0));
  tree.add(writer(11, 0, 0));
  tree.add({.pid = 2, .command = "kthreadd", .executable = std::nullopt});
  tree.add({.pid = 12, .executable = "/usr/sbin/daemon", .owner = 0, .io = std::nullopt});
  startSampler();
  ASSERT_TRUE(recorder.last());
  const DiskActivity first = *recorder.last();
  EXPECT_TRUE(first.processes.empty());
  EXPECT_EQ(first.readableProcesses, 2);
  EXPECT_EQ(first.unavailableProcesses, 2) << "a kernel thread and a process without counters";
  EXPECT_EQ(first.devices, (std::vector<DeviceDiskActivity>{
                               {vda, "vda", std::nullopt},
                               {nvme, "Samsung SSD 980 1TB \u00B7 nvme0n1", std::nullopt}}))
      << "whole physical disks with a medium, by device number";
  EXPECT_FALSE(first.total());
  EXPECT_EQ(first.sampledAt, time.clock->now());
}

// Three readings five seconds apart: the first sets the baselines, the second gives rates, and the
// third has counters that fell back.
TEST_F(DiskActivitySamplerTests, RatesFollowFromTheCountersOfTheSameRun) {
  tree.add(writer(10, 1000, 0));
  tree.add(writer(11, 0, 0));
  tree.add(writer(12, 0, 0));
  const auto sampler = startSampler();

  // 5000 more bytes read and 10000 written in 5 seconds make 1000 and 2000 bytes per second; the
  // initial 1000 must not count.
  tree.add(writer(10, 1000 + 5000, 10000));
  // Same pid but another start time, hence another process. Without that check its 50000 bytes
  // would appear as 10000 per second.
  FixtureProcess successor = writer(12, 50000, 50000);
  successor.startTicks = 7777;  // the pid was reused
  tree.add(successor);
  tree.add(writer(13, 9000, 0));  // started since
  writeDiskStats(100, 10);
  time.advance(5s, *sampler);
  ASSERT_TRUE(recorder.last());
  const DiskActivity second = *recorder.last();
  ASSERT_EQ(second.processes.size(), 1u) << "an idle process and new runs are not listed";
  EXPECT_EQ(second.processes[0].identity.pid, 10);
  EXPECT_EQ(second.processes[0].identity.ownerName, "w10") << "a listed row is identified fully";
  EXPECT_EQ(second.processes[0].rate, (IORate{1000, 2000}));
  EXPECT_EQ(second.readableProcesses, 4);
  EXPECT_EQ(second.unavailableProcesses, 0);
  // Sectors count as 512 bytes: 100 sectors in 5 seconds are 10240 bytes per second. The total
  // adds the 10 sectors of nvme0n1.
  EXPECT_EQ(second.devices[0].rate, (IORate{100 * 512 / 5.0, 200 * 512 / 5.0}));
  EXPECT_EQ(second.total(), (IORate{110 * 512 / 5.0, 220 * 512 / 5.0}));

  // The second reading became the baseline of the new process 12, so now it is listed: 500 bytes
  // in 5 seconds are 100 per second.
  successor.io = std::pair<std::uint64_t, std::uint64_t>{50000 + 500, 50000};
  tree.add(successor);
  tree.add(writer(10, 0, 0));  // counters went back
  writeDiskStats(0, 20);
  time.advance(5s, *sampler);
  const DiskActivity third = *recorder.last();
  ASSERT_EQ(third.processes.size(), 1u);
  EXPECT_EQ(third.processes[0].identity.pid, 12);
  EXPECT_EQ(third.processes[0].rate, (IORate{100, 0}));
  EXPECT_EQ(third.devices[0].rate, std::nullopt) << "a reset disk counter gives no rate";
  // nvme0n1 still has a rate here, but one device without a rate is enough to withhold the total.
  EXPECT_FALSE(third.total());
}

TEST_F(DiskActivitySamplerTests, OnlyTheEightBusiestProcessesAreListedInProcessListOrderOnTies) {
  for (std::int32_t pid = 20; pid < 32; ++pid) {
    tree.add(writer(pid, 0, 0));
  }
  const auto sampler = startSampler();
  for (std::int32_t pid = 20; pid < 32; ++pid) {
    // Pids 24 to 31 read 2400 to 3100 bytes, while 20 to 23 read 500 each and fall below the cut
    // of eight.
    const std::uint64_t bytes = pid < 24 ? 500 : static_cast<std::uint64_t>(pid) * 100;
    tree.add(writer(pid, bytes, 0));
  }
  time.advance(5s, *sampler);
  ASSERT_TRUE(recorder.last());
  const DiskActivity reading = *recorder.last();
  std::vector<std::int32_t> pids;
  for (const ProcessDiskActivity& row : reading.processes) {
    pids.push_back(row.identity.pid);
  }
  EXPECT_EQ(pids, (std::vector<std::int32_t>{31, 30, 29, 28, 27, 26, 25, 24}));
  // The limit shortens the list only; the count still covers all twelve processes.
  EXPECT_EQ(reading.readableProcesses, 12);
}

TEST_F(DiskActivitySamplerTests, MissingSourcesShrinkTheReadingOrLeaveItOut) {
  tree.add(writer(10, 0, 0));
  const auto sampler = startSampler();
  // Hiding the file takes away the disk part alone: the process still gets its row from the 500
  // bytes it read.
  std::filesystem::rename(tree.folder() / "proc/diskstats", tree.folder() / "proc/hidden");
  tree.add(writer(10, 500, 0));
  time.advance(5s, *sampler);
  ASSERT_TRUE(recorder.last());
  EXPECT_TRUE(recorder.last()->devices.empty());
  EXPECT_EQ(recorder.last()->processes.size(), 1u) << "the process part is published as usual";

  std::filesystem::rename(tree.folder() / "proc/hidden", tree.folder() / "proc/diskstats");
  time.advance(5s, *sampler);
  EXPECT_EQ(recorder.last()->devices.size(), 2u);
  // A difference across the gap would span more than one interval, so the first reading after it
  // starts anew without rates.
  EXPECT_FALSE(recorder.last()->devices[0].rate) << "the baselines were dropped";

  // Removes the process folders but leaves the plain file diskstats, so disk figures alone are
  // shown not to be enough for a reading.
  for (const auto& entry : std::filesystem::directory_iterator(tree.folder() / "proc")) {
    if (entry.is_directory()) {
      std::filesystem::remove_all(entry.path());
    }
  }
  time.advance(5s, *sampler);
  EXPECT_FALSE(recorder.last()) << "no process list: no reading";
}

TEST(DiskActivityRecordTests, TotalSumsEveryDeviceOnlyWhenEachHasARate) {
  DiskActivity activity;
  EXPECT_FALSE(activity.total()) << "no devices";
  activity.devices = {{1, "a", IORate{100, 10}}, {2, "b", IORate{50, 0}}};
  EXPECT_EQ(activity.total(), (IORate{150, 10}));
  activity.devices.push_back({3, "c", std::nullopt});
  // The two known rates are not reported as a partial sum of 150 and 10.
  EXPECT_FALSE(activity.total());
}

// Both ends of the range are included. A time just before the sampling time, as after a clock that
// was set back, is not fresh.
TEST(DiskActivityRecordTests, FreshForFifteenSecondsFromItsSamplingTime) {
  DiskActivity activity;
  EXPECT_FALSE(activity.isFresh(Clock::WallTime(std::chrono::seconds(1'700'000'000))))
      << "never sampled";
  activity.sampledAt = Clock::WallTime(std::chrono::seconds(1'700'000'000));
  EXPECT_TRUE(activity.isFresh(activity.sampledAt));
  EXPECT_TRUE(activity.isFresh(activity.sampledAt + 15s));
  EXPECT_FALSE(activity.isFresh(activity.sampledAt + 15500ms));
  EXPECT_FALSE(activity.isFresh(activity.sampledAt - 1ms));
}

TEST(DiskActivityRecordTests, JsonUsesTheRecordsKeysAndReadsBackEqual) {
  DiskActivity activity;
  // 978307200 is the Unix time of the start of 2001, so the JSON number must be the remaining 100.
  activity.sampledAt = Clock::WallTime(std::chrono::seconds(978'307'200 + 100));
  activity.devices = {{vda, "vda", std::nullopt}, {nvme, "Disk \u00B7 nvme0n1", IORate{1, 2}}};
  activity.processes = {
      {MonitoredProcessIdentity{5, 6, 7, "/bin/x", std::nullopt, std::nullopt, "x"}, {3, 4}}};
  activity.readableProcesses = 9;
  activity.unavailableProcesses = 2;
  const nlohmann::json json = nlohmann::json::parse(activity.jsonText());
  EXPECT_EQ(json["sampledAt"], 100.0) << "seconds since 2001";
  // A device without a rate lacks the key altogether instead of holding null.
  EXPECT_FALSE(json["devices"][0].contains("rate"));
  EXPECT_EQ(json["devices"][1]["rate"], nlohmann::json::parse(R"({"read":1.0,"write":2.0})"));
  EXPECT_EQ(json["processes"][0]["identity"]["ownerName"], "x");
  EXPECT_EQ(DiskActivity::fromJSON(activity.jsonText()).value(), activity);

  nlohmann::json missing = json;
  missing.erase("unavailableProcesses");
  EXPECT_FALSE(DiskActivity::fromJSON(missing.dump()));
  // A rate is optional for a device but required for a process, so erasing it here makes the whole
  // record unreadable.
  nlohmann::json noRate = json;
  noRate["processes"][0].erase("rate");
  EXPECT_FALSE(DiskActivity::fromJSON(noRate.dump()));
}

// Lines with too few fields are skipped without spoiling the rest. The good line has only nine
// figures after the name, fewer than the helper above writes, and is still accepted.
TEST(BlockDevicesTests, ParsesDiskStatsLines) {
  EXPECT_EQ(parseDiskStats(" 254 0 vda 99046 15311 5003506 40522 187044 92929 59511296 395732 0\n"
                           "bad line\n 1 2 short 3\n"),
            (std::vector<DiskStatsLine>{{254, 0, "vda", 5003506, 59511296}}));
}

}  // namespace
}  // namespace corvane
