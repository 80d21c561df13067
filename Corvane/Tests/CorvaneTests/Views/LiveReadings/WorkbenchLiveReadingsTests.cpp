// The live readings strip's texts for a snapshot at an instant (values, placeholders, the system
// volume wherever it stands, the compact width), and its model following published snapshots, its
// two-second rebuild and the interface language.
#include <QSignalSpy>
#include <QTest>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <MonitorKit/Service/MonitorSnapshot.hpp>
#include <PlatformKit/Clock.hpp>
#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/Signal.hpp>
#include <PlatformKit/UserDefaults.hpp>

#include "Foundation/Format/Format.hpp"
#include "LiveReadingsSample.hpp"
#include "Tests/CorvaneTests/Support/AppTestSupport.hpp"
#include "Views/LiveReadings/LiveReadings.hpp"
#include "Views/LiveReadings/WorkbenchLiveReadingsModel.hpp"

namespace corvane {
namespace {

using std::chrono::seconds;

using testing::gibibyte;
using testing::liveReadingsSample;
using testing::sampleVolume;
// The instant the sample's readings were taken. Tests ask for an offset from it, so a reading's
// age is that offset and never depends on the machine's clock.
const Clock::WallTime sampled = testing::liveReadingsSampleTime;

// Keeps the order of the cells, which the tests index by number: 0 processor, 1 memory, 2 free
// disk, 3 network.
std::vector<std::string> values(const std::array<LiveReading, 4>& readings) {
  std::vector<std::string> texts;
  for (const LiveReading& reading : readings) {
    texts.push_back(reading.value.toStdString());
  }
  return texts;
}

// Pins the interface language, because titles, labels and the placeholder depend on it. The
// setting lives in the shared standard preferences, not in the fixture, so it outlasts a single
// test.
class LiveReadingsTests : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(UserDefaults::standard().set("app.language", "en").hasValue());
  }
  // Puts English back after a test that switched to Chinese, even when one of its assertions ended
  // it early.
  void TearDown() override {
    ASSERT_TRUE(UserDefaults::standard().set("app.language", "en").hasValue());
  }

  // The English wording, valid only while the language is "en"; the Chinese test spells out its
  // own text.
  const std::string placeholder = "No reading";
};

TEST_F(LiveReadingsTests, FreshReadingsShowTheirValuesAndTitles) {
  const auto readings = LiveReadings::content(liveReadingsSample(), sampled + seconds(1));
  // 0.374 becomes 37%, and 2048 bytes become 2.0 KB at 1024 each. The removable disk comes first
  // in the sample with 1 GB free, so 120 GB also shows that it was passed over for the root
  // volume.
  EXPECT_EQ(values(readings),
            (std::vector<std::string>{"37%", "8.0 / 16 GB", Format::bytes(120e9), "2.0 KB/s"}));
  // Pins the text itself, since other tests compare with "120 GB" directly.
  EXPECT_EQ(Format::bytes(120e9), "120 GB");
  const std::vector<std::pair<std::string, std::string>> titles = {{"CPU", "cpu"},
                                                                   {"Memory", "memorychip"},
                                                                   {"Free Disk", "internaldrive"},
                                                                   {"Network", "wifi"}};
  for (std::size_t index = 0; index < titles.size(); ++index) {
    EXPECT_EQ(readings[index].title.toStdString(), titles[index].first);
    EXPECT_EQ(readings[index].symbol.toStdString(), titles[index].second);
    EXPECT_TRUE(readings[index].fresh) << titles[index].first;
  }
  // The label joins title and value with a comma.
  EXPECT_EQ(readings[0].accessibleLabel.toStdString(), "CPU, 37%");
  EXPECT_EQ(readings[1].accessibleLabel.toStdString(), "Memory, 8.0 / 16 GB");
}

