// The health page's model over a health scan service with fake evidence and virtual time: when it
// scans and refreshes, what it shows, where its actions lead, and the quit of a finding's process
// with an injected guard, identity reader, request and confirmer.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Tests/CorvaneTests/Services/Diagnostic/DiagnosticScanFixture.hpp"
#include "Views/Diagnostic/DiagnosticPageModel.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;

// The quit support the model reads: the fixture's applications for the guard, an identity for
// every readable pid, and a confirmer that keeps its question until the test answers.
struct FakeQuit {
  // Read each time guardContext is called, not when support() is made, so it may be set after the
  // model exists.
  const RunningApplications* applications = nullptr;
  // Separate from the running applications on purpose: a pid can be running for the guard and
  // still have no readable identity, which is its own path in the quit table.
  std::set<std::int32_t> readable;
  // The answer to every exit request until a test changes it.
  MonitoredApplicationExit::Result result = MonitoredApplicationExit::Result::requested;
  std::vector<AppNavigator::QuitPrompt> prompts;
  // Holds only the latest reply, while prompts keeps them all. It is empty until a question was
  // asked, and calling an empty std::function throws.
  std::function<void(bool)> answer;
  std::vector<std::int32_t> requests;

  // The callbacks capture this, so the object must stay at its address and outlive whatever holds
  // the returned support. As a member of the fixture it does both.
  AppNavigator::QuitSupport support() {
    AppNavigator::QuitSupport made;
    made.guardContext = [this] { return TovikActionGuard::QuitContext{applications, 1}; };
    made.readIdentity = [this](std::int32_t pid) -> std::optional<MonitoredProcessIdentity> {
      if (!readable.contains(pid)) {
        return std::nullopt;
      }
      MonitoredProcessIdentity identity;
      identity.pid = pid;
      return identity;
    };
    made.requestExit = [this](const MonitoredProcessIdentity& identity) {
      // The request is recorded before the result is returned, so a refused request is listed too.
      requests.push_back(identity.pid);
      return result;
    };
    made.confirm = [this](AppNavigator::QuitPrompt prompt, std::function<void(bool)> reply) {
      prompts.push_back(std::move(prompt));
      answer = std::move(reply);
    };
    return made;
  }
};

class DiagnosticPageModelTests : public ::testing::Test, public testing::DiagnosticScanRig {
 protected:
  // Member initialisers run first, so the model already exists when this pointer is set.
  DiagnosticPageModelTests() { quit.applications = &processes.applications(); }

  Signal<const MonitorSnapshot&> snapshotChanged;
  int settingsLoads = 0;
  FakeQuit quit;
  std::vector<std::string> opened;
  std::vector<std::string> copied;
  // Declared after the members it uses, so it is built after them and destroyed before them. The
  // model holds the address of snapshotChanged and callbacks into opened, copied and quit, so
  // moving it up would leave it with dead members during teardown.
  std::unique_ptr<DiagnosticPageModel> model = makeModel();

  // With no afterLaunch the work of the first showing runs at once. A test that passes one gets
  // the work handed over and decides when it runs.
  std::unique_ptr<DiagnosticPageModel> makeModel(
      std::function<void(std::function<void()>)> afterLaunch = {}) {
    // Each callback writes a prefix and the finding's id into one shared list, so a test checks
    // target, finding and order in a single comparison.
    DiagnosticPageModel::Callbacks callbacks{
        .openMonitor = [this](const DiagnosticFinding& f) { opened.push_back("monitor:" + f.id); },
        .openCleanup = [this](const DiagnosticFinding& f) { opened.push_back("cleanup:" + f.id); },
        .openSoftware =
            [this](const DiagnosticFinding& f) { opened.push_back("software:" + f.id); },
        .openAssistant = [this] { opened.emplace_back("assistant"); },
        .copy = [this](const std::string& text) { copied.push_back(text); },
    };
    return std::make_unique<DiagnosticPageModel>(DiagnosticPageModel::Services{
        .scan = *service,
        .snapshot = [this] { return monitor->snapshot(); },
        .snapshotChanged = &snapshotChanged,
        .environment = {language.localizer, processes.applications(), *clock},
        .loadSettings =
            [this] {
              // Counts how often the model asks for the settings, which shows when a showing
              // counts as an appearance.
              ++settingsLoads;
              return settings;
            },
        .userName = "ada",
        .quitSupport = [this] { return quit.support(); },
        .mainQueue = queue,
        .callbacks = std::move(callbacks),
        .afterLaunch = std::move(afterLaunch),
    });
  }

