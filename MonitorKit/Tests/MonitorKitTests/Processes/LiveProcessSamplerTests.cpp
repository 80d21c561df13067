// The process samplers against real processes: a fixture /proc that holds only links to the
// test's own children, so the kernel's real files are read while no other process of the machine
// can crowd the lists.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>
#include <linux/magic.h>
#include <sys/vfs.h>

#include <MonitorKit/Disks/DiskActivitySampler.hpp>
#include <MonitorKit/Processes/CPUProcessSampler.hpp>
#include <MonitorKit/Processes/RAMProcessSampler.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <TestSupport/Eventually.hpp>

#include "LiveProcess.hpp"
#include "SamplingHarness.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using testing::LiveProcess;
using TopList = std::vector<TopProcess>;

class LiveProcessSamplerTests : public ::testing::Test {
 protected:
  testing::TemporaryDirectory folder;
  testing::VirtualTime time;

  // The copy of /proc/stat stays as it was at this moment, whereas the linked process folders stay
  // live.
  void SetUp() override {
    const Result<std::string> stat = FileSystem::readFile("/proc/stat");
    ASSERT_TRUE(stat);
    folder.writeFile("proc/stat", *stat);
  }

  // Starts Foo.app with `arguments` and shows it in the fixture /proc.
  std::optional<LiveProcess> startShown(std::vector<std::string> arguments) {
    // The bundle identifier written here is what the identity of a sampled row is later checked
    // against.
    folder.writeFile("Foo.app/Contents/Info.plist",
                     "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier"
                     "</key><string>com.example.Foo</string></dict></plist>");
    auto process = LiveProcess::start(LiveProcess::install(folder, "Foo.app/Contents/MacOS/Foo"),
                                      std::move(arguments));
    // Only a child that did start gets a link. The link leads to the kernel's own folder, which
    // disappears with the process, so callers keep the returned object for as long as they sample.
    if (process) {
      folder.makeLink("proc/" + std::to_string(process->pid()),
                      "/proc/" + std::to_string(process->pid()));
    }
    return process;
  }

  // Both process sources look at the fixture's proc folder. The desktop entry index is built from
  // empty lists, so the applications installed on the machine cannot influence a row's identity.
  std::shared_ptr<const ProcessInspector> inspector() const {
    auto entries = std::make_shared<const DesktopEntryIndex>(std::vector<std::string>{},
                                                             std::vector<std::string>{});
    return std::make_shared<const ProcessInspector>(
        SystemRoots::under(folder.path()),
        std::make_shared<const RunningApplications>(folder / "proc", std::move(entries), ::getuid(),
                                                    std::vector<std::string>{}));
  }
};

TEST_F(LiveProcessSamplerTests, ABusyProcessLeadsTheProcessorList) {
  auto process = startShown({"--spin"});
  ASSERT_TRUE(process);
  const auto processes = inspector();
  testing::PublicationRecorder<TopList> recorder;
  const auto sampler =
      makeSampler<CPUProcessSampler>(8, 4, recorder.callback(), time.environment(), processes);
  // The first reading has to be finished before the ticks are counted, so that the work waited for
  // falls between two readings.
  sampler->start();
  sampler->waitUntilIdle();
  // Processor time spent so far in user and kernel mode, or 0 when the process cannot be read.
  const auto ticks = [&] {
    const auto stat = processes->stat(process->pid());
    return stat ? stat->userTicks + stat->systemTicks : 0;
  };
  const std::uint64_t baseline = ticks();
  // The child burns real time while the sampler's clock stands still. Waiting for two more ticks
  // makes sure there is usage to find; moving the clock at once could give a usage of 0.
  ASSERT_TRUE(testing::eventually([&] { return ticks() >= baseline + 2; }));
  time.advance(4s, *sampler);
  ASSERT_TRUE(recorder.last());
  // The fixture shows one process, so a second row would mean that something outside it was read.
  ASSERT_EQ(recorder.last()->size(), 1u);
  const TopProcess row = recorder.last()->front();
  EXPECT_EQ(row.pid, process->pid());
  EXPECT_EQ(row.name, "Foo");
  EXPECT_GT(row.usage, 0);
  ASSERT_TRUE(row.identity);
  EXPECT_EQ(row.identity->bundleID, "com.example.Foo");
}

