// The disk tab's texts: a volume card's bar colour at the 85 % boundary and for virtual volumes,
// its lines and type line, figures that are out of range or not numbers; the disk activity card
// fresh from 0 to 15 seconds and with a device without a rate.
#include <chrono>
#include <limits>

#include <gtest/gtest.h>

#include <PlatformKit/UserDefaults.hpp>

#include "Foundation/Format/Format.hpp"
#include "Foundation/Localization/EngineValueL10n.hpp"
#include "Foundation/Localization/L10n.hpp"
#include "MonitorSample.hpp"
#include "Views/Monitor/History/MonitorHistoryPaneState.hpp"
#include "Views/Monitor/MonitorDiskPaneTexts.hpp"

namespace corvane {
namespace {

using namespace MonitorDiskPaneTexts;
using MonitorHistoryRules::historyBytes;
using testing::monitorSampleTime;

// A std::string copy of the placeholder, so that it can be joined to other text with +.
const std::string dash(Format::missingValue);

// The helpers build one volume and one activity sample with fixed figures, and the tests pass them
// to volumeCard, typeLine and activityCard. Freshness is tested by changing the time passed in,
// never by waiting.
class MonitorDiskPaneTextsTests : public ::testing::Test {
 protected:
  MonitorDiskPaneTextsTests() {
    EXPECT_TRUE(UserDefaults::standard().set("app.language", "en").hasValue());
  }
  ~MonitorDiskPaneTextsTests() override { (void)UserDefaults::standard().remove("app.language"); }

  // The default kind, external, is neither virtual nor the system volume, so tests that leave it
  // out get the ordinary bar and type line.
  static DiskVolume volume(double total, double free,
                           DiskVolumeKind kind = DiskVolumeKind::external) {
    DiskVolume made;
    made.name = "Backup";
    made.path = "/media/me/Backup";
    made.bsdName = "sdb1";
    made.total = total;
    made.free = free;
    made.kind = kind;
    return made;
  }

  // The owner name also forms the executable path, and both the path and the start time reappear
  // in the id of the process row.
  static ProcessDiskActivity process(std::int32_t pid, std::string owner, double read,
                                     double write) {
    ProcessDiskActivity made;
    made.identity.pid = pid;
    made.identity.startSeconds = 1700;
    made.identity.executable = "/usr/bin/" + owner;
    // Moved only after the path above has been built from it; the other way round the path could
    // lose its name.
    made.identity.ownerName = std::move(owner);
    made.rate = {read, write};
    return made;
  }

