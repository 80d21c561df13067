// The resource panes' model following published snapshots and the interface language and
// revealing a volume; the disk activity card's model noticing, without a new snapshot, that its
// reading has aged out.
#include <QSignalSpy>
#include <QTest>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <PlatformKit/UserDefaults.hpp>

#include "Foundation/Localization/L10n.hpp"
#include "MonitorSample.hpp"
#include "Tests/CorvaneTests/Support/AppTestSupport.hpp"
#include "Views/Monitor/MonitorDiskActivityModel.hpp"
#include "Views/Monitor/MonitorResourcePanesModel.hpp"

namespace corvane {
namespace {

using testing::monitorSample;
using testing::monitorSampleTime;

// Drives the panes' model, and in the last test the disk activity card on top of it, through a
// signal the fixture owns. makeModel() passes the model an empty snapshot, a pointer to
// `published`, a shared manual clock and a callback that records revealed paths; a test then emits
// snapshots and reads the resulting texts and Qt signals. Each test holds its model in a local, so
// the model is gone before the signal and the list it was given. The interface language is a
// shared preference, set to English for each test and removed afterwards.
class MonitorResourcePanesModelTests : public ::testing::Test {
 protected:
  MonitorResourcePanesModelTests() {
    EXPECT_TRUE(UserDefaults::standard().set("app.language", "en").hasValue());
  }
  ~MonitorResourcePanesModelTests() override {
    (void)UserDefaults::standard().remove("app.language");
  }

  std::unique_ptr<MonitorResourcePanesModel> makeModel() {
    return std::make_unique<MonitorResourcePanesModel>(MonitorResourcePanesModel::Source{
        .current = MonitorSnapshot::empty(monitorSampleTime),
        .snapshotChanged = &published,
        .clock = clock,
        .notifications = &NotificationCenter::shared(),
        .reveal = [this](const std::string& path) { revealed.push_back(path); }});
  }

  // The sample with a disk activity reading taken at the sample time and one sensor.
  static MonitorSnapshot sample() {
    MonitorSnapshot snapshot = monitorSample();
    DiskActivity activity;
    activity.sampledAt = monitorSampleTime;
    activity.devices = {{.id = 1, .name = "vda", .rate = IORate{1024, 0}}};
    // Twelve readable processes, with the unavailable count left untouched, give the coverage text
    // its arguments {12, 0}.
    activity.readableProcesses = 12;
    snapshot.diskActivity = activity;
    // 91 lies above the 90 degree step, so this sensor's row is tinted Danger.
    snapshot.sensors = {{.key = "TC0P", .name = "CPU", .value = 91, .unit = "°C", .group = "CPU"}};
    return snapshot;
  }

