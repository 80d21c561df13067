// The dashboard's texts: tile values and footers at their boundaries, the composite, the top
// processes, the host rows and the public exit summary for each shape of the address history.
// Dates are built in local time, so the day-and-time texts hold in every time zone.
#include <chrono>
#include <ctime>

#include <gtest/gtest.h>

#include <MonitorKit/Network/CountryFlag.hpp>
#include <PlatformKit/UserDefaults.hpp>

#include "Foundation/Format/Format.hpp"
#include "Foundation/Localization/EngineValueL10n.hpp"
#include "Foundation/Localization/L10n.hpp"
#include "MonitorSample.hpp"
#include "Views/Monitor/MonitorDashboardTexts.hpp"
#include "Views/Monitor/MonitorNetworkTexts.hpp"

namespace corvane {
namespace {

using namespace MonitorDashboardTexts;
using testing::monitorSample;
using testing::monitorSampleTime;

// Memory sizes are built in binary units, while the disk sizes below are decimal: 1000e9 bytes
// read as 1.0 TB.
constexpr double gib = 1024.0 * 1024.0 * 1024.0;

// The tests hand a snapshot and a time straight to the text functions, without a model or a
// signal. Each case copies the sample and alters only the fields it is about. English is set
// because many expectations spell out the text.
class MonitorDashboardTextsTests : public ::testing::Test {
 protected:
  MonitorDashboardTextsTests() {
    EXPECT_TRUE(UserDefaults::standard().set("app.language", "en").hasValue());
  }
  ~MonitorDashboardTextsTests() override { (void)UserDefaults::standard().remove("app.language"); }

  // Builds the whole list and picks one tile: 0 is CPU, 1 GPU, 2 memory, 3 disk. at() throws on a
  // missing tile, so the test fails instead of reading past the end.
  static Tile tile(const MonitorSnapshot& snapshot, std::size_t index) {
    return tiles(snapshot, monitorSampleTime).at(index);
  }

