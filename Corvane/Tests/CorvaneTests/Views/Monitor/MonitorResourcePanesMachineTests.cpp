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
    return model.cpu().value("usage").toString() != "—" && !model.volumes().isEmpty() &&
           model.ram().value("usedPercent").toString() != "—";
  }));

  EXPECT_EQ(model.cpu().value("usage").toString().toStdString(), "90%");
  EXPECT_EQ(model.cpu().value("cores").toList().size(), 1);
  // What cannot be dropped to make room counts as used, not what the kernel calls free.
  EXPECT_EQ(model.ram().value("usedPercent").toString().toStdString(),
            MonitorReadings::percent(service.snapshot().ram->usage() * 100));
  ASSERT_EQ(model.volumes().size(), 1);
  const QVariantMap root = model.volumes().front().toMap();
  EXPECT_EQ(root.value("path").toString().toStdString(), "/");
  EXPECT_EQ(root.value("percent").toString().toStdString(), "90%");
  EXPECT_EQ(root.value("barTint").toString().toStdString(), "warning");
  const QVariantMap typeRow = root.value("rows").toList().front().toMap();
  EXPECT_EQ(
      typeRow.value("value").toString().toStdString(),
      localizedTitle(DiskVolumeKind::system) + " · VirtIO · " + L10n::string("monitor.disk.boot"));

  ASSERT_TRUE(machine.runUntil([&] {
    return service.snapshot().sensorsSampledAt != distantPast ||
           !service.snapshot().sensorsAvailable;
  }));
  EXPECT_TRUE(model.sensors().value("groups").toList().isEmpty());
  EXPECT_FALSE(model.sensors().value("emptyTitle").toString().isEmpty());

  service.setMonitorPageVisible(false);
}

}  // namespace
}  // namespace corvane