// Each case spoils one part of the sample; only that cell shows the placeholder.
TEST_F(LiveReadingsTests, AReadingThatIsNotFreshShowsThePlaceholder) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything; each one
    // changes only the snapshot it is handed.
    void (*spoil)(MonitorSnapshot&);
    std::size_t cell;
  };
  // The stale rows move a sample time back by its whole limit, and the readings are asked for one
  // second after the sample: 3 + 1 = 4 seconds exceeds 3, and 15 + 1 = 16 exceeds 15.
  const std::vector<Case> cases = {
      {"no processor reading", [](MonitorSnapshot& s) { s.cpu.reset(); }, 0},
      {"processor load above 1", [](MonitorSnapshot& s) { s.cpu->totalUsage = 1.5; }, 0},
      {"stale processor reading", [](MonitorSnapshot& s) { s.cpu->sampledAt -= seconds(3); }, 0},
      {"no memory reading", [](MonitorSnapshot& s) { s.ram.reset(); }, 1},
      {"more used than total", [](MonitorSnapshot& s) { s.ram->used = 17 * gibibyte; }, 1},
      {"stale memory reading", [](MonitorSnapshot& s) { s.ram->sampledAt -= seconds(3); }, 1},
      {"no system volume",
       [](MonitorSnapshot& s) {
         s.disks = {sampleVolume("/media/usb", DiskVolumeKind::external, 1e9)};
       },
       2},
      {"no volumes", [](MonitorSnapshot& s) { s.disks.clear(); }, 2},
      {"stale volumes", [](MonitorSnapshot& s) { s.disksSampledAt -= seconds(15); }, 2},
      {"empty interface list",
       [](MonitorSnapshot& s) {
         // The primary interface stays set here, so empty lists must be enough to blank the cell.
         s.network.clear();
         s.networkOverview.interfaces.clear();
       },
       3},
      {"no primary interface", [](MonitorSnapshot& s) { s.networkOverview.primary.reset(); }, 3},
      {"stale network", [](MonitorSnapshot& s) { s.networkSampledAt -= seconds(3); }, 3},
  };
  for (const Case& test : cases) {
    // A new sample for each row, so that one row's damage does not reach the next.
    MonitorSnapshot snapshot = liveReadingsSample();
    test.spoil(snapshot);
    const auto readings = LiveReadings::content(snapshot, sampled + seconds(1));
    for (std::size_t cell = 0; cell < readings.size(); ++cell) {
      // Checks the other three cells too: a missing or stale reading must not blank its
      // neighbours.
      EXPECT_EQ(readings[cell].fresh, cell != test.cell) << test.name << ", cell " << cell;
      if (cell == test.cell) {
        EXPECT_EQ(readings[cell].value.toStdString(), placeholder) << test.name;
      }
    }
  }
}

TEST_F(LiveReadingsTests, ReadingsAgeByTheInstantAsked) {
  const MonitorSnapshot snapshot = liveReadingsSample();
  // Fresh up to the limit, both ends included.
  EXPECT_EQ(values(LiveReadings::content(snapshot, sampled + seconds(3))),
            (std::vector<std::string>{"37%", "8.0 / 16 GB", "120 GB", "2.0 KB/s"}));
  // At four seconds the readings with a limit of 3 have expired, while the volumes with their
  // limit of 15 still count.
  EXPECT_EQ(values(LiveReadings::content(snapshot, sampled + seconds(4))),
            (std::vector<std::string>{placeholder, placeholder, "120 GB", placeholder}));
  EXPECT_EQ(values(LiveReadings::content(snapshot, sampled + seconds(16))),
            std::vector<std::string>(4, placeholder));
  // A reading taken after the instant asked for is not fresh either.
  EXPECT_EQ(values(LiveReadings::content(snapshot, sampled - seconds(1))),
            std::vector<std::string>(4, placeholder));
}