TEST_F(LiveProcessSamplerTests, ALargeFootprintIsMeasured) {
  auto process = startShown({"--allocate=64"});
  ASSERT_TRUE(process);
  testing::PublicationRecorder<TopList> recorder;
  const auto sampler =
      makeSampler<RAMProcessSampler>(8, 10, recorder.callback(), time.environment(), inspector());
  sampler->start();
  sampler->waitUntilIdle();
  ASSERT_TRUE(recorder.last());
  ASSERT_EQ(recorder.last()->size(), 1u);
  // Memory is a level and not a rate, so the first reading is enough and the clock is not moved.
  // The bound is 64 MiB, or 67,108,864 bytes, and the rest of the process may come on top.
  EXPECT_GE(recorder.last()->front().usage, 64.0 * 1024 * 1024);
}

TEST_F(LiveProcessSamplerTests, WritesOfAProcessBecomeItsDiskRate) {
  struct statfs volume {};
  ASSERT_EQ(::statfs(folder.path().c_str(), &volume), 0);
  // The written file goes into this folder, so the check looks at the folder's own file system and
  // skips before any process is started.
  if (volume.f_type == TMPFS_MAGIC) {
    GTEST_SKIP() << "writes to memory-backed files never reach a disk";
  }
  auto process = startShown({});
  ASSERT_TRUE(process);
  testing::PublicationRecorder<DiskActivity> recorder;
  const auto sampler = makeSampler<DiskActivitySampler>(5, "test.disk", recorder.callback(),
                                                        time.environment(), inspector());
  sampler->start();
  sampler->waitUntilIdle();
  // The write comes after the first reading and before the clock moves, so it counts towards the
  // second one. Waiting for the answer makes sure it is done by then.
  ASSERT_EQ(process->ask("write " + (folder / "written")), "written");
  time.advance(5s, *sampler);
  ASSERT_TRUE(recorder.last());
  ASSERT_EQ(recorder.last()->processes.size(), 1u);
  EXPECT_EQ(recorder.last()->processes[0].identity.pid, process->pid());
  // The rate is bytes divided by the 5 seconds of virtual time: 4 MiB / 5 s is 838,860.8 bytes per
  // second, however long the write really took.
  EXPECT_GE(recorder.last()->processes[0].rate.write, 4.0 * 1024 * 1024 / 5);
  EXPECT_EQ(recorder.last()->readableProcesses, 1);
}

TEST(MachineProcessSamplerTests, ThisMachineGivesPlausibleReadings) {
  const testing::VirtualTime manual;
  // The clock is real but the timers belong to a virtual time that is not advanced here. What is
  // checked below therefore comes from start() itself and not from a later tick.
  const SamplerEnvironment realTime{std::make_shared<SystemClock>(), manual.timers};
  const auto machine = ProcessInspector::sharedPointer();

  testing::PublicationRecorder<TopList> processor;
  const auto cpu = makeSampler<CPUProcessSampler>(8, 4, processor.callback(), realTime, machine);
  cpu->start();
  cpu->waitUntilIdle();
  ASSERT_TRUE(processor.last()) << "a cold start on a clock that runs measures at once";
  const TopList busiest = *processor.last();
  // An upper bound only, as fewer processes may qualify. The comparison is strict, so equal usages
  // next to each other still count as sorted.
  EXPECT_LE(busiest.size(), 8u);
  EXPECT_TRUE(std::is_sorted(
      busiest.begin(), busiest.end(),
      [](const TopProcess& left, const TopProcess& right) { return left.usage > right.usage; }));

  testing::PublicationRecorder<TopList> memory;
  const auto ram = makeSampler<RAMProcessSampler>(8, 10, memory.callback(), realTime, machine);
  ram->start();
  ram->waitUntilIdle();
  ASSERT_TRUE(memory.last());
  const TopList largest = *memory.last();
  // Expects a full list, which takes a machine with at least eight measurable processes. One row
  // with an identity is enough, since not every process belongs to an application.
  EXPECT_EQ(largest.size(), 8u);
  EXPECT_TRUE(std::any_of(largest.begin(), largest.end(),
                          [](const TopProcess& row) { return row.identity.has_value(); }));

  testing::PublicationRecorder<DiskActivity> disks;
  const auto disk =
      makeSampler<DiskActivitySampler>(5, "test.disk", disks.callback(), realTime, machine);
  disk->start();
  disk->waitUntilIdle();
  ASSERT_TRUE(disks.last());
  // How many processes can be read depends on the machine, so the check asks for at least one, and
  // no rate is tested.
  EXPECT_GT(disks.last()->readableProcesses, 0);
  EXPECT_FALSE(disks.last()->devices.empty()) << "no physical disk found under /sys/block";
}

}  // namespace
}  // namespace corvane
