// The history tab's model over a real recorder and a real path-lease table: a confirmed quit takes
// its lease, records the action and holds the lease while the recorder observes the outcome, and
// releases it in every ending, also after the tab went away; a declined quit is recorded only
// against a selected event; the rows offer quitting, the software page and revealing only where
// they apply; the stepper, the menu and the chart selection move the current sample.
#include <QSignalSpy>
#include <chrono>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "MonitorHistoryRig.hpp"
#include "Views/Monitor/History/MonitorHistoryExit.hpp"
#include "Views/Monitor/History/MonitorHistoryPaneModel.hpp"
#include "Views/Monitor/Tint/MonitorTint.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using Outcome = MonitorActionRecord::Outcome;
using testing::historyIdentity;

// Drives the history tab's model through its public calls and reads the effects from the rig
// behind it: the recorder's archive, the lease count, and the lists of opened and revealed paths.
// A quit runs in stages: `runExit` marks the model busy at once, draining the queue takes the
// lease and asks for the exit, and advancing the clock past the observation hold followed by
// another drain frees the lease. Tests must keep that order, as nothing queued runs by itself.
// Models are built only after `rig.start`, and the model is declared after the rig so that it is
// destroyed first.
const MonitoredProcessIdentity editor = historyIdentity(412, "Editor", "/opt/Editor.app");

class MonitorHistoryPaneModelTest : public ::testing::Test {
 protected:
  // The tests compare English texts, so the language is fixed before each one and the stored value
  // removed afterwards.
  void SetUp() override {
    ASSERT_TRUE(UserDefaults::standard().set("app.language", "en").hasValue());
  }
  void TearDown() override { (void)UserDefaults::standard().remove("app.language"); }

  // The rig on the sample archive, recording, with `result` as every quit's answer; the model
  // shows the processor event.
  void startOnEvent(MonitoredApplicationExit::Result result) {
    // The handler counts its calls before answering, so a test can tell a quit that was never
    // requested from one that was requested and failed.
    ASSERT_TRUE(rig.start(testing::sampleHistoryArchive(), true,
                          [this, result](const MonitoredProcessIdentity&) {
                            ++requests;
                            return result;
                          }));
    model = std::make_unique<MonitorHistoryPaneModel>(rig.source());
    model->selectEvent(QString::fromStdString(busyEvent().id.uuidString()));
    ASSERT_TRUE(model->eventShown());
  }
  // Looked up in the recorder's archive at each call, since the reference is good only until the
  // archive changes. `at` throws if the sample holds fewer than two events.
  [[nodiscard]] const MonitorHistoryEvent& busyEvent() const {
    return rig.recorder->archive().events.at(1);
  }
  [[nodiscard]] std::size_t actionCount() const { return rig.recorder->archive().actions.size(); }

  testing::MonitorHistoryRig rig;
  std::unique_ptr<MonitorHistoryPaneModel> model;
  int requests = 0;
};

TEST_F(MonitorHistoryPaneModelTest, ALeaseHeldElsewhereGivesTheBusyNoticeAndNoRecord) {
  startOnEvent(MonitoredApplicationExit::Result::requested);
  // The held path lies inside the editor's bundle and is not equal to it, so the refusal shows
  // that leases on nested paths conflict.
  const std::optional<UUID> held = rig.coordinator.acquire({"/opt/Editor.app/Contents"});
  ASSERT_TRUE(held);
  const std::size_t before = actionCount();
  model->runExit(editor);
  // Busy is set before the queue has run, which closes the window in which a second quit could be
  // started.
  EXPECT_TRUE(model->actionBusy());
  EXPECT_FALSE(model->quitEnabled()) << "one quit at a time";
  rig.queue.drain();
  EXPECT_TRUE(model->resourceBusy());
  EXPECT_FALSE(model->actionBusy());
  EXPECT_EQ(actionCount(), before);
  // The lease is sought before the exit is requested, so a refused lease means that the
  // application was never asked to quit.
  EXPECT_EQ(requests, 0);
  EXPECT_EQ(rig.coordinator.leaseCount(), 1U) << "only the test's own lease";
  model->dismissBusy();
  EXPECT_FALSE(model->resourceBusy());
  EXPECT_TRUE(model->quitEnabled());
}

