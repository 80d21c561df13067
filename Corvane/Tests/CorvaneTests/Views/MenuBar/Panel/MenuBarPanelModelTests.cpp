// The menu bar panel's rules as values: the header's status and reasons, temperatures, the six
// cards, the battery row, the top processes and the geometry of the small graphics.
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Foundation/Format/Format.hpp"
#include "Foundation/Localization/L10n.hpp"
#include "Views/MenuBar/Panel/PanelCards.hpp"
#include "Views/MenuBar/Panel/PanelGraphics.hpp"
#include "Views/MenuBar/Panel/PanelHeader.hpp"
#include "Views/MenuBar/Panel/PanelRows.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

constexpr double inf = std::numeric_limits<double>::infinity();

// Every test gets a new fixture and so starts from an empty snapshot. The setters replace one list
// and stamp it with the test's present, which makes it fresh; tests pass now + 60s to make the
// same data stale.
class MenuBarPanelModelTests : public ::testing::Test {
 protected:
  // A fixed instant, so that no result depends on the real clock.
  Clock::WallTime openedAt = Clock::WallTime(std::chrono::seconds(1'700'000'000));
  // Five seconds after opening is inside the twelve-second grace, so a missing value reads
  // "measuring" here and "unavailable" only when a test passes a later time.
  Clock::WallTime now = openedAt + 5s;
  MonitorSnapshot snapshot = MonitorSnapshot::empty(openedAt);

  void setSensors(std::vector<SensorReading> sensors) {
    snapshot.sensors = std::move(sensors);
    snapshot.sensorsSampledAt = now;
  }
  static SensorReading sensor(std::string group, double value, std::string unit = "°C") {
    SensorReading reading;
    reading.group = std::move(group);
    reading.value = value;
    reading.unit = std::move(unit);
    return reading;
  }
  void setVolumes(std::vector<DiskVolume> volumes) {
    snapshot.disks = std::move(volumes);
    snapshot.disksSampledAt = now;
  }
  static DiskVolume volume(std::string path, DiskVolumeKind kind, double total, double free) {
    DiskVolume v;
    v.path = std::move(path);
    v.kind = kind;
    v.total = total;
    v.free = free;
    return v;
  }
  // Usage falls with the index: a count of 3 gives 3000, 2000 and 1000, so p0 is the largest. Pids
  // start at 100 because a pid of 0 has a meaning of its own. A count of 0 leaves an empty list
  // that is still stamped as sampled.
  void setTopRAM(int count) {
    snapshot.topRAM.clear();
    for (int i = 0; i < count; ++i) {
      TopProcess process;
      process.pid = 100 + i;
      process.name = "p" + std::to_string(i);
      process.usage = 1000.0 * (count - i);
      snapshot.topRAM.push_back(process);
    }
    snapshot.topRAMSampledAt = now;
  }
};

TEST_F(MenuBarPanelModelTests, ScoreStatusByTotalAndGraceWithoutOne) {
  struct Case {
    std::optional<std::int64_t> total;
    Clock::Duration elapsed;
    std::string_view key;
    PanelHeader::ScoreTint tint;
  };
  using T = PanelHeader::ScoreTint;
  // The totals sit on both sides of each limit: 85 and 84, 65 and 64, 40 and 39. The text has four
  // steps but the tint two, with orange for everything under 85. Without a total the time decides,
  // and the grace ends at exactly 12 s, as 11,999 ms still counts as measuring.
  const std::vector<Case> cases{
      {100, 1s, "diag.status.good", T::green},
      {85, 1s, "diag.status.good", T::green},
      {84, 1s, "diag.status.ok", T::orange},
      {65, 1s, "diag.status.ok", T::orange},
      {64, 1s, "diag.status.tight", T::orange},
      {40, 1s, "diag.status.tight", T::orange},
      {39, 1s, "diag.status.attention", T::orange},
      {std::nullopt, 11'999ms, "menupanel.measuring", T::secondary},
      {std::nullopt, 12s, "menupanel.unavailable", T::secondary},
  };
  for (const Case& c : cases) {
    // Both rows without a total are traced as -1.
    SCOPED_TRACE(c.total.value_or(-1));
    EXPECT_EQ(PanelHeader::statusKey(c.total, openedAt + c.elapsed, openedAt), c.key);
    EXPECT_EQ(PanelHeader::tint(c.total), c.tint);
  }
}

TEST_F(MenuBarPanelModelTests, ReasonsAreJoinedAsTheLanguageWritesAList) {
  // English puts a comma and a space between reasons, Chinese its own list mark with no space. One
  // reason or none gets no separator.
  EXPECT_EQ(PanelHeader::joinReasons({"memory", "disk"}, AppLanguage::english), "memory, disk");
  EXPECT_EQ(PanelHeader::joinReasons({"内存", "磁盘"}, AppLanguage::chinese), "内存、磁盘");
  EXPECT_EQ(PanelHeader::joinReasons({"memory"}, AppLanguage::english), "memory");
  EXPECT_EQ(PanelHeader::joinReasons({}, AppLanguage::chinese), "");
}

TEST_F(MenuBarPanelModelTests, TemperatureIsTheHottestFreshCelsiusReadingOfTheGroup) {
  // The 90 is there to catch a missing unit check: it is the largest CPU number, but in °F, so
  // 61.4 wins and is rounded to 61°C.
  setSensors({sensor("CPU", 48.2), sensor("CPU", 61.4), sensor("GPU", 70), sensor("CPU", 90, "°F"),
              sensor("Fans", 1200, "rpm")});
  EXPECT_EQ(PanelHeader::temperature("CPU", snapshot, now), "61°C");
  EXPECT_EQ(PanelHeader::temperature("GPU", snapshot, now), "70°C");
  EXPECT_EQ(PanelHeader::temperature("Battery", snapshot, now), std::nullopt);
  EXPECT_EQ(PanelHeader::temperature("CPU", snapshot, now + 60s), std::nullopt) << "stale";
  // One unusable reading makes every sensor stale.
  setSensors({sensor("CPU", 48.2), sensor("CPU", inf)});
  // The finite 48.2 would give 48°C by itself; the infinite value beside it takes that answer away
  // too.
  EXPECT_EQ(PanelHeader::temperature("CPU", snapshot, now), std::nullopt);
}

TEST_F(MenuBarPanelModelTests, DiskCardShowsTheVolumeTheFreshnessTestJudges) {
  // Sizes count in powers of 1000: 994,662,584,320 bytes are 994.66 GB, shown without decimals,
  // and 2,000,398,934,016 bytes are 2.0 TB, shown with one.
  EXPECT_EQ(PanelCards::capacity(994'662'584'320), "995 GB");
  EXPECT_EQ(PanelCards::capacity(2'000'398'934'016), "2.0 TB");

  // "/" comes first, so it is shown although a volume of kind system follows.
  setVolumes({volume("/", DiskVolumeKind::internalVol, 1'000e9, 250e9),
              volume("/sys-root", DiskVolumeKind::system, 2'000e9, 1'500e9)});
  // The badge is the total, the value is what is free and the fill is the used share: (1000 - 250)
  // / 1000 = 0.75. Picking the second volume would give 2.0 TB and 0.25.
  PanelCards::MetricCard card = PanelCards::diskCard(snapshot, now, openedAt);
  EXPECT_EQ(card.badge, "1.0 TB");
  EXPECT_EQ(card.value, Format::bytes(250e9));
  ASSERT_TRUE(card.fill.has_value());
  EXPECT_DOUBLE_EQ(*card.fill, 0.75);
  EXPECT_EQ(card.caption, L10n::format("menupanel.disk_used", {"75%"}));
  EXPECT_EQ(card.tab, MonitorTab::disk);

  // A lone external volume does not count for this card, even when freshly sampled, so the card
  // looks as if nothing had been measured yet.
  setVolumes({volume("/media/usb", DiskVolumeKind::external, 100e9, 50e9)});
  card = PanelCards::diskCard(snapshot, now, openedAt);
  EXPECT_EQ(card.value, "—");
  EXPECT_EQ(card.badge, std::nullopt);
  EXPECT_EQ(card.fill, std::nullopt);
  EXPECT_EQ(card.caption, L10n::string("menupanel.measuring"));
}

TEST_F(MenuBarPanelModelTests, MemoryCardTakesThePercentFromTheFreeAmount) {
  RAMUsage ram;
  ram.sampledAt = now;
  // The double factor comes first in the product; 16 * (1 << 30) in plain int would overflow.
  ram.total = 16.0 * (1 << 30);
  ram.free = 4.0 * (1 << 30);
  ram.used = 9.0 * (1 << 30);
  ram.pressure = MemoryPressureInfo::forLevel(2);
  snapshot.ram = ram;
  PanelCards::MetricCard card = PanelCards::memoryCard(snapshot, now, openedAt);
  // (16 - 4) / 16 = 75%. The used amount would give 9 / 16, about 56%, yet the caption still shows
  // that amount, so the two need not agree.
  EXPECT_EQ(card.value, "75%");
  EXPECT_EQ(card.caption, Format::memoryBytes(ram.used) + " / " + Format::memoryBytes(ram.total));
  EXPECT_EQ(card.tint, PanelCards::Tint::orange);
  EXPECT_EQ(card.badge, L10n::string("memory.pressure.warning"));

  snapshot.ram->pressure = MemoryPressureInfo::forLevel(4);
  EXPECT_EQ(PanelCards::memoryCard(snapshot, now, openedAt).tint, PanelCards::Tint::red);

  // A stale reading loses everything, its pressure included: the tint falls back from red to mint.
  // The caption is "unavailable" because this is 65 s after opening, past the grace.
  card = PanelCards::memoryCard(snapshot, now + 60s, openedAt);
  EXPECT_EQ(card.value, "—");
  EXPECT_EQ(card.tint, PanelCards::Tint::mint);
  EXPECT_EQ(card.badge, L10n::string("memory.pressure.unknown"));
  EXPECT_EQ(card.caption, L10n::string("menupanel.unavailable"));
}

TEST_F(MenuBarPanelModelTests, ProcessorCardBadgeValueAndCaption) {
  // Nothing has been sampled yet, so the same empty snapshot shows the two missing texts, one on
  // each side of the twelve seconds.
  PanelCards::MetricCard card = PanelCards::cpuCard(snapshot, now, openedAt);
  EXPECT_EQ(card.value, "—");
  EXPECT_TRUE(card.series.empty());
  EXPECT_EQ(card.badge, std::nullopt);
  EXPECT_EQ(card.caption, L10n::string("menupanel.measuring"));
  EXPECT_EQ(PanelCards::cpuCard(snapshot, openedAt + 12s, openedAt).caption,
            L10n::string("menupanel.unavailable"));

  CPULoad load;
  load.sampledAt = now;
  // This is a fraction, 0.374 for 37%, while a process's usage further down is already a
  // percentage.
  load.totalUsage = 0.374;
  load.usagePerCore = {0.1, 0.5, 0.2, 0.6};
  snapshot.cpu = load;
  snapshot.averageLoad = CPUAverageLoad{};
  snapshot.averageLoad->load1 = 2.34;
  card = PanelCards::cpuCard(snapshot, now, openedAt);
  // Without a temperature the badge falls back to the one-minute load, 2.34 shown as 2.3, and
  // without a top process the caption falls back to the number of cores, the 4 entries above.
  EXPECT_EQ(card.value, "37%");
  EXPECT_EQ(card.badge, "1m 2.3");
  EXPECT_EQ(card.caption, L10n::format("menupanel.cores", {4}));

  setSensors({sensor("CPU", 55.6)});
  TopProcess busy;
  busy.pid = 42;
  busy.name = "cc1plus";
  // More than 100 is valid for a process, since it can keep several cores busy; it is shown as
  // 230% and not cut.
  busy.usage = 230;
  snapshot.topCPU = {busy};
  // The list needs its own sample time to count as fresh; the time of the CPU load does not cover
  // it.
  snapshot.topCPUSampledAt = now;
  card = PanelCards::cpuCard(snapshot, now, openedAt);
  EXPECT_EQ(card.badge, "56°C");
  EXPECT_EQ(card.caption, "cc1plus · 230%");
}

TEST_F(MenuBarPanelModelTests, GpuAndFanCardsHaveTheirOwnMissingTexts) {
  GPUInfo gpu;
  gpu.model = "Radeon";
  gpu.utilization = 1.2;
  snapshot.gpus = {gpu};
  snapshot.gpusSampledAt = now;
  // This card is not given the opening time, so it has no measuring phase: one second after
  // opening a missing value already reads "unavailable".
  PanelCards::MetricCard card = PanelCards::gpuCard(snapshot, openedAt + 1s);
  EXPECT_EQ(card.value, "—");
  EXPECT_EQ(card.caption, L10n::string("menupanel.unavailable"));

  snapshot.gpus.front().utilization = 0.42;
  snapshot.dashGPUSeries = {0.1, 0.42};
  card = PanelCards::gpuCard(snapshot, now);
  EXPECT_EQ(card.value, "42%");
  EXPECT_EQ(card.caption, "Radeon");
  EXPECT_THAT(card.series, ElementsAre(0.1, 0.42));

  card = PanelCards::fanCard(snapshot, now);
  EXPECT_EQ(card.value, "—");
  EXPECT_EQ(card.unit, std::nullopt);
  EXPECT_EQ(card.badge, std::nullopt);
  EXPECT_EQ(card.caption, L10n::string("menupanel.no_fan_reading"));

  // The unit is matched in either case, so both fans count. The faster one gives the value, the
  // unit is always written RPM, and the CPU reading is left out of the number of fans.
  setSensors({sensor("Fans", 1200, "RPM"), sensor("Fans", 2400, "rpm"), sensor("CPU", 50)});
  card = PanelCards::fanCard(snapshot, now);
  EXPECT_EQ(card.value, "2400");
  EXPECT_EQ(card.unit, "RPM");
  EXPECT_EQ(card.badge, L10n::string("menupanel.read_only"));
  EXPECT_EQ(card.caption, L10n::format("menupanel.fans", {2}));
}

TEST_F(MenuBarPanelModelTests, CardsComeInGridOrderWithTheirTabs) {
  std::vector<MonitorTab> tabs;
  // The snapshot is empty here, so this also shows that a card without data keeps its place in the
  // grid.
  for (const PanelCards::MetricCard& card : PanelCards::cards(snapshot, now, openedAt)) {
    tabs.push_back(card.tab);
  }
  EXPECT_THAT(tabs, ElementsAre(MonitorTab::cpu, MonitorTab::ram, MonitorTab::disk,
                                MonitorTab::network, MonitorTab::gpu, MonitorTab::sensors));
}

TEST(MenuBarPanelBatteryTests, TheFirstMatchingRuleWins) {
  struct Case {
    const char* name;
    std::optional<double> charge;
    // Unset differs from false. With no time left to show, false for mains power means "on
    // battery", while unset means "unavailable".
    std::optional<bool> charging, onAC;
    std::optional<std::int64_t> toEmpty;
    std::string_view key;
    // Hours and minutes: 125 minutes become 2 and 5, and 61 become 1 and 1.
    std::optional<std::pair<std::int64_t, std::int64_t>> remaining;
  };
  // The rows follow the order of the rules. Charging wins even with 30 minutes left; on mains 0.99
  // is charged but 0.985 is not; time left needs no power reading; and zero minutes count as no
  // estimate.
  const std::vector<Case> cases{
      {"charging wins", 0.5, true, true, 30, "menupanel.charging", std::nullopt},
      {"charged", 0.99, false, true, std::nullopt, "menupanel.charged", std::nullopt},
      {"almost charged", 0.985, false, true, std::nullopt, "menupanel.ac_power", std::nullopt},
      {"mains, no charge", std::nullopt, std::nullopt, true, std::nullopt, "menupanel.ac_power",
       std::nullopt},
      {"time left", 0.6, false, false, 125, "menupanel.remaining", std::pair(2, 5)},
      {"no power reading but time", 0.6, std::nullopt, std::nullopt, 61, "menupanel.remaining",
       std::pair(1, 1)},
      {"zero minutes", 0.6, false, false, 0, "menupanel.on_battery", std::nullopt},
      {"no estimate", 0.6, false, false, std::nullopt, "menupanel.on_battery", std::nullopt},
      {"nothing known", 0.6, std::nullopt, std::nullopt, std::nullopt, "menupanel.unavailable",
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BatteryInfo battery;
    battery.isPresent = true;
    battery.charge = c.charge;
    battery.isCharging = c.charging;
    battery.isOnACPower = c.onAC;
    battery.timeToEmptyMinutes = c.toEmpty;
    EXPECT_EQ(PanelRows::batteryStatus(battery), (PanelRows::BatteryStatus{c.key, c.remaining}));
  }
  EXPECT_EQ(PanelRows::batteryStatus(std::nullopt).key, "menupanel.unavailable");
}

TEST_F(MenuBarPanelModelTests, TheBatteryRowGoesOnlyForAFreshReadingWithoutABattery) {
  // No battery has been sampled yet, and not knowing is no reason to hide the row; it stays and
  // says "unavailable".
  std::optional<PanelRows::BatteryRow> row = PanelRows::batteryRow(snapshot, now);
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(row->charge, std::nullopt);
  EXPECT_EQ(row->status.key, "menupanel.unavailable");

  // The battery is not marked present, which stands for a machine without one. Only while that
  // reading is fresh does the row disappear; 60 s later the absence is no longer certain and the
  // row returns.
  BatteryInfo desktop;
  desktop.sampledAt = now;
  snapshot.battery = desktop;
  EXPECT_FALSE(PanelRows::batteryRow(snapshot, now).has_value());
  EXPECT_TRUE(PanelRows::batteryRow(snapshot, now + 60s).has_value()) << "stale again";

  BatteryInfo laptop;
  laptop.sampledAt = now;
  laptop.isPresent = true;
  laptop.charge = 0.874;
  laptop.isCharging = true;
  snapshot.battery = laptop;
  row = PanelRows::batteryRow(snapshot, now);
  ASSERT_TRUE(row.has_value());
  // The text is rounded to whole percents, while the arc keeps the exact fraction.
  EXPECT_EQ(row->charge, "87%");
  EXPECT_DOUBLE_EQ(row->arc.value(), 0.874);
  EXPECT_TRUE(row->charging);
}

TEST_F(MenuBarPanelModelTests, TopProcessesShowFiveOrAMessage) {
  using PanelRows::ProcessMetric;
  setTopRAM(8);
  PanelRows::ProcessList list =
      PanelRows::processes(snapshot, now, openedAt, ProcessMetric::memory);
  ASSERT_EQ(list.rows.size(), 5U);
  EXPECT_EQ(list.rows.front().name, "p0");
  EXPECT_TRUE(list.messageKey.empty());
  setTopRAM(3);
  EXPECT_EQ(PanelRows::processes(snapshot, now, openedAt, ProcessMetric::memory).rows.size(), 3U);
  // An empty list with a sample time means there are no processes, which is a different message
  // from a list that was never sampled, like the CPU one below.
  setTopRAM(0);
  EXPECT_EQ(PanelRows::processes(snapshot, now, openedAt, ProcessMetric::memory).messageKey,
            "menupanel.no_processes");
  EXPECT_EQ(PanelRows::processes(snapshot, now, openedAt, ProcessMetric::cpu).messageKey,
            "menupanel.measuring");
  EXPECT_EQ(PanelRows::processes(snapshot, openedAt + 12s, openedAt, ProcessMetric::cpu).messageKey,
            "menupanel.unavailable");
  // A row with pid 0 makes the list stale.
  setTopRAM(2);
  // The first row is still valid, but one bad row discards the whole list and not just itself.
  snapshot.topRAM[1].pid = 0;
  EXPECT_TRUE(PanelRows::processes(snapshot, now, openedAt, ProcessMetric::memory).rows.empty());
}

TEST(MenuBarPanelProcessRowTests, ValuesTooltipsClipboardAndTabs) {
  using PanelRows::ProcessMetric;
  TopProcess safari;
  safari.pid = 812;
  safari.name = "Safari";
  safari.usage = 12.34;
  EXPECT_EQ(PanelRows::processToolTip(safari), "Safari · PID 812");
  EXPECT_EQ(PanelRows::processValue(safari, ProcessMetric::cpu), "12.3%");
  // The same field holds a percentage for the CPU list and bytes for the memory list; the metric
  // passed along decides how it is read. This is 512 MiB.
  safari.usage = 512.0 * (1 << 20);
  EXPECT_EQ(PanelRows::processValue(safari, ProcessMetric::memory),
            Format::memoryBytes(safari.usage));
  EXPECT_EQ(PanelRows::monitorTab(ProcessMetric::cpu), MonitorTab::cpu);
  EXPECT_EQ(PanelRows::monitorTab(ProcessMetric::memory), MonitorTab::ram);
}

TEST(MenuBarPanelGraphicsTests, CoreBarsAndFill) {
  // Each share is limited to 0 to 1 and multiplied by the height, with at least 1 so that an idle
  // core stays visible: 0 gives 1, 0.5 gives 12 and 2 gives 24. NaN and negative values also give
  // 1.
  EXPECT_THAT(PanelGraphics::coreBarHeights({0, 0.5, 2}, 24), ElementsAre(1, 12, 24));
  EXPECT_THAT(PanelGraphics::coreBarHeights({std::numeric_limits<double>::quiet_NaN(), -1}, 24),
              ElementsAre(1, 1));
  EXPECT_TRUE(PanelGraphics::coreBarHeights({}, 24).empty());
  std::vector<double> forty(40, 0.5);
  // Index 31 is the last of the first 32. A full bar at the end proves that the first 32 are kept;
  // keeping the last 32 would end in a bar of 12.
  forty[31] = 1;
  const auto bars = PanelGraphics::coreBarHeights(forty, 24);
  ASSERT_EQ(bars.size(), 32U);
  EXPECT_EQ(bars.back(), 24);

  // No value and a width of 0 are different answers: only a missing fraction gives none, while NaN
  // gives 0 and values outside 0 to 1 are limited to the ends.
  EXPECT_EQ(PanelGraphics::fillWidth(std::nullopt, 100), std::nullopt);
  EXPECT_EQ(PanelGraphics::fillWidth(1.5, 100), 100);
  EXPECT_EQ(PanelGraphics::fillWidth(-0.2, 100), 0);
  EXPECT_EQ(PanelGraphics::fillWidth(std::numeric_limits<double>::quiet_NaN(), 100), 0);
  EXPECT_EQ(PanelGraphics::fillWidth(0.25, 100), 25);
}

TEST(MenuBarPanelGraphicsTests, SparklinePoints) {
  // One value makes no line, and one negative or NaN value empties the whole result instead of
  // leaving a gap.
  EXPECT_TRUE(PanelGraphics::sparklinePoints({0.5}, std::nullopt, 100, 24).empty());
  EXPECT_TRUE(PanelGraphics::sparklinePoints({0.5, -0.1, 0.2}, 1.0, 100, 24).empty());
  EXPECT_TRUE(
      PanelGraphics::sparklinePoints({0.5, std::numeric_limits<double>::quiet_NaN()}, 1.0, 100, 24)
          .empty());
  // The line keeps 2 away from the top and bottom edges, so with a height of 24 zero lies at 22
  // and the maximum at 2.
  EXPECT_THAT(PanelGraphics::sparklinePoints({0, 0}, std::nullopt, 100, 24),
              ElementsAre(QPointF(0, 22), QPointF(100, 22)));
  // Against a maximum of 10, 15 is limited to the top at 2, and 5 lies halfway at 22 - 0.5 × 20 =
  // 12.
  EXPECT_THAT(PanelGraphics::sparklinePoints({15, 5}, 10.0, 100, 24),
              ElementsAre(QPointF(0, 2), QPointF(100, 12)));
  // A maximum of 0 scales to 0.001.
  EXPECT_THAT(PanelGraphics::sparklinePoints({0.0005, 0.002}, 0.0, 10, 24),
              ElementsAre(QPointF(0, 12), QPointF(10, 2)));

  // 61 values: the oldest is dropped, and a bad value there no longer matters.
  std::vector<double> values(61, 1.0);
  values[0] = -5;
  // Sixty points over a width of 59 are exactly 1 apart, so the last one lies at 59.
  const auto points = PanelGraphics::sparklinePoints(values, std::nullopt, 59, 24);
  ASSERT_EQ(points.size(), 60U);
  EXPECT_EQ(points.back(), QPointF(59, 2));
}

}  // namespace
}  // namespace corvane