  Signal<const MonitorSnapshot&> published;
  // Starts at the time the sample's readings carry, so they count as fresh until a test advances
  // the clock.
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(monitorSampleTime);
  std::vector<std::string> revealed;
};

TEST_F(MonitorResourcePanesModelTests, FollowsPublishedSnapshots) {
  const auto model = makeModel();
  // Nothing has been published yet, so these are the placeholders built from the empty snapshot.
  EXPECT_EQ(model->cpu().usage.toStdString(), "—");
  EXPECT_TRUE(model->volumes().isEmpty());
  EXPECT_TRUE(model->gpu().empty);

  QSignalSpy cpu(model.get(), &MonitorResourcePanesModel::cpuChanged);
  QSignalSpy ram(model.get(), &MonitorResourcePanesModel::ramChanged);
  QSignalSpy gpu(model.get(), &MonitorResourcePanesModel::gpuChanged);
  QSignalSpy volumes(model.get(), &MonitorResourcePanesModel::volumesChanged);
  QSignalSpy sensors(model.get(), &MonitorResourcePanesModel::sensorsChanged);
  QSignalSpy refreshed(model.get(), &MonitorResourcePanesModel::refreshed);
  published.emit(sample());
  // No event loop runs between the emission and this check, so the model has to update and
  // announce within emit() itself, once per pane.
  for (const QSignalSpy* spy : {&cpu, &ram, &gpu, &volumes, &sensors, &refreshed}) {
    EXPECT_EQ(spy->count(), 1) << spy->signal().toStdString();
  }
  EXPECT_EQ(model->cpu().usage.toStdString(), "42%");
  // 4 of 16 GiB are free, so 12 / 16 gives 75%. The sample's `used` of 9 GiB would give 56%.
  EXPECT_EQ(model->ram().usedPercent.toStdString(), "75%");
  EXPECT_EQ(model->ram().pressureTint, MonitorTint::Success);
  EXPECT_EQ(model->gpu().title.toStdString(), "Iris Xe");
  ASSERT_EQ(model->volumes().size(), 1);
  const MonitorVolumeValue& volume = model->volumes().front();
  // 400 of 1000 GB are free, so 60% is used, which keeps the bar in its ordinary colour.
  EXPECT_EQ(volume.percent.toStdString(), "60%");
  EXPECT_EQ(volume.barTint, MonitorTint::Chart1);
  const QList<MonitorSensorGroupValue> groups = model->sensors().groups;
  ASSERT_EQ(groups.size(), 1);
  ASSERT_FALSE(groups.front().rows.isEmpty());
  EXPECT_EQ(groups.front().rows.front().tint, MonitorTint::Danger);
}

TEST_F(MonitorResourcePanesModelTests, OnlyThePanesASnapshotChangesAnnounceIt) {
  const auto model = makeModel();
  published.emit(sample());
  // The spies are created after the first emission, so they count only what the later ones cause.
  QSignalSpy cpu(model.get(), &MonitorResourcePanesModel::cpuChanged);
  QSignalSpy ram(model.get(), &MonitorResourcePanesModel::ramChanged);
  QSignalSpy volumes(model.get(), &MonitorResourcePanesModel::volumesChanged);
  QSignalSpy sensors(model.get(), &MonitorResourcePanesModel::sensorsChanged);
  QSignalSpy refreshed(model.get(), &MonitorResourcePanesModel::refreshed);

  // The same readings again: nothing to redraw, yet the activity card still hears of it.
  published.emit(sample());
  EXPECT_EQ(cpu.count() + ram.count() + volumes.count() + sensors.count(), 0);
  EXPECT_EQ(refreshed.count(), 1);

  // A hotter sensor changes the sensors tab alone.
  MonitorSnapshot hotter = sample();
  // The value goes from 91 to 60, below the 75 degree step, so the tint changes from Danger to
  // Label.
  hotter.sensors.front().value = 60;
  published.emit(hotter);
  EXPECT_EQ(sensors.count(), 1);
  EXPECT_EQ(model->sensors().groups.front().rows.front().tint, MonitorTint::Label);
  EXPECT_EQ(cpu.count() + ram.count() + volumes.count(), 0);
}

TEST_F(MonitorResourcePanesModelTests, ALanguageChangeRewritesTheTexts) {
  const auto model = makeModel();
  published.emit(sample());
  ASSERT_TRUE(UserDefaults::standard().set("app.language", "zh-Hans").hasValue());
  // No snapshot follows the language change, so the model must rewrite this text from the one it
  // already holds.
  EXPECT_EQ(model->ram().pressure.toStdString(), "正常");
}

TEST_F(MonitorResourcePanesModelTests, RevealsTheVolumeAskedFor) {
  const auto model = makeModel();
  model->reveal("/media/me/Backup");
  EXPECT_EQ(revealed, std::vector<std::string>{"/media/me/Backup"});
  // The step to four columns includes 224 itself and compares the unrounded width: 223.5 would
  // round to 224 but still gives two.
  EXPECT_EQ(MonitorResourcePanesModel::coreGridColumns(224), 4);
  EXPECT_EQ(MonitorResourcePanesModel::coreGridColumns(223.5), 2);
}

TEST_F(MonitorResourcePanesModelTests, TheActivityCardLetsAReadingAgeOutOnItsOwnTimer) {
  const auto model = makeModel();
  published.emit(sample());
  MonitorDiskActivityModel activity;
  EXPECT_EQ(activity.interval(), 2000);
  activity.setPanes(model.get());
  EXPECT_TRUE(activity.fresh());
  EXPECT_EQ(activity.coverage(),
            QString::fromStdString(L10n::format("history.io_coverage", {12, 0})));

  // Shortened from the default 2000 so that the next check comes soon in real time.
  activity.setInterval(20);
  QSignalSpy changes(&activity, &MonitorDiskActivityModel::activityChanged);
  // 16 seconds on, nothing new published: the timer alone notices.
  clock->advance(std::chrono::seconds(16));
  // A reading stays fresh for 15 seconds, so 16 is just past the limit. Advancing the manual clock
  // does not announce the change, hence the wait for the card's next check.
  ASSERT_TRUE(testing::waitUntil([&] { return changes.count() > 0; }));
  EXPECT_FALSE(activity.fresh());
  EXPECT_TRUE(activity.processes().isEmpty());
  // Checks that change nothing announce nothing.
  const auto settled = changes.count();
  // Long enough for several checks at an interval of 20.
  QTest::qWait(100);
  EXPECT_EQ(changes.count(), settled);

  // A new reading makes the card fresh again at once.
  MonitorSnapshot later = sample();
  // The clock now stands 16 seconds past the sample time, so a reading with the sample's own stamp
  // would arrive already stale.
  later.diskActivity->sampledAt = clock->now();
  published.emit(later);
  EXPECT_TRUE(activity.fresh());
}

}  // namespace
}  // namespace corvane