TEST_F(LiveReadingsTests, ValueTexts) {
  MonitorSnapshot snapshot = liveReadingsSample();
  EXPECT_EQ(LiveReadings::memoryValue(snapshot), "8.0 / 16 GB");
  // Used memory is rounded to one decimal and the total to a whole number: 3.26 gives 3.3 and 7.6
  // gives 8.
  snapshot.ram->used = 3.26 * gibibyte;
  snapshot.ram->total = 7.6 * gibibyte;
  EXPECT_EQ(LiveReadings::memoryValue(snapshot), "3.3 / 8 GB");
  snapshot.ram.reset();
  EXPECT_EQ(LiveReadings::memoryValue(snapshot), placeholder);

  // The first system-kind or "/" volume counts, wherever it stands.
  snapshot.disks = {sampleVolume("/home", DiskVolumeKind::internalVol, 2e9),
                    sampleVolume("/boot", DiskVolumeKind::system, 3e9),
                    sampleVolume("/", DiskVolumeKind::internalVol, 4e9)};
  // "/boot" wins by its kind, although "/" is also in the list; "/home" comes first but matches
  // neither rule.
  EXPECT_EQ(LiveReadings::diskValue(snapshot), "3 GB");
  // Removes "/boot", which leaves "/" to match by its path.
  snapshot.disks.erase(snapshot.disks.begin() + 1);
  EXPECT_EQ(LiveReadings::diskValue(snapshot), "4 GB");
  // Removes "/" as well. "/home" alone does not count, so there is no value to show.
  snapshot.disks.pop_back();
  EXPECT_EQ(LiveReadings::diskValue(snapshot), placeholder);

  snapshot = liveReadingsSample();
  // 99.5 percent rounds up to 100.
  snapshot.cpu->totalUsage = 0.995;
  EXPECT_EQ(values(LiveReadings::content(snapshot, sampled))[0], "100%");
  // An idle processor is a valid reading and must not be taken for a missing one.
  snapshot.cpu->totalUsage = 0;
  EXPECT_EQ(values(LiveReadings::content(snapshot, sampled))[0], "0%");
}

TEST_F(LiveReadingsTests, CompactBelow760Points) {
  EXPECT_TRUE(LiveReadings::isCompact(0));
  EXPECT_TRUE(LiveReadings::isCompact(759));
  // The width is compared as a fraction; rounding it first would make 759.5 count as 760.
  EXPECT_TRUE(LiveReadings::isCompact(759.5));
  EXPECT_FALSE(LiveReadings::isCompact(760));
  EXPECT_FALSE(LiveReadings::isCompact(1400));
  // The model has its own isCompact, which must switch at the same width.
  EXPECT_TRUE(WorkbenchLiveReadingsModel::isCompact(759));
  EXPECT_FALSE(WorkbenchLiveReadingsModel::isCompact(760));
}

TEST_F(LiveReadingsTests, TitlesFollowTheInterfaceLanguage) {
  ASSERT_TRUE(UserDefaults::standard().set("app.language", "zh-Hans").hasValue());
  MonitorSnapshot snapshot = liveReadingsSample();
  // Emptying the list forces the placeholder into the network cell, so its translation can be
  // checked as well.
  snapshot.network.clear();
  const auto readings = LiveReadings::content(snapshot, sampled);
  EXPECT_EQ(readings[0].title.toStdString(), "CPU");
  EXPECT_EQ(readings[1].title.toStdString(), "内存");
  EXPECT_EQ(readings[2].title.toStdString(), "磁盘可用");
  EXPECT_EQ(readings[3].title.toStdString(), "网络");
  EXPECT_EQ(readings[3].value.toStdString(), "暂无读数");
  EXPECT_EQ(readings[1].value.toStdString(), "8.0 / 16 GB");
}

// The model over a signal, clock and notifications of the test's own.
class WorkbenchLiveReadingsModelTests : public LiveReadingsTests {
 protected:
  // Starts the model from an empty snapshot, so a value appears only once something is published.
  // Tests that wait for the timer pass a shorter interval; the clock moves only when a test
  // advances it.
  std::unique_ptr<WorkbenchLiveReadingsModel> makeModel(
      std::chrono::milliseconds interval = LiveReadings::refreshInterval) {
    return std::make_unique<WorkbenchLiveReadingsModel>(
        WorkbenchLiveReadingsModel::Source{.current = MonitorSnapshot::empty(sampled),
                                           .snapshotChanged = &published,
                                           .clock = clock,
                                           .notifications = &NotificationCenter::shared(),
                                           .refreshInterval = interval});
  }

  // The model gets a pointer to this signal. Tests hold the model in a local variable, so it is
  // destroyed before the fixture's members.
  Signal<const MonitorSnapshot&> published;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(sampled);
};