TEST_F(MonitorHistoryPaneModelTest, AnObservedQuitHoldsItsLeaseUntilTheHoldEnds) {
  startOnEvent(MonitoredApplicationExit::Result::requested);
  model->runExit(editor);
  rig.queue.drain();
  EXPECT_EQ(requests, 1);
  // A requested exit is not yet a finished one: the record stays at observing, and this is the
  // outcome that keeps the lease.
  ASSERT_EQ(rig.recorder->archive().actions.back().outcome, Outcome::observing);
  EXPECT_EQ(rig.coordinator.leaseCount(), 1U);
  EXPECT_FALSE(rig.coordinator.acquire({"/opt/Editor.app"})) << "the bundle stays leased";
  EXPECT_TRUE(model->actionBusy());
  EXPECT_FALSE(model->quitEnabled());
  // One second short of the hold, the drain must find nothing due. The next second reaches the
  // limit exactly and the lease goes, so the end of the hold is inclusive.
  rig.clock->advance(MonitorHistoryExit::observationHold - 1s);
  rig.queue.drain();
  EXPECT_EQ(rig.coordinator.leaseCount(), 1U);
  rig.clock->advance(1s);
  rig.queue.drain();
  EXPECT_EQ(rig.coordinator.leaseCount(), 0U);
  EXPECT_FALSE(model->actionBusy());
  EXPECT_FALSE(model->resourceBusy());
}

TEST_F(MonitorHistoryPaneModelTest, OtherOutcomesReleaseTheLeaseAtOnce) {
  const struct {
    MonitoredApplicationExit::Result result;
    Outcome expected;
  } cases[] = {{MonitoredApplicationExit::Result::rejected, Outcome::rejected},
               {MonitoredApplicationExit::Result::unavailable, Outcome::unavailable},
               {MonitoredApplicationExit::Result::identityChanged, Outcome::identityChanged}};
  // Each outcome gets a rig of its own, so no record or lease of an earlier case can influence the
  // next. The fixture's rig is never started here.
  for (const auto& test : cases) {
    testing::MonitorHistoryRig own;
    ASSERT_TRUE(own.start(testing::sampleHistoryArchive(), true,
                          [&test](const MonitoredProcessIdentity&) { return test.result; }));
    MonitorHistoryPaneModel pane(own.source());
    pane.selectEvent(QString::fromStdString(own.recorder->archive().events.at(1).id.uuidString()));
    pane.runExit(editor);
    own.queue.drain();
    EXPECT_EQ(own.recorder->archive().actions.back().outcome, test.expected);
    EXPECT_EQ(own.coordinator.leaseCount(), 0U);
    EXPECT_FALSE(pane.actionBusy());
    // None of these outcomes leaves an observing record, so quitting is offered again without any
    // clock movement.
    EXPECT_TRUE(pane.quitEnabled());
  }
}

TEST_F(MonitorHistoryPaneModelTest, ThePaneGoingAwayDuringTheHoldStillReleases) {
  startOnEvent(MonitoredApplicationExit::Result::requested);
  model->runExit(editor);
  rig.queue.drain();
  ASSERT_EQ(rig.coordinator.leaseCount(), 1U);
  // The lease is held at this point and the model that started the quit is destroyed. The release
  // must therefore not depend on the model.
  model.reset();
  rig.clock->advance(MonitorHistoryExit::observationHold);
  rig.queue.drain();
  EXPECT_EQ(rig.coordinator.leaseCount(), 0U);

  // Also when the pane goes before the exit even started.
  model = std::make_unique<MonitorHistoryPaneModel>(rig.source());
  model->selectEvent(QString::fromStdString(busyEvent().id.uuidString()));
  rig.clock->advance(70s);
  model->runExit(historyIdentity(513, "Tool", "/opt/Tool.app"));
  // This time the model goes while the work queued by `runExit` has not run at all. No lease may
  // remain, whether that work still runs or is dropped; the check does not tell the two apart.
  model.reset();
  rig.queue.drain();
  rig.clock->advance(MonitorHistoryExit::observationHold);
  rig.queue.drain();
  EXPECT_EQ(rig.coordinator.leaseCount(), 0U);
}

