// The processor, memory and GPU tabs' texts: the per-core grid's columns at their width
// boundary, fresh and stale readings, the memory fill from total − free, the pressure badge's
// colours, the trend lists and the process rows' caps.
#include <chrono>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include <PlatformKit/UserDefaults.hpp>

#include "Foundation/Format/Format.hpp"
#include "Foundation/Localization/L10n.hpp"
#include "MonitorSample.hpp"
#include "Views/Monitor/MonitorPaneTexts.hpp"

namespace corvane {
namespace {

using namespace MonitorPaneTexts;
using testing::monitorSample;
using testing::monitorSampleTime;

// A double, because the memory figures and footprints below are computed and formatted as
// floating-point byte counts.
constexpr double oneGiB = 1024.0 * 1024.0 * 1024.0;
const std::string missingDash(Format::missingValue);

class MonitorPaneTextsTests : public ::testing::Test {
 protected:
  // The language goes into the shared defaults for each test of this fixture. The check is an
  // EXPECT because googletest's ASSERT macros cannot be used in a constructor.
  MonitorPaneTextsTests() {
    EXPECT_TRUE(UserDefaults::standard().set("app.language", "en").hasValue());
  }
  // Runs even when an ASSERT ends a test early, so the language setting does not carry over into
  // later tests.
  ~MonitorPaneTextsTests() override { (void)UserDefaults::standard().remove("app.language"); }

  // The sample with a processor reading split 0.3 system, 0.12 user, 0.58 idle over 10 cores.
  static MonitorSnapshot sample() {
    MonitorSnapshot snapshot = monitorSample();
    // The three loads add up to 1, and system plus user, 0.3 + 0.12, equals the 0.42 that the ring
    // is expected to show.
    snapshot.cpu->systemLoad = 0.3;
    snapshot.cpu->userLoad = 0.12;
    snapshot.cpu->idleLoad = 0.58;
    for (int core = 0; core < 10; ++core) {
      // Adds to the list rather than replacing it, so the expected ten cores also rely on the base
      // sample having none. The loads run from 0 for the first core to 0.9 for the last.
      snapshot.cpu->usagePerCore.push_back(core / 10.0);
    }
    return snapshot;
  }