  // A finished scan of a healthy machine, so a fresh result exists.
  void finishScan() {
    (void)scanned(false, true);
    ASSERT_TRUE(service->hasFreshResult());
  }
  // Looks in the service's report, not in the model's cards, so it tells whether a refresh or scan
  // took in the current readings.
  bool hasFinding(const std::string& id) const {
    for (const DiagnosticFinding& finding : service->report().findings) {
      if (finding.id == id) {
        return true;
      }
    }
    return false;
  }
  void busyProcessor() {
    // Alters the snapshots the monitor gives out from now on. The report does not change until
    // something refreshes it, and setting shape back to nullptr restores the healthy readings.
    monitor->shape = [](MonitorSnapshot& snapshot) { snapshot.cpu->totalUsage = 0.95; };
  }
};

TEST_F(DiagnosticPageModelTests, TheFirstShowingRefreshesAndScans) {
  // Building the model neither loads settings nor scans; both wait for the first showing.
  EXPECT_EQ(settingsLoads, 0);
  EXPECT_FALSE(service->isScanning());
  model->setShown(true);
  EXPECT_EQ(settingsLoads, 1);
  EXPECT_TRUE(service->isScanning());
  // The refresh gave the never-scanned report its summary before the scan started.
  EXPECT_EQ(service->report().summaryLine, "diag.not_scanned");
  // While a scan runs the page's own summary takes precedence over the line stored in the report.
  EXPECT_EQ(model->summary(), "common.scanning");
  EXPECT_TRUE(model->groups().isEmpty());
  EXPECT_FALSE(model->showsEmptyCard());
  EXPECT_TRUE(pumpUntil([&] { return !service->isScanning(); }));
  EXPECT_EQ(model->lastScanTime().isEmpty(), false);
  EXPECT_EQ(model->statusTitle(), "diag.status.good");
  EXPECT_EQ(model->summary(), "diag.status.good");
  EXPECT_EQ(model->total(), QVariant(qlonglong{100}));
  EXPECT_EQ(model->tint(), DiagnosticPageModel::Tint::Success);
  EXPECT_EQ(model->greeting(), "diag.hello(ada)");
}

TEST_F(DiagnosticPageModelTests, AShowingDuringTheStartLoadsAndScansOnceTheStartIsOver) {
  // Stands for a start that is still going on: the model hands its work over and the test keeps it
  // here until it calls it.
  std::vector<std::function<void()>> held;
  model = makeModel([&](std::function<void()> work) { held.push_back(std::move(work)); });
  model->setShown(true);
  // The page shows the refreshed report at once; the keys and the scan wait.
  EXPECT_EQ(service->report().summaryLine, "diag.not_scanned");
  EXPECT_EQ(settingsLoads, 0);
  EXPECT_FALSE(service->isScanning());
  EXPECT_EQ(junk.started.load(), 0);
  ASSERT_EQ(held.size(), 1U);
  // Running the held work does what was put off: the settings are loaded first, then the scan
  // begins.
  held.front()();
  EXPECT_EQ(settingsLoads, 1);
  EXPECT_TRUE(service->isScanning());
  EXPECT_EQ(model->summary(), "common.scanning");
  EXPECT_TRUE(pumpUntil([&] { return !service->isScanning(); }));
  EXPECT_EQ(model->statusTitle(), "diag.status.good");
}

TEST_F(DiagnosticPageModelTests, APageHiddenOrGoneBeforeTheStartIsOverDoesNotScan) {
  std::vector<std::function<void()>> held;
  model = makeModel([&](std::function<void()> work) { held.push_back(std::move(work)); });
  model->setShown(true);
  // The work is already held when the page is hidden, so it has to check again at the time it
  // runs.
  model->setShown(false);
  auto gone = makeModel([&](std::function<void()> work) { held.push_back(std::move(work)); });
  gone->setShown(true);
  // Here the model is destroyed while its work is still held. The work must notice that when it
  // runs and not touch the dead object.
  gone.reset();
  ASSERT_EQ(held.size(), 2U);
  for (const std::function<void()>& work : held) {
    work();
  }
  EXPECT_EQ(settingsLoads, 0);
  EXPECT_FALSE(service->isScanning());
  EXPECT_EQ(junk.started.load(), 0);
}