TEST_F(MonitorHistoryPaneModelTest, TheQuitConfirmationWithAndWithoutAnEvent) {
  startOnEvent(MonitoredApplicationExit::Result::requested);
  const std::size_t before = actionCount();
  // Rows of the event: the bundle's rows offer quitting, the others not.
  const QList<MonitorHistoryProcessValue> rows = model->details().rows;
  // Stops the test before rows 0 to 2 are indexed.
  ASSERT_GE(rows.size(), 3);
  EXPECT_TRUE(rows[0].quitShown);
  EXPECT_FALSE(rows[1].quitShown);
  EXPECT_FALSE(rows[2].hasIdentity);
  // The row's button is hidden, but the call itself must refuse too, since a caller can still pass
  // its index.
  model->askExit(1);
  EXPECT_FALSE(model->exitPending()) << "a command-line process is never quit from here";
  model->askExit(0);
  ASSERT_TRUE(model->exitPending());
  EXPECT_EQ(model->exitBody().toStdString().substr(0, 6), "Editor");
  model->cancelExit();
  EXPECT_FALSE(model->exitPending());
  // Declining adds exactly one record, and the request count below stays at zero: the application
  // was not contacted.
  ASSERT_EQ(actionCount(), before + 1);
  EXPECT_EQ(rig.recorder->archive().actions.back().outcome, Outcome::cancelled);
  EXPECT_EQ(requests, 0);

  // The general history: no quit buttons, and neither answer does anything.
  model->back();
  EXPECT_FALSE(model->details().rows.at(0).quitShown);
  // With no event selected, asking leaves nothing pending. The cancel and the run below are then
  // called directly and must also leave records and leases alone.
  model->askExit(0);
  EXPECT_FALSE(model->exitPending());
  model->cancelExit();
  model->runExit(editor);
  rig.queue.drain();
  EXPECT_FALSE(model->actionBusy());
  EXPECT_EQ(actionCount(), before + 1);
  EXPECT_EQ(rig.coordinator.leaseCount(), 0U);
}

TEST_F(MonitorHistoryPaneModelTest, RowsOpenTheSoftwarePageAndRevealOnlyBundles) {
  // The extra process is added to the archive before the rig starts, so the model sees it from its
  // first reading.
  MonitorHistoryArchive archive = testing::sampleHistoryArchive();
  MonitorHistoryFrame& newest = archive.recent.back();
  newest.topCPU.push_back(TopProcess(
      700, "viewer", 2,
      historyIdentity(700, "Viewer", "/usr/share/applications/org.example.Viewer.desktop")));
  ASSERT_TRUE(rig.start(archive, true));
  model = std::make_unique<MonitorHistoryPaneModel>(rig.source());
  const QList<MonitorHistoryProcessValue> rows = model->details().rows;
  // The viewer was appended to the processor list and comes out as row 3, with the memory row
  // after it, so processor rows are listed first.
  ASSERT_EQ(rows.size(), 5);
  EXPECT_TRUE(rows[0].software);
  EXPECT_FALSE(rows[3].software);
  EXPECT_EQ(rows[3].detail,
            QStringLiteral("PID 700 · /usr/share/applications/org.example.Viewer.desktop/Contents/"
                           "MacOS/Viewer"));
  EXPECT_EQ(rows[4].value, QStringLiteral("RAM 1.5 GB"));
  // Row 0 is the only one tried that has a bundle to open. Row 3 belongs to a desktop entry and 99
  // lies past the end; these and the others must add nothing to the lists.
  for (const int row : {0, 1, 2, 3, 99}) {
    model->openSoftware(row);
    model->reveal(row);
  }
  EXPECT_EQ(rig.opened, std::vector<std::string>{"/opt/Editor.app"});
  EXPECT_EQ(rig.revealed, std::vector<std::string>{"/opt/Editor.app"});
  EXPECT_EQ(model->copyPIDText(0), QStringLiteral("Editor (PID 412)"));
  EXPECT_EQ(model->copyPIDText(2), QString());
}