  // Takes just the value column, for checks where the labels do not matter.
  static std::vector<std::string> values(const std::vector<Row>& rows) {
    std::vector<std::string> made;
    for (const Row& row : rows) {
      made.push_back(row.value);
    }
    return made;
  }
};

TEST_F(MonitorPaneTextsTests, TheCoreGridHasFourColumnsFrom224PointsOn) {
  // The boundary belongs to the wide side, and the width is not rounded first: 223.999 still gives
  // two columns. A width of 0 or below, as before a layout, also gives two, so the grid has
  // columns at any width tested.
  const struct {
    double width;
    int columns;
  } cases[] = {{224, 4}, {223.5, 2}, {223.999, 2}, {600, 4}, {0, 2}, {-1, 2}};
  for (const auto& entry : cases) {
    EXPECT_EQ(coreGridColumns(entry.width), entry.columns) << entry.width;
  }
}

TEST_F(MonitorPaneTextsTests, AFreshProcessorReadingFillsRingSplitAndCores) {
  // The sample's own time is passed as the present, which makes the reading fresh without
  // depending on the clock.
  const CPUPane pane = cpuPane(sample(), monitorSampleTime);
  EXPECT_DOUBLE_EQ(pane.ringFraction, 0.42);
  EXPECT_EQ(pane.usage, "42%");
  EXPECT_EQ(values(pane.split), (std::vector<std::string>{"30%", "12%", "58%"}));
  EXPECT_EQ(pane.split[0].label, L10n::string("monitor.cpu.system"));
  ASSERT_EQ(pane.cores.size(), 10U);
  // A cell holds its label, counted from 0, the percentage text and the plain fraction for the
  // bar.
  EXPECT_EQ(pane.cores.front(), (CoreCell{"C0", "0%", 0}));
  EXPECT_EQ(pane.cores.back(), (CoreCell{"C9", "90%", 0.9}));
  EXPECT_EQ(pane.trend.size(), 60U);
}

TEST_F(MonitorPaneTextsTests, AMissingOrStaleProcessorReadingShowsDashesButKeepsTheTrend) {
  MonitorSnapshot stale = sample();
  // 16 seconds is old enough to count as stale. The test fixes that this age is too old, not where
  // the limit lies.
  stale.cpu->sampledAt = monitorSampleTime - std::chrono::seconds(16);
  MonitorSnapshot missing = sample();
  missing.cpu.reset();
  // A stale reading and a missing one have to look the same, so both go through the same checks.
  for (const MonitorSnapshot& snapshot : {stale, missing}) {
    const CPUPane pane = cpuPane(snapshot, monitorSampleTime);
    EXPECT_EQ(pane.ringFraction, 0);
    EXPECT_EQ(pane.usage, missingDash);
    EXPECT_EQ(values(pane.split),
              (std::vector<std::string>{missingDash, missingDash, missingDash}));
    EXPECT_TRUE(pane.cores.empty()) << "the per-core card shows its title alone";
    EXPECT_EQ(pane.trend.size(), 60U) << "the trend is shown whatever the reading's age";
  }
}

TEST_F(MonitorPaneTextsTests, TrendsNeedTwoValuesExceptTheGPUs) {
  for (const std::size_t count : {0U, 1U, 2U}) {
    MonitorSnapshot snapshot = sample();
    snapshot.dashCPUSeries.assign(count, 0.5);
    snapshot.dashRAMSeries.assign(count, 0.5);
    snapshot.dashGPUSeries.assign(count, 0.5);
    // With a single value the processor and memory trends are empty, as one point makes no line,
    // while the GPU trend still has that one value.
    const std::size_t shown = count >= 2 ? count : 0;
    EXPECT_EQ(cpuPane(snapshot, monitorSampleTime).trend.size(), shown) << count;
    EXPECT_EQ(ramPane(snapshot, monitorSampleTime).trend.size(), shown) << count;
    EXPECT_EQ(gpuPane(snapshot, monitorSampleTime).trend.size(), count) << "passed unchanged";
  }
}

TEST_F(MonitorPaneTextsTests, ProcessListsStopAtTenInTheirOrderAndAreNeverClamped) {
  MonitorSnapshot snapshot = sample();
  // The sample's own processes are removed first, so the counts and the order come from the twelve
  // rows added here.
  snapshot.topCPU.clear();
  snapshot.topRAM.clear();
  for (int index = 0; index < 12; ++index) {
    // Values above 100% are deliberate, since a process can keep several cores busy: the first row
    // must read 250.0% and not be cut to 100%.
    snapshot.topCPU.emplace_back(100 + index, "p" + std::to_string(index), 250.0 - index);
    snapshot.topRAM.emplace_back(200 + index, "m" + std::to_string(index), oneGiB);
  }
  // Placed in the second row, so the check also shows that a row with an unusable value keeps its
  // place instead of being dropped or moved.
  snapshot.topRAM[1].usage = std::numeric_limits<double>::quiet_NaN();
  // A list captured long ago is still shown.
  snapshot.topCPUSampledAt = monitorSampleTime - std::chrono::hours(1);
  const CPUPane cpu = cpuPane(snapshot, monitorSampleTime);
  ASSERT_EQ(cpu.processes.size(), 10U);
  EXPECT_EQ(cpu.processes.front(), (ProcessRow{100, "p0", "PID 100", "250.0%"}));
  // Twelve rows go in and the first ten remain, so p10 and p11 are the ones left out.
  EXPECT_EQ(cpu.processes.back().name, "p9");
  const RAMPane ram = ramPane(snapshot, monitorSampleTime);
  ASSERT_EQ(ram.processes.size(), 10U);
  EXPECT_EQ(ram.processes[0].value, Format::memoryBytes(oneGiB));
  EXPECT_EQ(ram.processes[1].value, missingDash) << "a footprint that is not a number";
}

TEST_F(MonitorPaneTextsTests, MemoryFillComesFromTotalMinusFreeNotFromUsed) {
  // The sample: 16 GiB total, 4 GiB free, 9 GiB used.
  const RAMPane pane = ramPane(sample(), monitorSampleTime);
  // (16 - 4) / 16 = 0.75. Taking the used figure instead would give 9 / 16 = 0.5625, so the two
  // ways cannot be confused here.
  EXPECT_DOUBLE_EQ(pane.ringFraction, 0.75);
  EXPECT_EQ(pane.usedPercent, "75%");
  ASSERT_EQ(pane.breakdown.size(), 6U);
  // The breakdown's first row still shows the used figure of 9 GiB, although the ring is not
  // computed from it.
  EXPECT_EQ(pane.breakdown[0],
            (Row{L10n::string("monitor.ram.used"), Format::memoryBytes(9 * oneGiB)}));
  EXPECT_EQ(pane.breakdown[1].value, Format::memoryBytes(16 * oneGiB));
  EXPECT_EQ(pane.breakdown[5].value, Format::memoryBytes(0)) << "swap available, none used";
  EXPECT_EQ(pane.pressure, L10n::string("memory.pressure.normal"));
  EXPECT_EQ(pane.pressureTint, MonitorTint::Success);
}

TEST_F(MonitorPaneTextsTests, MemoryPressureColoursAndMissingFigures) {
  // The levels are 1, 2 and 4, not a run of numbers, and 0 stands for an unknown state with a
  // neutral colour.
  const struct {
    int level;
    std::string key;
    MonitorTint tint;
  } levels[] = {{1, "memory.pressure.normal", MonitorTint::Success},
                {2, "memory.pressure.warning", MonitorTint::Warning},
                {4, "memory.pressure.critical", MonitorTint::Danger},
                {0, "memory.pressure.unknown", MonitorTint::Secondary}};
  for (const auto& entry : levels) {
    MonitorSnapshot snapshot = sample();
    snapshot.ram->pressure = MemoryPressureInfo::forLevel(entry.level);
    const RAMPane pane = ramPane(snapshot, monitorSampleTime);
    EXPECT_EQ(pane.pressure, L10n::string(entry.key));
    EXPECT_EQ(pane.pressureTint, entry.tint) << entry.key;
  }

  MonitorSnapshot noSwap = sample();
  // Swap that is unavailable must show a dash, whereas available but unused swap shows zero bytes.
  // The row before it is not affected.
  noSwap.ram->swap.isAvailable = false;
  const RAMPane withoutSwap = ramPane(noSwap, monitorSampleTime);
  EXPECT_EQ(withoutSwap.breakdown[5].value, missingDash);
  EXPECT_NE(withoutSwap.breakdown[4].value, missingDash);

  MonitorSnapshot stale = sample();
  stale.ram->sampledAt = monitorSampleTime - std::chrono::seconds(16);
  // A critical level makes the check meaningful: if the age were ignored, the badge would show the
  // danger colour instead of the neutral one.
  stale.ram->pressure = MemoryPressureInfo::forLevel(4);
  const RAMPane old = ramPane(stale, monitorSampleTime);
  EXPECT_EQ(old.ringFraction, 0);
  EXPECT_EQ(old.usedPercent, missingDash);
  // All six rows stay in place with dashes, so the card keeps its length when the reading is too
  // old.
  EXPECT_EQ(values(old.breakdown), std::vector<std::string>(6, missingDash));
  EXPECT_EQ(old.pressure, L10n::string("memory.pressure.unknown"));
  EXPECT_EQ(old.pressureTint, MonitorTint::Secondary);
  EXPECT_EQ(old.trend.size(), 60U);
}

TEST_F(MonitorPaneTextsTests, TheGPUPaneFollowsTheFirstListedGPU) {
  MonitorSnapshot snapshot = sample();
  // Replaces the sample's list, so the values in the pane come from this one GPU and there are no
  // further cards.
  snapshot.gpus = {
      GPUInfo{.vendor = "AMD", .model = "Radeon 780M", .utilization = 0.42, .cores = 10}};
  GPUPane pane = gpuPane(snapshot, monitorSampleTime);
  EXPECT_FALSE(pane.empty);
  EXPECT_EQ(pane.title, "Radeon 780M");
  EXPECT_DOUBLE_EQ(pane.ringFraction, 0.42);
  EXPECT_EQ(pane.utilization, "42%");
  EXPECT_EQ(pane.details, (std::vector<Row>{{L10n::string("monitor.gpu.vendor"), "AMD"},
                                            {L10n::string("monitor.gpu.util"), "42%"},
                                            {L10n::string("monitor.gpu.cores"), "10"}}));
  EXPECT_TRUE(pane.others.empty());

  // Without a core count the host's GPU text stands in, unless it is a dash.
  snapshot.gpus[0].cores.reset();
  // "Iris Xe" is the sample's host label, unrelated to the GPU listed here, which shows where the
  // last row's text comes from.
  EXPECT_EQ(gpuPane(snapshot, monitorSampleTime).details.back().value, "Iris Xe");
  snapshot.host.gpuCoreLabel = missingDash;
  // With neither a core count nor a usable host label the row is left out, and vendor and
  // utilization remain.
  EXPECT_EQ(gpuPane(snapshot, monitorSampleTime).details.size(), 2U);

  // A stale list still names its first GPU, but shows no figures.
  snapshot.host.gpuCoreLabel = "Iris Xe";
  // The core count is put back so that the stale case has one to hide: the last row must show the
  // host's label and not 10.
  snapshot.gpus[0].cores = 10;
  snapshot.gpusSampledAt = monitorSampleTime - std::chrono::seconds(16);
  pane = gpuPane(snapshot, monitorSampleTime);
  EXPECT_EQ(pane.title, "Radeon 780M");
  EXPECT_EQ(pane.ringFraction, 0);
  EXPECT_EQ(values(pane.details), (std::vector<std::string>{missingDash, missingDash, "Iris Xe"}));
}

TEST_F(MonitorPaneTextsTests, FurtherGPUsGetTheirOwnCardsAndNoGPUGivesTheNotice) {
  MonitorSnapshot snapshot = sample();
  // The first GPU belongs to the main pane, so three entries give two further cards. The last has
  // neither vendor nor utilization, to test the dashes.
  snapshot.gpus = {GPUInfo{.vendor = "Intel", .model = "Iris Xe", .utilization = 0.1},
                   GPUInfo{.vendor = "NVIDIA", .model = "RTX 4060", .utilization = 0.5},
                   GPUInfo{.model = "Virtual GPU"}};
  // The further cards show their values whatever the list's age.
  snapshot.gpusSampledAt = monitorSampleTime - std::chrono::minutes(5);
  const GPUPane pane = gpuPane(snapshot, monitorSampleTime);
  ASSERT_EQ(pane.others.size(), 2U);
  // The card's first field joins model and vendor without a space; the title after it is the model
  // alone.
  EXPECT_EQ(pane.others[0], (GPUCard{"RTX 4060NVIDIA",
                                     "RTX 4060",
                                     {{L10n::string("monitor.gpu.vendor"), "NVIDIA"},
                                      {L10n::string("monitor.gpu.util"), "50%"}}}));
  // The vendor and utilization rows are kept even when both values are unknown.
  EXPECT_EQ(values(pane.others[1].rows), (std::vector<std::string>{missingDash, missingDash}));

  snapshot.gpus.clear();
  const GPUPane none = gpuPane(snapshot, monitorSampleTime);
  // An empty list is reported through its own flag, and there are then no detail rows, not even
  // one made from the host's label.
  EXPECT_TRUE(none.empty);
  EXPECT_TRUE(none.details.empty());
  EXPECT_TRUE(none.others.empty());
}

}  // namespace
}  // namespace corvane