TEST_F(DiagnosticPageModelTests, AFreshResultOrARunningScanStartsNoScan) {
  finishScan();
  // finishScan has already run one scan, so later counts are measured from this baseline.
  const int runs = junk.started;
  model->setShown(true);
  EXPECT_FALSE(service->isScanning());
  EXPECT_EQ(junk.started, runs);

  // A scan started elsewhere (the assistant chat) runs on; no second one starts.
  model->setShown(false);
  // Makes the earlier result too old to prevent a scan, so that only the running scan can be the
  // reason why none starts.
  clock->advance(DiagnosticScanService::freshResultLifetime + 1s);
  // The gate keeps the next scan from finishing until it is opened, which gives the test a stable
  // moment in the middle of a scan.
  const auto gate = junk.hold();
  auto elsewhere = start(false, true);
  ASSERT_TRUE(pumpUntil([&] { return junk.started == runs + 1; }));
  model->setShown(true);
  // Lets queued work run before the count is checked, so a second scan that was merely queued
  // would be noticed.
  queue.drain();
  EXPECT_EQ(junk.started, runs + 1);
  // Opened before waiting, since the scan cannot finish behind a closed gate.
  gate->open();
  (void)await(elsewhere);
}

TEST_F(DiagnosticPageModelTests, TheRefreshCommandScansOnlyWhenNoScanRuns) {
  const auto gate = junk.hold();
  model->setShown(true);
  ASSERT_TRUE(service->isScanning());
  model->refreshCommand();
  queue.drain();
  gate->open();
  ASSERT_TRUE(pumpUntil([&] { return !service->isScanning(); }));
  // Still one start: the command given during the scan was dropped, not saved for afterwards.
  EXPECT_EQ(junk.started, 1);
  // After the scan, the command forces a scan despite the fresh result.
  ASSERT_TRUE(service->hasFreshResult());
  model->refreshCommand();
  EXPECT_TRUE(service->isScanning());
  ASSERT_TRUE(pumpUntil([&] { return !service->isScanning(); }));
  EXPECT_EQ(junk.started, 2);
  // A page that is not shown does not answer it.
  model->setShown(false);
  model->refreshCommand();
  EXPECT_FALSE(service->isScanning());
}

TEST_F(DiagnosticPageModelTests, TicksRefreshTheReportOnlyOutsideAScan) {
  model->setShown(true);
  ASSERT_TRUE(pumpUntil([&] { return !service->isScanning(); }));
  // Set after the first scan, so the report is still healthy and the finding can only come from a
  // later refresh or scan.
  busyProcessor();
  const auto gate = junk.hold();
  model->rescan();
  ASSERT_TRUE(service->isScanning());
  model->tick();
  // The tick came in the middle of the scan and left the report alone.
  EXPECT_FALSE(hasFinding("cpu-high"));
  gate->open();
  ASSERT_TRUE(pumpUntil([&] { return !service->isScanning(); }));
  monitor->shape = nullptr;
  // The scan took in the busy reading. The monitor is healthy again by now, yet the finding stays
  // until the next tick refreshes the report.
  ASSERT_TRUE(hasFinding("cpu-high"));
  model->tick();
  EXPECT_FALSE(hasFinding("cpu-high"));
  // Hidden, the tick and the language watch do nothing.
  model->setShown(false);
  busyProcessor();
  model->tick();
  model->languageChanged();
  EXPECT_FALSE(hasFinding("cpu-high"));
  model->setShown(true);
  // The result is still fresh, so the finding comes from the refresh that goes with each showing.
  EXPECT_TRUE(hasFinding("cpu-high"));
  monitor->shape = nullptr;
  model->languageChanged();
  EXPECT_FALSE(hasFinding("cpu-high"));
}

TEST_F(DiagnosticPageModelTests, ShowingTheWindowAgainIsAnAppearance) {
  model->setShown(true);
  ASSERT_TRUE(pumpUntil([&] { return !service->isScanning(); }));
  model->setShown(false);
  model->setShown(true);
  // Each change from hidden to shown loads the settings again, while the scan is skipped as long
  // as the result is fresh.
  EXPECT_EQ(settingsLoads, 2);
  EXPECT_FALSE(service->isScanning());
  model->setShown(false);
  clock->advance(DiagnosticScanService::freshResultLifetime + 1s);
  model->setShown(true);
  EXPECT_EQ(settingsLoads, 3);
  EXPECT_TRUE(service->isScanning());
  ASSERT_TRUE(pumpUntil([&] { return !service->isScanning(); }));
}

