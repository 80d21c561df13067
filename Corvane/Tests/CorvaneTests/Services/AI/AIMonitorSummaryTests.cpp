/*
 * Checks the Chinese text that AIClient builds from a monitor snapshot. Each test starts from a
 * fresh or empty snapshot, alters the parts it is about, and compares the resulting lines by
 * position or as a whole. The cases cover a complete reading, missing or stale data, and long
 * lists with unusable disk sizes.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <PlatformKit/ByteCountFormatter.hpp>
#include <PlatformKit/UserDefaults.hpp>

#include "Foundation/Localization/L10n.hpp"
#include "Services/AI/AIClient.hpp"

namespace corvane {
namespace {

using ByteCountFormatter::CountStyle;

// Serves as both the sampling time and the time passed to the summary, so readings have age zero
// and the real clock plays no part.
const Clock::WallTime now = Clock::WallTime(std::chrono::seconds(1'700'000'000));
constexpr double gib = 1024.0 * 1024 * 1024;
// Says that CPU, memory or system disk data is missing, stale or unreadable, so the system cannot
// be judged normal.
const std::string evidenceLine =
    "监控证据不足：CPU/内存/系统磁盘数据缺失、过期或读取失败，不能据此判断系统正常。";

DiskVolume volume(std::string name, DiskVolumeKind kind, double total, double free) {
  DiskVolume made;
  made.name = std::move(name);
  made.kind = kind;
  // Uses made.name because the parameter has already been moved from.
  made.path = kind == DiskVolumeKind::system ? "/" : "/media/" + made.name;
  made.total = total;
  made.free = free;
  return made;
}

// Every part fresh: processor 42.4%, 16 GiB of memory with 4 GiB free, one system disk.
MonitorSnapshot freshSnapshot() {
  MonitorSnapshot snapshot = MonitorSnapshot::empty(now);
  CPULoad cpu;
  cpu.sampledAt = now;
  cpu.totalUsage = 0.424;
  snapshot.cpu = cpu;
  RAMUsage ram;
  ram.sampledAt = now;
  // Usage is expected from total and free: (16 - 4) / 16 = 75%. The used figure of 10 GiB would
  // give 62.5%, so the test can tell the two apart; it appears only as the printed amount.
  ram.total = 16 * gib;
  ram.free = 4 * gib;
  ram.used = 10 * gib;
  ram.pressure.value = MemoryPressure::warning;
  ram.swap.isAvailable = true;
  ram.swap.used = 1 * gib;
  snapshot.ram = ram;
  // Here (500 - 125) / 500 also gives 75%.
  snapshot.disks = {volume("Root", DiskVolumeKind::system, 500e9, 125e9)};
  snapshot.disksSampledAt = now;
  return snapshot;
}

// The piece after the last newline is always added, so text without a newline gives one entry and
// a trailing newline would show up as an extra empty one.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (auto end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  out.push_back(text.substr(start));
  return out;
}

class AIMonitorSummaryTests : public ::testing::Test {
 protected:
  void SetUp() override {
    // Disk kind names come from L10n, so the language is fixed first. A failed ASSERT in SetUp
    // keeps the test body from running.
    ASSERT_TRUE(UserDefaults::standard().set("app.language", "en").hasValue());
  }
};

TEST_F(AIMonitorSummaryTests, AFreshSnapshotGivesEveryLineAndNoWarning) {
  MonitorSnapshot snapshot = freshSnapshot();
  snapshot.topCPU = {TopProcess(10, "Web Content", 55.6), TopProcess(11, "kworker", 3.2)};
  snapshot.topCPUSampledAt = now;
  // The LL suffix keeps the product out of int, which 10 GiB would overflow. Memory uses the
  // memory style and disk space the file style, as the summary must.
  const std::string memory =
      ByteCountFormatter::string(10 * 1024LL * 1024 * 1024, CountStyle::memory);
  const std::string total =
      ByteCountFormatter::string(16 * 1024LL * 1024 * 1024, CountStyle::memory);
  // Comparing the whole list pins the order and proves that no evidence warning slipped in.
  // Percentages are rounded: 55.6 becomes 56 and 3.2 becomes 3.
  EXPECT_EQ(lines(AIClient::monitorSnapshotTextSync(snapshot, now)),
            (std::vector<std::string>{
                "CPU 占用约 42%",
                "内存约 75%（" + memory + " / " + total + "）",
                "内存压力：warning",
                "Swap：" + ByteCountFormatter::string(1024LL * 1024 * 1024, CountStyle::memory),
                "磁盘 · Root（" + L10n::string("disk.kind.system") + "）约 75%，剩余 " +
                    ByteCountFormatter::string(125'000'000'000, CountStyle::file),
                "Top CPU：Web Content 56%；kworker 3%",
            }));
}

TEST_F(AIMonitorSummaryTests, MissingOrStaleReadingsAreSaidOutLoud) {
  MonitorSnapshot noSwap = freshSnapshot();
  noSwap.ram->swap.isAvailable = false;
  const auto swapLines = lines(AIClient::monitorSnapshotTextSync(noSwap, now));
  EXPECT_EQ(swapLines[3], "Swap：读取不可用，不能视为零");
  // Unavailable swap alone is enough to bring the warning, even with the other readings fresh. It
  // comes after the memory lines and before the disks.
  EXPECT_EQ(swapLines[4], evidenceLine);

  MonitorSnapshot staleMemory = freshSnapshot();
  // Five minutes is too old, so the usage, pressure and swap lines all vanish. CPU, warning, disk
  // and top processes remain, which makes four lines.
  staleMemory.ram->sampledAt = now - std::chrono::minutes(5);
  staleMemory.topCPU = {TopProcess(10, "a", 1)};
  const auto staleLines = lines(AIClient::monitorSnapshotTextSync(staleMemory, now));
  ASSERT_EQ(staleLines.size(), 4U);
  EXPECT_EQ(staleLines[0], "CPU 占用约 42%");
  EXPECT_EQ(staleLines[1], evidenceLine);
  EXPECT_TRUE(staleLines[2].starts_with("磁盘 · Root"));
  EXPECT_EQ(staleLines[3], "Top CPU：a 1%");

  EXPECT_EQ(AIClient::monitorSnapshotTextSync(MonitorSnapshot::empty(now), now), evidenceLine);

  MonitorSnapshot unknownPressure = freshSnapshot();
  unknownPressure.ram->pressure.value = MemoryPressure::unknown;
  EXPECT_EQ(lines(AIClient::monitorSnapshotTextSync(unknownPressure, now))[2], "内存压力：unknown");
}

TEST_F(AIMonitorSummaryTests, ListsAreCutAndOddVolumesNeverBreakTheText) {
  MonitorSnapshot snapshot = freshSnapshot();
  // A total of zero must not be divided by; the line is expected to show 0%.
  snapshot.disks.push_back(volume("Empty", DiskVolumeKind::external, 0, 0));
  snapshot.disks.push_back(volume("Odd", DiskVolumeKind::network,
                                  std::numeric_limits<double>::quiet_NaN(),
                                  std::numeric_limits<double>::infinity()));
  for (int index = 0; index < 7; ++index) {
    snapshot.disks.push_back(volume("V" + std::to_string(index), DiskVolumeKind::other, 1e9, 5e8));
  }
  for (int index = 0; index < 7; ++index) {
    snapshot.topCPU.push_back(TopProcess(index + 2, "p" + std::to_string(index), 1));
  }
  snapshot.topCPUSampledAt = now;
  const auto all = lines(AIClient::monitorSnapshotTextSync(snapshot, now));
  std::size_t volumeLines = 0;
  for (const std::string& line : all) {
    volumeLines += line.starts_with("磁盘 · ") ? 1 : 0;
  }
  // Ten volumes went in: Root, Empty, Odd and V0 to V6. Two are cut.
  EXPECT_EQ(volumeLines, 8U);
  EXPECT_EQ(all[5], "磁盘 · Empty（" + L10n::string("disk.kind.external") + "）约 0%，剩余 " +
                        ByteCountFormatter::string(0, CountStyle::file));
  EXPECT_EQ(all[6], "磁盘 · Odd（" + L10n::string("disk.kind.network") + "）约 0%，剩余 " +
                        ByteCountFormatter::string(0, CountStyle::file))
      << "a total that is not a number counts as none, an infinite free size as 0";
  // Only five of the seven processes are listed; with equal usage they appear in the order they
  // were added.
  EXPECT_EQ(all.back(), "Top CPU：p0 1%；p1 1%；p2 1%；p3 1%；p4 1%");
}

}  // namespace
}  // namespace corvane