TEST_F(WorkbenchLiveReadingsModelTests, FollowsPublishedSnapshots) {
  const auto model = makeModel();
  EXPECT_EQ(model->cpu().value.toStdString(), placeholder);
  EXPECT_EQ(model->refreshTimer().interval(), 2000);
  EXPECT_TRUE(model->refreshTimer().isActive());

  QSignalSpy changes(model.get(), &WorkbenchLiveReadingsModel::readingsChanged);
  published.emit(liveReadingsSample());
  // All four cells change, yet one snapshot gives one notification.
  EXPECT_EQ(changes.count(), 1);
  EXPECT_EQ(model->cpu().value.toStdString(), "37%");
  EXPECT_EQ(model->memory().value.toStdString(), "8.0 / 16 GB");
  EXPECT_EQ(model->disk().value.toStdString(), "120 GB");
  EXPECT_EQ(model->network().value.toStdString(), "2.0 KB/s");

  // The same readings again announce nothing.
  published.emit(liveReadingsSample());
  EXPECT_EQ(changes.count(), 1);
}

TEST_F(WorkbenchLiveReadingsModelTests, EachSnapshotRestartsTheTwoSecondRebuild) {
  const auto model = makeModel();
  // Far enough apart that a loaded machine's delay between the two readings cannot blur them.
  ASSERT_TRUE(testing::waitUntil([&] { return model->refreshTimer().remainingTime() < 1500; }));
  published.emit(liveReadingsSample());
  EXPECT_TRUE(model->refreshTimer().isActive());
  // The remaining time had dropped below 1500 ms and only falls while the timer runs, so a value
  // above 1700 means that the snapshot restarted it. The gap up to 2000 leaves 300 ms for a slow
  // machine.
  EXPECT_GT(model->refreshTimer().remainingTime(), 1700);
}

TEST_F(WorkbenchLiveReadingsModelTests, AReadingThatStopsArrivingTurnsIntoThePlaceholder) {
  // The 20 ms interval is real time and only sets how often the model looks again; the age of a
  // reading comes from the manual clock.
  const auto model = makeModel(std::chrono::milliseconds(20));
  published.emit(liveReadingsSample());
  ASSERT_EQ(model->cpu().value.toStdString(), "37%");
  QSignalSpy changes(model.get(), &WorkbenchLiveReadingsModel::readingsChanged);
  // Nothing is published while time passes; the rebuild alone notices.
  clock->advance(seconds(4));
  ASSERT_TRUE(testing::waitUntil([&] { return changes.count() > 0; }));
  EXPECT_EQ(model->cpu().value.toStdString(), placeholder);
  EXPECT_EQ(model->memory().value.toStdString(), placeholder);
  // Four seconds is still within the volumes' limit of 15, so this cell keeps its value through
  // the same rebuild.
  EXPECT_EQ(model->disk().value.toStdString(), "120 GB");
  EXPECT_EQ(model->network().value.toStdString(), placeholder);
  // Rebuilds that change nothing announce nothing.
  const int settled = static_cast<int>(changes.count());
  // Long enough for about five rebuilds at 20 ms each.
  QTest::qWait(100);
  EXPECT_EQ(changes.count(), settled);
}

TEST_F(WorkbenchLiveReadingsModelTests, ALanguageChangeRetitlesTheCells) {
  const auto model = makeModel();
  published.emit(liveReadingsSample());
  QSignalSpy changes(model.get(), &WorkbenchLiveReadingsModel::readingsChanged);
  ASSERT_TRUE(UserDefaults::standard().set("app.language", "zh-Hans").hasValue());
  // Checked straight after the setting changes, without waiting for events, so the model has to
  // react within the call. The exact number of notifications is left open.
  EXPECT_GE(changes.count(), 1);
  EXPECT_EQ(model->memory().title.toStdString(), "内存");
  EXPECT_EQ(model->memory().accessibleLabel.toStdString(), "内存, 8.0 / 16 GB");
}

TEST_F(WorkbenchLiveReadingsModelTests, NoDeliveryAfterTheModelIsGone) {
  auto model = makeModel();
  model.reset();
  // If the model had stayed connected, this would call into a destroyed object.
  published.emit(liveReadingsSample());
  EXPECT_EQ(published.connectionCount(), 0U);
}

}  // namespace
}  // namespace corvane