TEST_F(DiagnosticPageModelTests, TheAssistantReviewFollowsTheSettingsOfTheLastAppearance) {
  // No settings have been loaded before the first showing, so the review is not offered even
  // though the fixture's settings allow it.
  EXPECT_FALSE(model->aiConfigured());
  model->setShown(true);
  ASSERT_TRUE(pumpUntil([&] { return !service->isScanning(); }));
  EXPECT_TRUE(model->aiConfigured());
  settings.mode = AISettings::Mode::off;
  // The source has changed, but the model goes on using what it loaded at the last showing.
  EXPECT_TRUE(model->aiConfigured());
  model->setShown(false);
  model->setShown(true);
  EXPECT_FALSE(model->aiConfigured());
  // With the mode off in the loaded settings the call starts nothing.
  model->aiReview();
  EXPECT_FALSE(service->isScanning());
  settings.mode = AISettings::Mode::cloud;
  model->setShown(false);
  // Hiding and showing loads the new mode. The result is still fresh, so the scan that follows
  // comes from aiReview and not from the showing.
  model->setShown(true);
  model->aiReview();
  EXPECT_TRUE(service->isScanning());
  // The scan with a review does not finish until the chat has answered, so the test waits for the
  // first request and replies to it by index 0.
  awaitRequest(1);
  chat.reply(0, "All good.");
  ASSERT_TRUE(pumpUntil([&] { return !service->isScanning(); }));
}

TEST_F(DiagnosticPageModelTests, TheScoreFollowsNewSnapshots) {
  model->setShown(true);
  ASSERT_TRUE(pumpUntil([&] { return !service->isScanning(); }));
  EXPECT_EQ(model->hints(), std::vector<std::string>{"diag.live.calm"});
  int changes = 0;
  int hintChanges = 0;
  int cardChanges = 0;
  QObject::connect(model.get(), &DiagnosticPageModel::changed, [&changes] { ++changes; });
  QObject::connect(model.get(), &DiagnosticPageModel::liveHintsChanged,
                   [&hintChanges] { ++hintChanges; });
  QObject::connect(model.get(), &DiagnosticPageModel::groupsChanged,
                   [&cardChanges] { ++cardChanges; });
  busyProcessor();
  snapshotChanged.emit(monitor->snapshot());
  // The second snapshot carries the same readings. It counts as a change of the page but gives the
  // same hint text, so the hints are announced once.
  snapshotChanged.emit(monitor->snapshot());
  EXPECT_EQ(changes, 2);
  // The cards stay as the report left them; the hints changed once.
  EXPECT_EQ(cardChanges, 0);
  EXPECT_EQ(hintChanges, 1);
  EXPECT_EQ(model->hints(), std::vector<std::string>{"diag.live.cpu"});
  // The busy processor takes the score from 100 to 88. That is still in the band from 85 up, so
  // the verdict stays good while the hint already names the processor.
  EXPECT_EQ(model->total(), QVariant(qlonglong{88}));
  EXPECT_EQ(model->statusTitle(), "diag.status.good");
  EXPECT_EQ(model->scoreMeta(), "diag.score.meta_full");
}

TEST_F(DiagnosticPageModelTests, FindingActionsReachTheirCallbacks) {
  // Must come before the scan, so that the finished report contains the finding the actions refer
  // to.
  busyProcessor();
  finishScan();
  ASSERT_TRUE(hasFinding("cpu-high"));
  const QString id = QStringLiteral("cpu-high");
  model->perform(id, "openMonitor");
  model->perform(id, "openCleanupAndScan");
  model->perform(id, "openSoftware");
  // This action leads to the assistant callback. Together with askAssistant below it accounts for
  // the two "assistant" entries expected.
  model->perform(id, "openVavavo");
  model->perform(id, "none");
  // Neither the action "none" nor an unknown finding id reaches a callback.
  model->perform("no-such-finding", "openMonitor");
  model->askAssistant();
  EXPECT_EQ(opened, (std::vector<std::string>{"monitor:cpu-high", "cleanup:cpu-high",
                                              "software:cpu-high", "assistant", "assistant"}));
  model->copyFinding(id);
  ASSERT_EQ(copied.size(), 1u);
  // The metric 95% comes from the usage of 0.95. Only the start is compared, so the detail text
  // that follows is left open.
  EXPECT_TRUE(copied.front().starts_with("diag.find.cpu_high \u00b7 95%")) << copied.front();
  // The cards carry the finding's fields for the page.
  const DiagnosticFindingGroupValue card = model->groups().front();
  EXPECT_EQ(card.kind, "monitor");
  EXPECT_EQ(card.title, "finding.kind.monitor");
  const DiagnosticFindingValue& row = card.items.front();
  EXPECT_EQ(row.id, id);
  EXPECT_FALSE(row.isAI);
  EXPECT_TRUE(row.hasAction);
}