TEST_F(MonitorHistoryPaneModelTest, TheStepperTheMenuAndTheChartMoveTheSample) {
  ASSERT_TRUE(rig.start(testing::sampleHistoryArchive(), false));
  model = std::make_unique<MonitorHistoryPaneModel>(rig.source());
  const auto count = static_cast<int>(rig.recorder->archive().recent.size());
  ASSERT_EQ(model->sampleMenu()->rowCount(), count);
  MonitorHistoryStepperValue step = model->stepper();
  EXPECT_FALSE(step.canGoLatest);
  // Taken from the stepper and not computed as `count - 1`, which would be wrong for an archive
  // that ends in a gap, since following stops at the last real frame.
  const int newest = step.index;
  // The index counts from zero and the counter from one, so index 0 of 40 would read 1/40.
  EXPECT_EQ(step.counter, QStringLiteral("%1/%2").arg(newest + 1).arg(count));
  model->stepBack();
  step = model->stepper();
  EXPECT_EQ(step.index, newest - 1);
  EXPECT_TRUE(step.canGoLatest);
  // Menu rows run in frame order with the oldest at row 0, so choosing it leaves nothing to step
  // back to.
  model->chooseSample(0);
  EXPECT_FALSE(model->stepper().canGoBack);
  // The gap frame of the sample archive, from the menu.
  const int gapRow = 30;
  const QModelIndex gapIndex = model->sampleMenu()->index(gapRow);
  ASSERT_TRUE(model->sampleMenu()->data(gapIndex, MonitorHistorySampleMenu::GapRole).toBool());
  EXPECT_TRUE(model->sampleMenu()
                  ->data(gapIndex, MonitorHistorySampleMenu::TextRole)
                  .toString()
                  .endsWith(QStringLiteral(" · No data recorded")));
  model->chooseSample(gapRow);
  EXPECT_TRUE(model->details().gap);
  EXPECT_EQ(model->trends().at(0).readout, QString());
  // A moment between two frames shows the nearer one; the selection stays where it was put.
  const double between = model->rangeStart() + 7;
  // Seven seconds after the start lies nearest to frame 1. The selection must keep the exact
  // moment and not snap to that frame's time.
  model->selectTime(between);
  EXPECT_DOUBLE_EQ(model->selection(), between);
  EXPECT_EQ(model->stepper().index, 1);
  model->latest();
  // NaN is how the model says that no moment is pinned and the newest sample is followed. It has
  // to be tested with `isnan`, because NaN never equals itself.
  EXPECT_TRUE(std::isnan(model->selection()));
  EXPECT_EQ(model->stepper().index, newest);
  model->setShowDay(true);
  EXPECT_EQ(model->sampleMenu()->rowCount(),
            static_cast<int>(rig.recorder->archive().minuteSamples.size()));
}

TEST_F(MonitorHistoryPaneModelTest, EachTrendCarriesItsTintInGridOrder) {
  ASSERT_TRUE(rig.start(testing::sampleHistoryArchive(), false));
  model = std::make_unique<MonitorHistoryPaneModel>(rig.source());
  const MonitorTint expected[] = {MonitorTint::Chart1, MonitorTint::Chart3, MonitorTint::Chart4,
                                  MonitorTint::Chart2, MonitorTint::Chart3, MonitorTint::Chart1};
  const QList<MonitorHistoryTrendValue> trends = model->trends();
  // The sizes must match first, because the loop runs over the model's list and a longer one would
  // read past `expected`.
  ASSERT_EQ(trends.size(), static_cast<qsizetype>(std::size(expected)));
  for (qsizetype index = 0; index < trends.size(); ++index) {
    EXPECT_EQ(trends[index].tint, expected[index]) << trends[index].title.toStdString();
  }
}