  // Turns a local date in 2023 into a wall time. std::tm counts years from 1900 and months from 0,
  // so June 2023 is stored as 123 and 5.
  static Clock::WallTime localTime(int month, int day, int hour, int minute) {
    std::tm parts{};
    parts.tm_year = 2023 - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    // A negative value makes mktime work out daylight saving itself; a fixed 0 could shift the
    // hour in zones that observe it.
    parts.tm_isdst = -1;
    return Clock::WallTime(std::chrono::seconds(std::mktime(&parts)));
  }
};

TEST_F(MonitorDashboardTextsTests, TheTilesReadTheFreshReadings) {
  const MonitorSnapshot sample = monitorSample();
  const std::vector<Tile> all = tiles(sample, monitorSampleTime);
  ASSERT_EQ(all.size(), 4U);
  // Comparing whole tiles covers tab, tint, title, value, fraction and footer in one go.
  EXPECT_EQ(all[0], (Tile{MonitorTab::cpu, MonitorTint::Chart1, "CPU", "42%", 0.42,
                          L10n::format("monitor.kpi.active", {"8", std::int64_t{10}})}));
  EXPECT_EQ(all[1], (Tile{MonitorTab::gpu, MonitorTint::Chart3, "GPU", "12%", 0.12, "Iris Xe"}));
  EXPECT_EQ(all[2].value, "9.0 / 16 GB") << "used over total";
  // The value and the bar use different figures. 9 of 16 used would give 0.5625; the 0.75 comes
  // from the 4 that are free, (16 − 4) ÷ 16.
  EXPECT_DOUBLE_EQ(*all[2].fraction, 0.75) << "(total − free) ÷ total, not used ÷ total";
  EXPECT_EQ(all[2].footer, L10n::format("monitor.kpi.used_pct", {75.0}));
  EXPECT_EQ(all[2].footer, "75% used");
  EXPECT_EQ(all[3].value, "600 GB");
  EXPECT_EQ(all[3].footer, localizedTitle(DiskVolumeKind::system) + " · 1.0 TB total");

  // A stale processor reading: a dash and no bar, while the GPU tile still shows its figure.
  MonitorSnapshot stale = sample;
  // Only the processor's sample time moves back, so the other readings stay fresh.
  stale.cpu->sampledAt = monitorSampleTime - std::chrono::minutes(1);
  EXPECT_EQ(tile(stale, 0).value, "—");
  EXPECT_FALSE(tile(stale, 0).fraction);
  EXPECT_EQ(tile(stale, 1).value, "12%");
  // The composite needs the processor reading: it shows a dash instead of averaging the memory and
  // GPU figures that are left.
  EXPECT_EQ(compositeText(stale, monitorSampleTime), "—");
}

TEST_F(MonitorDashboardTextsTests, MemoryDiskAndGPUTextsAtTheirBoundaries) {
  MonitorSnapshot small = monitorSample();
  small.ram->total = 0.5 * gib;
  small.ram->used = 0.2 * gib;
  // Used and free deliberately do not add up to the total. From free the share is (0.5 − 0.25) ÷
  // 0.5 = 50%; from used it would be 40%.
  small.ram->free = 0.25 * gib;
  EXPECT_EQ(tile(small, 2).value, "50%") << "below 1 GiB a percentage";

  // The value is total minus free. In the last row 1000 − 0.6 = 999.4 GB, which is shown as 999 GB
  // and does not tip over into 1.0 TB.
  const struct {
    double total;
    double free;
    std::string value;
    double fraction;
  } disks[] = {
      {2000e9, 500e9, "1.5 TB", 0.75},
      {1000e9, 600e9, "400 GB", 0.4},
      {1000e9, 0.6e9, "999 GB", 0.9994},
  };
  for (const auto& test : disks) {
    MonitorSnapshot snapshot = monitorSample();
    snapshot.disks.front().total = test.total;
    snapshot.disks.front().free = test.free;
    EXPECT_EQ(tile(snapshot, 3).value, test.value);
    EXPECT_NEAR(*tile(snapshot, 3).fraction, test.fraction, 1e-9);
  }
  MonitorSnapshot three = monitorSample();
  three.disks.push_back(three.disks.front());
  three.disks.back().path = "/home";
  three.disks.back().kind = DiskVolumeKind::internalVol;
  // Copies the volume just added, path included. The footer still counts it, so three volumes give
  // two more besides the first.
  three.disks.push_back(three.disks.back());
  EXPECT_EQ(tile(three, 3).footer,
            L10n::format("monitor.disk.extra_vols", {localizedTitle(DiskVolumeKind::system),
                                                     "1.0 TB total", std::int64_t{2}}));
  // Only the first volume grows. The footer then says 2.5 TB, which shows that it gives that
  // volume's total and not the sum of the three.
  three.disks.front().total = 2500e9;
  three.disks.front().free = 500e9;
  // The comparison starts at the figure, which leaves out the volume kind in front of it. If the
  // figure were absent, find would return npos and substr would throw.
  EXPECT_EQ(tile(three, 3).footer.substr(tile(three, 3).footer.find("2.5")),
            "2.5 TB total · 2 more");

  // Idle means strictly below 5%: 0.049 is idle, 0.05 shows the plain name. A GPU without a
  // utilization gets a text of its own and is not treated as idle.
  const struct {
    std::optional<double> utilization;
    std::string footer;
  } gpus[] = {
      {0.049, L10n::format("monitor.kpi.idle", {"Iris Xe"})},
      {0.05, "Iris Xe"},
      {std::nullopt, L10n::format("monitor.kpi.util_na", {"Iris Xe"})},
  };
  for (const auto& test : gpus) {
    MonitorSnapshot snapshot = monitorSample();
    snapshot.gpus.front().utilization = test.utilization;
    EXPECT_EQ(tile(snapshot, 1).footer, test.footer);
  }
  MonitorSnapshot none = monitorSample();
  none.gpus.clear();
  // The host's label is blanked as well, so neither the GPU list nor the host facts name a GPU.
  none.host.gpuCoreLabel = "—";
  EXPECT_EQ(tile(none, 1).footer, L10n::string("monitor.kpi.gpu_enum"));
  EXPECT_EQ(tile(none, 1).value, "—");
}

// A plain test without the fixture's language setting, as the expected texts are bare numbers.
TEST(MonitorDashboardCompositeTests, TheCompositeAveragesAndIsCapped) {
  // A missing GPU drops out of the average: (0.5 + 0.5) ÷ 2 gives 50, not a third counted as zero.
  // With a GPU, (0.9 + 0.9 + 0.6) ÷ 3 gives 80. In the last case 3.2 ÷ 3 would be about 107, so
  // the result is held at 100.
  const struct {
    double cpu;
    double ram;
    std::optional<double> gpu;
    std::string expected;
  } cases[] = {{0.5, 0.5, std::nullopt, "50"}, {0.9, 0.9, 0.6, "80"}, {1.0, 1.0, 1.2, "100"}};
  for (const auto& test : cases) {
    MonitorSnapshot snapshot = monitorSample();
    snapshot.cpu->totalUsage = test.cpu;
    // The memory share is derived from free, so free is set to reach the wanted share and used is
    // then made to match it.
    snapshot.ram->free = snapshot.ram->total * (1 - test.ram);
    snapshot.ram->used = snapshot.ram->total - snapshot.ram->free;
    if (test.gpu) {
      snapshot.gpus.front().utilization = test.gpu;
    } else {
      snapshot.gpus.clear();
    }
    EXPECT_EQ(compositeText(snapshot, monitorSampleTime), test.expected);
  }
}

TEST_F(MonitorDashboardTextsTests, TopProcessesAndHostRows) {
  MonitorSnapshot snapshot = monitorSample();
  // The CPU figure is already a percentage, not a fraction: 3.26 is shown with one decimal as
  // 3.3%.
  snapshot.topCPU[1] = TopProcess(412, "worker", 3.26);
  const std::vector<ProcessRow> rows = topProcesses(snapshot);
  ASSERT_EQ(rows.size(), 8U) << "the first 8 of 10";
  EXPECT_EQ(rows[1], (ProcessRow{412, "worker", "PID 412", "3.3%"}));
  EXPECT_EQ(rows[0].name, "firefox");

  snapshot.host.gpuCoreLabel = "—";
  const std::vector<Row> host = hostRows(snapshot);
  ASSERT_EQ(host.size(), 8U);
  EXPECT_EQ(host[0], (Row{"Model", "ThinkPad X1 Carbon"}));
  // The graphics row passes the dash through, whereas the GPU tile replaces it with a text when no
  // GPU is listed.
  EXPECT_EQ(host[3], (Row{"Graphics", "—"})) << "shown verbatim";
  EXPECT_EQ(host[7], (Row{"Uptime", Format::uptime(3 * 3600 + 25 * 60)}));
}

TEST_F(MonitorDashboardTextsTests, TheExitSummaryForEachHistory) {
  // Noon leaves room for the 07:00 and 09:30 entries to fall on the same local day, which the
  // "Today" texts depend on.
  const Clock::WallTime now = localTime(6, 15, 12, 0);
  const std::string place = CountryFlag::placeLabel("Lisbon", "Portugal", "PT").value();
  MonitorSnapshot snapshot = monitorSample();
  NetworkOverview& network = snapshot.networkOverview;
  network.publicIPConfirmedSince = now - std::chrono::hours(5);
  network.ipHistory[0].date = localTime(6, 15, 7, 0);
  // The older entry is 30 hours before now, well inside the three-day window.
  network.ipHistory[1].date = localTime(6, 14, 6, 0);

  // The arguments after the snapshot are the window in days, whether the lookup is on, and the
  // current time.
  ExitSummary summary = exitSummary(snapshot, 3, true, now);
  EXPECT_EQ(summary.caption, "Last 3 days");
  EXPECT_EQ(summary.windowTitle, "3 days");
  EXPECT_EQ(summary.current,
            "203.0.113.7 · " + place + " · stable " +
                Formatter::shared().stableDuration(now - std::chrono::hours(5), now));
  // Both entries lie in the window, but the older one is the first confirmation, which does not
  // count as a change.
  EXPECT_EQ(summary.changes, "1 change · latest Today 07:00");
  EXPECT_EQ(summary.lastChange, "198.51.100.2 → 203.0.113.7 · " + place);

  // The newest entry a first confirmation, the second a change.
  MonitorSnapshot reversed = snapshot;
  IPHistoryEntry first;
  first.date = localTime(6, 15, 9, 30);
  first.to = "203.0.113.9";
  // This note marks a first confirmation too, so the entry must not be counted as a change.
  first.note = "首次确认";
  // The history runs from newest to oldest, so a newer entry has to go in at the front.
  reversed.networkOverview.ipHistory.insert(reversed.networkOverview.ipHistory.begin(), first);
  summary = exitSummary(reversed, 0, true, now);
  EXPECT_EQ(summary.caption, "All retained");
  EXPECT_EQ(summary.windowTitle, "Retained");
  // The count and the time come from different entries: the one change was at 07:00, but the time
  // given is that of the newest entry, 09:30.
  EXPECT_EQ(summary.changes, "1 change · latest Today 09:30");
  // The last change skips the newer confirmation and takes the first entry that is a change.
  EXPECT_EQ(summary.lastChange, "198.51.100.2 → 203.0.113.7 · " + place);

  // Only the first confirmation.
  MonitorSnapshot only = snapshot;
  // Removing the newest entry leaves the first confirmation alone; the lines below give it a known
  // address and place.
  only.networkOverview.ipHistory.erase(only.networkOverview.ipHistory.begin());
  only.networkOverview.ipHistory[0].to = "203.0.113.7";
  only.networkOverview.ipHistory[0].city = "Lisbon";
  only.networkOverview.ipHistory[0].country = "Portugal";
  only.networkOverview.ipHistory[0].countryCode = "PT";
  EXPECT_EQ(exitSummary(only, 3, true, now).changes, "No changes in this window");
  // A negative window is treated as no limit, so the text speaks of what was recorded and not of a
  // window.
  EXPECT_EQ(exitSummary(only, -4, true, now).changes, "No changes recorded");
  EXPECT_EQ(exitSummary(only, 3, true, now).lastChange, "203.0.113.7 · first confirmed · " + place);

  // Nothing inside the window, and an empty history without a limit.
  EXPECT_EQ(exitSummary(snapshot, 3, true, now + std::chrono::hours(24 * 10)).lastChange,
            "No change in this window");
  MonitorSnapshot empty = snapshot;
  empty.networkOverview.ipHistory.clear();
  // Without a limit there is no window to mention, so an empty history is just a dash.
  EXPECT_EQ(exitSummary(empty, 0, true, now).lastChange, "—");

  // An entry without an address or note, no address yet, an address without a place.
  MonitorSnapshot bare = empty;
  bare.networkOverview.ipHistory.push_back(IPHistoryEntry{});
  // A default entry needs a date inside the window, or the result would be the empty-window text
  // and not the dash for an entry with nothing to show.
  bare.networkOverview.ipHistory.back().date = now;
  EXPECT_EQ(exitSummary(bare, 3, true, now).lastChange, "—");
  // With the lookup on, a missing address reads as still being looked up.
  bare.networkOverview.details.publicIP.reset();
  EXPECT_EQ(exitSummary(bare, 3, true, now).current, "Looking up…");
  // Without a lookup the card says what the network pane says, whatever was recorded before.
  EXPECT_EQ(exitSummary(bare, 3, false, now).current, "Lookup off");
  EXPECT_EQ(exitSummary(snapshot, 3, false, now).current, "Lookup off");
  // Ties the card to the network pane's own function, so the two places cannot drift apart in
  // wording.
  EXPECT_EQ(exitSummary(snapshot, 3, false, now).current,
            MonitorNetworkTexts::publicIPDetailLine(snapshot.networkOverview.details, false));
  MonitorSnapshot nowhere = snapshot;
  // City, country and country code are separate fields, and all three are cleared so that no place
  // can be formed. The place then disappears together with its separator.
  nowhere.networkOverview.publicIPCity.reset();
  nowhere.networkOverview.publicIPCountry.reset();
  nowhere.networkOverview.publicIPCountryCode.reset();
  nowhere.networkOverview.publicIPConfirmedSince.reset();
  EXPECT_EQ(exitSummary(nowhere, 3, true, now).current, "203.0.113.7 · stable —");
}

}  // namespace
}  // namespace corvane