  // Taken at the sample time: two disks, two busy processes, 40 readable and 3 unreadable.
  static DiskActivity activity() {
    DiskActivity made;
    made.sampledAt = monitorSampleTime;
    // The totals are sums over the devices: 1024 + 1024 read and 2048 + 0 written, 2048 each. The
    // process rates below add up to other figures, so a total taken from them would show.
    made.devices = {{.id = 1, .name = "vda", .rate = IORate{1024, 2048}},
                    {.id = 2, .name = "vdb", .rate = IORate{1024, 0}}};
    made.processes = {process(812, "rsync", 4096, 1024), process(90, "postgres", 0, 512)};
    made.readableProcesses = 40;
    made.unavailableProcesses = 3;
    return made;
  }
};

TEST_F(MonitorDiskPaneTextsTests, TheBarWarnsAboveEightyFivePercentOnRealDisksOnly) {
  // The total is 100, so used is 100 − free. The tint follows the exact share and not the rounded
  // text: free 14.99 gives 85.01, a warning, while 15 and 15.4 give none, yet all three read 85%.
  // Disk images and network volumes keep the tertiary tint even at 99%.
  const struct {
    double free;
    DiskVolumeKind kind;
    MonitorTint bar;
    MonitorTint icon;
    std::string percent;
  } cases[] = {
      {15, DiskVolumeKind::external, MonitorTint::Chart1, MonitorTint::Accent, "85%"},
      {14.99, DiskVolumeKind::external, MonitorTint::Warning, MonitorTint::Accent, "85%"},
      {15.4, DiskVolumeKind::system, MonitorTint::Chart1, MonitorTint::Accent, "85%"},
      {1, DiskVolumeKind::diskImage, MonitorTint::Tertiary, MonitorTint::Tertiary, "99%"},
      {1, DiskVolumeKind::network, MonitorTint::Tertiary, MonitorTint::Tertiary, "99%"},
      {1, DiskVolumeKind::other, MonitorTint::Warning, MonitorTint::Accent, "99%"},
  };
  for (const auto& entry : cases) {
    const VolumeCard card = volumeCard(volume(100, entry.free, entry.kind));
    EXPECT_EQ(card.barTint, entry.bar) << entry.free << " " << rawValue(entry.kind);
    EXPECT_EQ(card.iconTint, entry.icon) << rawValue(entry.kind);
    EXPECT_EQ(card.percent, entry.percent);
    // The symbol depends on the same virtual or real distinction. Kind other counts as real, so it
    // can warn as well.
    EXPECT_EQ(card.symbol, isVirtual(entry.kind) ? "opticaldisc" : "internaldrive");
  }
}

TEST_F(MonitorDiskPaneTextsTests, AVolumeCardListsItsFigures) {
  // 64 − 16 leaves 48 GB used, a fraction of 0.75.
  DiskVolume usb = volume(64e9, 16e9);
  usb.removable = true;
  usb.protocolName = "USB";
  const VolumeCard card = volumeCard(usb);
  // The device name comes first in the id, followed by the path.
  EXPECT_EQ(card.id, "sdb1:/media/me/Backup");
  EXPECT_EQ(card.name, "Backup");
  EXPECT_EQ(card.path, "/media/me/Backup");
  EXPECT_TRUE(card.removable);
  EXPECT_EQ(card.kind, localizedTitle(DiskVolumeKind::external));
  EXPECT_DOUBLE_EQ(card.fraction, 0.75);
  // The order of the rows matters, as another test reads the used and total line by its index. The
  // protocol is appended to the type.
  EXPECT_EQ(card.rows, (std::vector<Row>{{L10n::string("monitor.disk.type"),
                                          localizedTitle(DiskVolumeKind::external) + " · USB"},
                                         {L10n::string("monitor.disk.path"), "/media/me/Backup"},
                                         {L10n::string("monitor.disk.used_total"),
                                          Format::bytes(48e9) + " / " + Format::bytes(64e9)},
                                         {L10n::string("monitor.disk.free"), Format::bytes(16e9)},
                                         {L10n::string("monitor.disk.device"), "sdb1"}}));

  // Without a device name the id falls back to the path alone, with no leading colon, and the
  // device row is left out instead of being shown empty.
  usb.bsdName.clear();
  const VolumeCard bare = volumeCard(usb);
  EXPECT_EQ(bare.id, "/media/me/Backup");
  EXPECT_EQ(bare.rows.size(), 4U) << "no device line";
}

TEST_F(MonitorDiskPaneTextsTests, OnlyTheVolumeAtTheRootIsTheStartupVolume) {
  const std::string system = localizedTitle(DiskVolumeKind::system);
  const std::string boot = L10n::string("monitor.disk.boot");
  // The kind stays system throughout, so the path alone decides whether the startup label appears.
  DiskVolume root = volume(100, 50, DiskVolumeKind::system);
  root.path = "/";
  // With no protocol set, its part and its separator are both left out.
  EXPECT_EQ(typeLine(root), system + " · " + boot);
  root.protocolName = "NVMe";
  EXPECT_EQ(typeLine(root), system + " · NVMe · " + boot);
  root.path = "/home";
  EXPECT_EQ(typeLine(root), system + " · NVMe");
  // The path is compared literally: a doubled slash is not reduced to the root.
  root.path = "//";
  EXPECT_EQ(typeLine(root), system + " · NVMe");
}

TEST_F(MonitorDiskPaneTextsTests, FiguresOutOfRangeNeverShowAFullOrNegativeDisk) {
  // NaN compares false with every number, so range checks written as simple comparisons can let it
  // through. It needs cases of its own.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Used is held at zero when free exceeds the total: 100 − 150 shows as 0 bytes. A negative total
  // is still printed as given, and a NaN in either input makes the used figure a dash.
  const struct {
    double total;
    double free;
    std::string usedTotal;
  } cases[] = {
      {0, 0, Format::bytes(0) + " / " + Format::bytes(0)},
      {-5, 0, Format::bytes(0) + " / " + Format::bytes(-5)},
      {100, 150, Format::bytes(0) + " / " + Format::bytes(100)},
      {100, nan, dash + " / " + Format::bytes(100)},
      {nan, 10, dash + " / " + dash},
  };
  for (const auto& entry : cases) {
    const VolumeCard card = volumeCard(volume(entry.total, entry.free));
    // This also catches a NaN fraction, because NaN is not equal to 0.
    EXPECT_EQ(card.fraction, 0) << entry.total << " " << entry.free;
    EXPECT_EQ(card.percent, "0%");
    EXPECT_EQ(card.barTint, MonitorTint::Chart1);
    // Row 2 is the used and total line, after the type and the path.
    EXPECT_EQ(card.rows[2].value, entry.usedTotal);
  }
}

TEST_F(MonitorDiskPaneTextsTests, TheActivityCardIsFreshFromZeroToFifteenSeconds) {
  using std::chrono::seconds;
  // Ages are in milliseconds so that 15,001 can be expressed: it is already stale, so the age is
  // not cut down to whole seconds. A sample one second in the future is not fresh either.
  const struct {
    std::chrono::milliseconds age;
    bool fresh;
  } ages[] = {{seconds(0), true},
              {seconds(15), true},
              {seconds(16), false},
              {seconds(-1), false},
              {std::chrono::milliseconds(15'001), false}};
  for (const auto& entry : ages) {
    const ActivityCard card = activityCard(activity(), monitorSampleTime + entry.age);
    EXPECT_EQ(card.fresh, entry.fresh) << entry.age.count() << " ms";
    // A stale card drops its process rows and its coverage text, so old activity is not shown as
    // current.
    EXPECT_EQ(card.processes.empty(), !entry.fresh);
    EXPECT_EQ(card.coverage.empty(), !entry.fresh);
  }
  // No sample at all gives the same result as a stale one.
  EXPECT_FALSE(activityCard(std::nullopt, monitorSampleTime).fresh);
}

TEST_F(MonitorDiskPaneTextsTests, TheActivityCardShowsTotalsProcessesAndCoverage) {
  const ActivityCard card = activityCard(activity(), monitorSampleTime);
  EXPECT_EQ(card.read, historyBytes(2048) + "/s");
  EXPECT_EQ(card.write, historyBytes(2048) + "/s");
  ASSERT_EQ(card.processes.size(), 2U);
  // The id holds the start time and the executable besides the pid, so a pid reused by a later
  // process yields a different row.
  EXPECT_EQ(card.processes[0],
            (ActivityProcess{"812:1700:0:/usr/bin/rsync", "rsync", "PID 812",
                             "↓ " + historyBytes(4096) + "/s   ↑ " + historyBytes(1024) + "/s"}));
  EXPECT_EQ(card.processes[1].name, "postgres");
  EXPECT_EQ(card.coverage, L10n::format("history.io_coverage", {40, 3}));
  // The line above formats its expectation with the same key and would also match a text without
  // its numbers; this one makes sure the count really appears.
  EXPECT_NE(card.coverage.find("40"), std::string::npos);

  // One disk without a rate: no totals, the processes still show.
  DiskActivity partial = activity();
  partial.devices[1].rate.reset();
  const ActivityCard withoutTotals = activityCard(partial, monitorSampleTime);
  // One missing rate blanks both totals. Adding up just the first disk would give 1024 read, a
  // figure that looks complete but is not.
  EXPECT_EQ(withoutTotals.read, dash);
  EXPECT_EQ(withoutTotals.write, dash);
  EXPECT_EQ(withoutTotals.processes.size(), 2U);

  // Nothing busy: totals and coverage, no rows.
  DiskActivity idle = activity();
  idle.processes.clear();
  const ActivityCard quiet = activityCard(idle, monitorSampleTime);
  // An empty process list alone does not make the card stale; that depends on the sample's age.
  EXPECT_TRUE(quiet.fresh);
  EXPECT_TRUE(quiet.processes.empty());
  EXPECT_EQ(quiet.read, historyBytes(2048) + "/s");
}

}  // namespace
}  // namespace corvane