// The quit table: each path's message, whether it asked, and whether a request and a rescan
// followed.
TEST_F(DiagnosticPageModelTests, QuittingAProcessGoesThroughGuardIdentityAndConfirmation) {
  processes.bundleProcess(4242, "Foo.app", "org.example.foo");
  processes.bundleProcess(4343, "Apple.app", "com.apple.Thing");
  quit.readable = {4242};

  model->quitProcess(std::nullopt, "foo");
  EXPECT_EQ(model->quitMessage(), "diag.quit.no_pid");
  // Besides pid 1 and a negative pid, these are a process with an Apple bundle id, a pid the
  // fixture does not run, and one beyond 32 bits, which would turn into 0 if it were narrowed
  // before the check.
  for (const std::int64_t pid : {std::int64_t{1}, std::int64_t{-3}, std::int64_t{4343},
                                 std::int64_t{5555}, std::int64_t{1} << 33}) {
    // Clears the message of the previous pass; otherwise it would satisfy the expectation for the
    // next pid.
    model->dismissQuitMessage();
    model->quitProcess(pid, "foo");
    EXPECT_EQ(model->quitMessage(), "diag.quit.blocked") << pid;
  }
  // Running, but its identity cannot be read.
  quit.readable = {};
  model->quitProcess(4242, "foo");
  EXPECT_EQ(model->quitMessage(), "diag.quit.gone(foo)");
  model->quitProcess(4242, std::nullopt);
  // Without a name the message falls back to the pid.
  EXPECT_EQ(model->quitMessage(), "diag.quit.gone(4242)");
  // Blocked and vanished processes both end before the question, so neither has asked or requested
  // anything.
  EXPECT_TRUE(quit.prompts.empty());
  EXPECT_TRUE(quit.requests.empty());

  // Cancelled: the message stays, nothing is requested or scanned.
  quit.readable = {4242};
  model->quitProcess(4242, "foo");
  ASSERT_EQ(quit.prompts.size(), 1u);
  EXPECT_EQ(quit.prompts.front(),
            (AppNavigator::QuitPrompt{"diag.quit.confirm(Foo)", "diag.quit.confirm_body",
                                      "diag.quit.confirm_ok", "diag.quit.confirm_cancel"}));
  // No second question while one is open.
  model->quitProcess(4242, "foo");
  // The second call is ignored while the first question waits for its answer.
  EXPECT_EQ(quit.prompts.size(), 1u);
  quit.answer(false);
  // This is the message from the last failed attempt; asking and cancelling leave it as it was.
  EXPECT_EQ(model->quitMessage(), "diag.quit.gone(4242)");
  EXPECT_TRUE(quit.requests.empty());
  // An empty queue shows that no delayed rescan was planned.
  EXPECT_FALSE(queue.timeUntilNextTask().has_value());

  // Sent: the message, then a scan 0.8 s later, even when the page is gone by then.
  model->quitProcess(4242, "foo");
  quit.answer(true);
  EXPECT_EQ(quit.requests, std::vector<std::int32_t>{4242});
  // The message uses the application's name Foo from the process list, not the "foo" passed to the
  // call.
  EXPECT_EQ(model->quitMessage(), "diag.quit.sent(Foo,4242)");
  // The rescan must not depend on the model, so it is destroyed before the delay is over.
  model.reset();
  clock->advance(799ms);
  queue.drain();
  EXPECT_FALSE(service->isScanning());
  // 799 ms were not enough; this last millisecond completes the 800 ms, which fixes the delay
  // exactly.
  clock->advance(1ms);
  queue.drain();
  EXPECT_TRUE(service->isScanning());
  ASSERT_TRUE(pumpUntil([&] { return !service->isScanning(); }));

  // Refused by the request: the failure, and still a rescan.
  model = makeModel();
  // Takes effect at the request, after guard, identity and confirmation have passed as before.
  quit.result = MonitoredApplicationExit::Result::identityChanged;
  model->quitProcess(4242, "foo");
  quit.answer(true);
  EXPECT_EQ(model->quitMessage(), "diag.quit.fail(Foo)");
  clock->advance(DiagnosticPageModel::rescanDelay);
  queue.drain();
  EXPECT_TRUE(service->isScanning());
  ASSERT_TRUE(pumpUntil([&] { return !service->isScanning(); }));
}

}  // namespace
}  // namespace corvane
