// The dashboard's model: typed tiles that name their tab and tint, and notifications that follow
// only the part of the dashboard a snapshot changed.
#include <QSignalSpy>
#include <chrono>
#include <memory>

#include <gtest/gtest.h>

#include <PlatformKit/UserDefaults.hpp>

#include "MonitorSample.hpp"
#include "Views/Monitor/MonitorDashboardModel.hpp"

namespace corvane {
namespace {

using testing::monitorSample;
using testing::monitorSampleTime;
using Tab = AppNavigatorObject::Tab;

// Each test builds a model with makeModel(), emits a snapshot through published, then reads the
// model's getters or its change signals. The model sees time only through the shared clock, so a
// test ages the readings by advancing it. The fixture also stores English as the app language in
// the standard defaults for the life of the test, because values are compared as text.
class MonitorDashboardModelTests : public ::testing::Test {
 protected:
  MonitorDashboardModelTests() {
    EXPECT_TRUE(UserDefaults::standard().set("app.language", "en").hasValue());
  }
  ~MonitorDashboardModelTests() override { (void)UserDefaults::standard().remove("app.language"); }

  // The model keeps the address of published, so it must not outlive the fixture; the tests hold
  // it in a local, which is destroyed first. It starts from an empty snapshot, which makes the
  // first sample emitted a real change.
  std::unique_ptr<MonitorDashboardModel> makeModel() {
    return std::make_unique<MonitorDashboardModel>(
        MonitorDashboardModel::Source{.current = MonitorSnapshot::empty(monitorSampleTime),
                                      .snapshotChanged = &published,
                                      .clock = clock,
                                      .notifications = &NotificationCenter::shared(),
                                      .windowDays = [] { return 3; },
                                      .publicIPLookupOn = [] { return true; }});
  }

  Signal<const MonitorSnapshot&> published;
  // Shared with the model, so advancing it here moves the time the model reads.
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(monitorSampleTime);
};

TEST_F(MonitorDashboardModelTests, EachTileNamesTheTabItOpensAndItsTint) {
  const auto model = makeModel();
  // The tiles are read straight after the emit, with no turn of the event loop in between.
  published.emit(monitorSample());
  const QList<MonitorTileValue> tiles = model->tiles();
  // An assertion, because the loop below indexes expected by the number of tiles and a fifth tile
  // would read past its end.
  ASSERT_EQ(tiles.size(), 4);
  // The order of the tiles is part of the check. GPU and disk share Chart3, so a tint alone does
  // not identify a tile.
  const struct {
    const char* key;
    Tab tab;
    MonitorTint tint;
  } expected[] = {{"cpu", Tab::CPU, MonitorTint::Chart1},
                  {"gpu", Tab::GPU, MonitorTint::Chart3},
                  {"ram", Tab::RAM, MonitorTint::Chart2},
                  {"disk", Tab::Disk, MonitorTint::Chart3}};
  for (qsizetype index = 0; index < tiles.size(); ++index) {
    const auto& tile = tiles[index];
    EXPECT_EQ(tile.key.toStdString(), expected[index].key);
    EXPECT_EQ(tile.tab, expected[index].tab) << expected[index].key;
    EXPECT_EQ(tile.tint, expected[index].tint) << expected[index].key;
  }
  EXPECT_EQ(tiles[0].value.toStdString(), "42%");
  // hasFraction tells a missing reading from a real 0, which fraction alone could not express.
  EXPECT_TRUE(tiles[0].hasFraction);
  EXPECT_DOUBLE_EQ(tiles[0].fraction, 0.42);
  EXPECT_FALSE(model->hostRows().isEmpty());
  EXPECT_FALSE(model->topProcesses().isEmpty());
  EXPECT_FALSE(model->cpuSeries().isEmpty());

  // Without a reading the bar is dimmed and the value missing.
  published.emit(MonitorSnapshot::empty(monitorSampleTime));
  EXPECT_FALSE(model->tiles()[0].hasFraction);
  EXPECT_EQ(model->tiles()[0].value.toStdString(), "—");
}

TEST_F(MonitorDashboardModelTests, OnlyThePartsASnapshotChangesAnnounceIt) {
  const auto model = makeModel();
  // The spies are attached before the first emit, since a spy records only what is signalled after
  // its creation. The counts add up over the whole test.
  QSignalSpy tiles(model.get(), &MonitorDashboardModel::tilesChanged);
  QSignalSpy chart(model.get(), &MonitorDashboardModel::chartChanged);
  QSignalSpy host(model.get(), &MonitorDashboardModel::hostChanged);
  QSignalSpy processes(model.get(), &MonitorDashboardModel::processesChanged);
  QSignalSpy exit(model.get(), &MonitorDashboardModel::exitChanged);
  const auto counts = [&] {
    return std::vector<qsizetype>{tiles.count(), chart.count(), host.count(), processes.count(),
                                  exit.count()};
  };

  published.emit(monitorSample());
  // Going from the empty snapshot to the sample changes all five parts, and each is announced
  // once.
  EXPECT_EQ(counts(), (std::vector<qsizetype>{1, 1, 1, 1, 1}));

  // The same snapshot again changes nothing on screen.
  published.emit(monitorSample());
  EXPECT_EQ(counts(), (std::vector<qsizetype>{1, 1, 1, 1, 1}));

  // Once the readings age out the tiles and the composite value go blank; the host facts and
  // the process list stay as they were.
  clock->advance(std::chrono::seconds(16));
  published.emit(monitorSample());
  // The snapshot is the same one as before, so this second notification comes from the age of the
  // readings alone.
  EXPECT_EQ(tiles.count(), 2);
  EXPECT_EQ(chart.count(), 2);
  EXPECT_EQ(host.count(), 1);
  EXPECT_EQ(processes.count(), 1);
}

}  // namespace
}  // namespace corvane
