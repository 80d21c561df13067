// The history tab quits a real application from a recorded incident: a fixture bundle Foo.app
// whose program is the monitor's fixture process appears in the incident's frames, its quit
// button asks for confirmation, the real recorder sends SIGTERM through the application-exit
// guard, the action card shows the request being watched, and the bundle stays leased until
// the hold ends.
#include <csignal>

#include <gtest/gtest.h>

#include <MonitorKit/Processes/ProcessInspector.hpp>

#include "Foundation/Localization/L10n.hpp"
#include "MonitorHistoryRig.hpp"
#include "Tests/CorvaneTests/Support/FixtureApp.hpp"
#include "Views/Monitor/History/MonitorHistoryExit.hpp"

namespace corvane {
namespace {

TEST(MonitorHistoryQuitIntegrationTests, AFixtureApplicationIsQuitFromARecordedIncident) {
  ASSERT_TRUE(UserDefaults::standard().set("app.language", "en").hasValue());
  testing::MonitorHistoryRig rig;
  const std::optional<std::string> executable =
      testing::installFixtureBundle(rig.folder, "Apps/Foo.app", "org.example.foo");
  ASSERT_TRUE(executable) << "the fixture program was not built";
  testing::FixtureApp foo(*executable);
  ASSERT_TRUE(foo.ready());
  const std::optional<MonitoredProcessIdentity> identity =
      MonitoredProcessIdentity::read(foo.pid(), ProcessInspector::shared());
  ASSERT_TRUE(identity);
  ASSERT_EQ(identity->appPath, rig.folder / "Apps/Foo.app");

  MonitorHistoryArchive archive = testing::sampleHistoryArchive();
  MonitorHistoryEvent& incident = archive.events.at(1);
  for (MonitorHistoryFrame& frame : incident.frames) {
    frame.topCPU.insert(frame.topCPU.begin(), TopProcess(foo.pid(), "Foo", 97, identity));
  }
  ASSERT_TRUE(rig.start(archive, true, [](const MonitoredProcessIdentity& target) {
    return MonitoredApplicationExit::request(target, ProcessInspector::shared());
  }));
  MonitorHistoryPaneModel model(rig.source());
  model.selectEvent(QString::fromStdString(incident.id.uuidString()));
  const MonitorHistoryProcessValue row = model.details().rows.at(0);
  EXPECT_EQ(row.name, QStringLiteral("Foo"));
  EXPECT_TRUE(row.quitShown);
  EXPECT_TRUE(row.software);
  ASSERT_TRUE(model.quitEnabled());

  model.askExit(row.row);
  ASSERT_TRUE(model.exitPending());
  model.confirmExit();
  rig.queue.drain();
  EXPECT_EQ(foo.endingSignal(), SIGTERM);
  const MonitorHistoryActionValue card = model.actionCards().constLast();
  EXPECT_EQ(card.title, QStringLiteral("Quit Foo"));
  EXPECT_EQ(card.outcome, MonitorHistoryOutcome::Observing);
  EXPECT_EQ(card.outcomeText, QString::fromStdString(L10n::string("history.outcome.observing")));
  EXPECT_FALSE(card.missing) << "still observing: no note yet";
  EXPECT_EQ(rig.coordinator.leaseCount(), 1U);
  EXPECT_FALSE(model.quitEnabled());

  rig.clock->advance(MonitorHistoryExit::observationHold);
  rig.queue.drain();
  EXPECT_EQ(rig.coordinator.leaseCount(), 0U);
  EXPECT_FALSE(model.actionBusy());
  (void)UserDefaults::standard().remove("app.language");
}

}  // namespace
}  // namespace corvane
