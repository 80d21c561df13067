// The resource tabs over the monitor service with its real samplers on the fixture machine's
// /proc and /sys: once the page is shown, the processor, memory and volume the fixture describes
// reach the panes' texts, and a machine without hardware monitors gets the sensors' empty card.
#include <chrono>

#include <gtest/gtest.h>

#include <MonitorTestSupport/FixtureMonitorMachine.hpp>
#include <PlatformKit/UserDefaults.hpp>

#include "Foundation/Localization/EngineValueL10n.hpp"
#include "Foundation/Localization/L10n.hpp"
#include "Views/Monitor/MonitorReadings.hpp"
#include "Views/Monitor/MonitorResourcePanesModel.hpp"

namespace corvane {
namespace {

using Machine = testing::FixtureMonitorMachine;

class MonitorResourcePanesMachineTests : public ::testing::Test {
 protected:
  MonitorResourcePanesMachineTests() {
    EXPECT_TRUE(UserDefaults::standard().set("app.language", "en").hasValue());
  }
  ~MonitorResourcePanesMachineTests() override {
    (void)UserDefaults::standard().remove("app.language");
  }

  testing::TemporaryDirectory folder;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  MainQueue queue{clock};
  Machine machine{clock, queue,
                  PlatformContext::forHome(folder / "home", {}, folder.makeFolder("tmp"))};
};

TEST_F(MonitorResourcePanesMachineTests, TheFixtureMachineReachesThePanes) {
  MonitorService& service = machine.service();
  MonitorResourcePanesModel model(
      MonitorResourcePanesModel::Source{.current = service.snapshot(),
                                        .snapshotChanged = &service.snapshotChanged,
                                        .clock = clock,
                                        .notifications = &NotificationCenter::shared(),
                                        .reveal = {}});
  service.setMainWindowVisible(true);
  service.setMonitorPageVisible(true);
  ASSERT_TRUE(machine.runUntil([&] {
    return model.cpu().usage != "—" && !model.volumes().isEmpty() && model.ram().usedPercent != "—";
  }));

  EXPECT_EQ(model.cpu().usage.toStdString(), "90%");
  EXPECT_EQ(model.cpu().cores.size(), 1);
  // What cannot be dropped to make room counts as used, not what the kernel calls free.
  EXPECT_EQ(model.ram().usedPercent.toStdString(),
            MonitorReadings::percent(service.snapshot().ram->usage() * 100));
  ASSERT_EQ(model.volumes().size(), 1);
  const MonitorVolumeValue& root = model.volumes().front();
  EXPECT_EQ(root.path.toStdString(), "/");
  EXPECT_EQ(root.percent.toStdString(), "90%");
  EXPECT_EQ(root.barTint, MonitorTint::Warning);
  ASSERT_FALSE(root.rows.isEmpty());
  EXPECT_EQ(
      root.rows.front().value.toStdString(),
      localizedTitle(DiskVolumeKind::system) + " · VirtIO · " + L10n::string("monitor.disk.boot"));

  ASSERT_TRUE(machine.runUntil([&] {
    return service.snapshot().sensorsSampledAt != distantPast ||
           !service.snapshot().sensorsAvailable;
  }));
  EXPECT_TRUE(model.sensors().groups.isEmpty());
  EXPECT_FALSE(model.sensors().emptyTitle.isEmpty());

  service.setMonitorPageVisible(false);
}

}  // namespace
}  // namespace corvane