TEST_F(MonitorHistoryPaneModelTest, MarksAndClearingMoveTheSelection) {
  ASSERT_TRUE(rig.start(testing::sampleHistoryArchive(), false));
  model = std::make_unique<MonitorHistoryPaneModel>(rig.source());
  EXPECT_TRUE(model->clearEnabled());
  model->selectEvent(QString::fromStdString(busyEvent().id.uuidString()));
  ASSERT_TRUE(model->eventShown());
  // The rig was started without recording, so this mark is refused. The same call succeeds below
  // once recording is on.
  model->mark();
  EXPECT_FALSE(model->eventShown()) << "a refused mark returns to the general history";
  model->setRecording(true);
  EXPECT_TRUE(model->recording());
  model->mark();
  ASSERT_TRUE(model->eventShown());
  EXPECT_EQ(model->event().kind, QStringLiteral("Mark"));
  model->requestClear();
  EXPECT_TRUE(model->confirmClear());
  // Only the confirmed answer empties the archive. The shown mark is one of the removed events, so
  // the view has to leave it as well.
  model->answerClear(true);
  EXPECT_FALSE(model->confirmClear());
  EXPECT_FALSE(model->eventShown());
  EXPECT_TRUE(rig.recorder->archive().events.empty());
  EXPECT_EQ(model->events().size(), 0);
}

TEST_F(MonitorHistoryPaneModelTest, ActionCardsShowTheComparisonOrTheMissingNote) {
  startOnEvent(MonitoredApplicationExit::Result::requested);
  // No quit is run here, so both cards come from the sample archive: a declined one without
  // measurements and a finished one with them.
  const QList<MonitorHistoryActionValue> cards = model->actionCards();
  ASSERT_EQ(cards.size(), 2);
  const MonitorHistoryActionValue& declined = cards[0];
  EXPECT_EQ(declined.title, QStringLiteral("Quit Editor"));
  EXPECT_EQ(declined.outcome, MonitorHistoryOutcome::Cancelled);
  EXPECT_EQ(declined.outcomeText, QStringLiteral("Cancelled"));
  EXPECT_TRUE(declined.missing);
  const MonitorHistoryActionValue& quit = cards[1];
  EXPECT_FALSE(quit.missing);
  EXPECT_EQ(quit.cpu, QStringLiteral("95.0% → 30.0%"));
  EXPECT_EQ(model->events().at(0).symbol, QStringLiteral("waveform.path.ecg")) << "newest first";
}

TEST_F(MonitorHistoryPaneModelTest, AChangeAnnouncesOnlyItsOwnGroup) {
  ASSERT_TRUE(rig.start(testing::sampleHistoryArchive(), false));
  model = std::make_unique<MonitorHistoryPaneModel>(rig.source());
  using Model = MonitorHistoryPaneModel;
  // Each group pairs a name for the failure text with a pointer to its change signal.
  const std::pair<const char*, void (Model::*)()> groups[] = {
      {"controls", &Model::controlsChanged}, {"view", &Model::viewChanged},
      {"trends", &Model::trendsChanged},     {"details", &Model::detailsChanged},
      {"events", &Model::eventsChanged},     {"actions", &Model::actionsChanged}};
  const QString eventID = QString::fromStdString(busyEvent().id.uuidString());
  // The cases share one model and run in this order, each starting from the state the one before
  // left. Selecting again is silent only because the event is already selected.
  const struct {
    const char* change;
    std::function<void()> apply;
    std::set<std::string> announced;
  } cases[] = {
      {"asking to clear", [&] { model->requestClear(); }, {"actions"}},
      {"declining to clear", [&] { model->answerClear(false); }, {"actions"}},
      {"dismissing a notice not shown", [&] { model->dismissBusy(); }, {}},
      {"selecting an event",
       [&] { model->selectEvent(eventID); },
       {"view", "trends", "details", "events"}},
      {"selecting it again", [&] { model->selectEvent(eventID); }, {}},
      {"a refused mark, back to the general history",
       [&] { model->mark(); },
       {"view", "trends", "details", "events"}},
  };
  for (const auto& change : cases) {
    // New spies for each case start at zero, so a count belongs to this change alone.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (const auto& group : groups) {
      spies.push_back(std::make_unique<QSignalSpy>(model.get(), group.second));
    }
    change.apply();
    for (std::size_t index = 0; index < spies.size(); ++index) {
      const std::string group = groups[index].first;
      // Exactly one signal for an announced group and none for the others. The count is read right
      // after the call, so signals that were queued or sent twice would fail here.
      EXPECT_EQ(spies[index]->count(), change.announced.contains(group) ? 1 : 0)
          << change.change << ": " << group;
    }
  }
}

}  // namespace
}  // namespace corvane
