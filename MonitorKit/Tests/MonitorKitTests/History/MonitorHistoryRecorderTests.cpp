// The history recorder on virtual time with a real history file in a temporary folder: the first
// load, ticks and saves, incidents and their boost, sleep and wake, marks, retention, clearing,
// quit actions followed up against real child processes, a failed load, and the last save at
// quit.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <MonitorKit/History/MonitorHistoryStorage.hpp>
#include <MonitorKit/Processes/ProcessInspector.hpp>
#include <PlatformKit/FileSystem.hpp>

#include "HistoryFixtures.hpp"
#include "LiveProcess.hpp"
#include "MonitorServiceHarness.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using testing::LiveProcess;
using testing::ServiceHarness;
using Outcome = MonitorActionRecord::Outcome;

class MonitorHistoryRecorderTest : public ::testing::Test {
 protected:
  [[nodiscard]] MonitorHistoryRecorder& recorder() const { return *harness.recorder; }
  [[nodiscard]] const MonitorDemandState& demand() const { return harness.service->demand(); }
  [[nodiscard]] std::string historyFile() const {
    return MonitorHistoryStorage::fileURL(harness.folder.path() + "/history");
  }
  // The archive in the history file, once `done` holds for it.
  MonitorHistoryArchive fileArchive(const std::function<bool(const MonitorHistoryArchive&)>& done) {
    MonitorHistoryArchive found;
    harness.settle([&] {
      MonitorHistoryStorage storage(historyFile());
      auto loaded = storage.load().get();
      if (!loaded || !done(*loaded)) {
        return false;
      }
      found = std::move(*loaded);
      return true;
    });
    return found;
  }
  // Publishes a processor reading through the service, `usage` of the machine.
  void deliverCPU(double usage) {
    CPULoad load;
    load.totalUsage = usage;
    load.sampledAt = harness.time.clock->now();
    harness.samplers.cpuLoad->deliver(load);
  }
  // Moves time on second by second, keeping the processor at `usage`.
  void runAt(double usage, int seconds) {
    for (int second = 0; second < seconds; ++second) {
      deliverCPU(usage);
      harness.advance(1s, 100ms);
    }
  }
  // Waits for the save under way to end: with no other call made meanwhile, the recorder's next
  // change is that save's result.
  void awaitSaveEnd() {
    bool changed = false;
    const Connection watch = recorder().changed.connect([&] { changed = true; });
    harness.settle([&] { return changed; });
  }
  [[nodiscard]] static std::size_t tickFrames(const MonitorHistoryArchive& archive) {
    return static_cast<std::size_t>(std::ranges::count_if(
        archive.recent, [](const MonitorHistoryFrame& frame) { return !frame.gap; }));
  }

  ServiceHarness harness;
};

TEST_F(MonitorHistoryRecorderTest, FirstStartWritesTheSwitchAndOneGapFrame) {
  harness.build();
  EXPECT_TRUE(recorder().ready());
  EXPECT_FALSE(recorder().enabled());
  EXPECT_FALSE(recorder().storageFailed());
  EXPECT_EQ(harness.defaults().boolean(MonitorHistoryRecorder::enabledDefaultsKey).value(), false);
  ASSERT_EQ(recorder().archive().recent.size(), 1U);
  EXPECT_TRUE(recorder().archive().recent[0].gap);
  const MonitorHistoryArchive saved =
      fileArchive([](const MonitorHistoryArchive& archive) { return !archive.recent.empty(); });
  EXPECT_EQ(saved.recent.size(), 1U);
  harness.advance(20s, 1s);
  EXPECT_EQ(recorder().archive().recent.size(), 1U);
  EXPECT_FALSE(demand().historyEnabled);
}

TEST_F(MonitorHistoryRecorderTest, ARestartInterruptsWhatWasOpenAndPrunesTheOld) {
  MonitorHistoryArchive left;
  left.recent = {testing::frame(0, 0.95), testing::frame(5, 0.95)};
  left.events = {testing::event(5), testing::event(-100'000)};
  left.actions = {testing::action(6)};
  harness.folder.makeFolder("history", 0700);
  ASSERT_TRUE(MonitorHistoryStorage(historyFile()).save(left).get());
  harness.time.clock->setNow(testing::at(600));
  harness.build();
  const MonitorHistoryArchive& archive = recorder().archive();
  ASSERT_EQ(archive.events.size(), 1U);  // the day-old event is pruned
  EXPECT_EQ(archive.events[0].state, MonitorHistoryEvent::State::interrupted);
  ASSERT_EQ(archive.actions.size(), 1U);
  EXPECT_EQ(archive.actions[0].outcome, Outcome::interrupted);
  EXPECT_TRUE(archive.recent.back().gap);
  const MonitorHistoryArchive saved = fileArchive([](const MonitorHistoryArchive& file) {
    return !file.actions.empty() && file.actions[0].outcome == Outcome::interrupted;
  });
  EXPECT_EQ(saved.events.size(), 1U);
}

TEST_F(MonitorHistoryRecorderTest, RecordingTicksEveryFiveSecondsAndSavesTheFrames) {
  harness.build();
  awaitSaveEnd();  // the first load's, so the next save starts at the tick that asks for it
  recorder().setEnabled(true);
  EXPECT_TRUE(demand().historyEnabled);
  EXPECT_EQ(recorder().archive().recent.size(), 2U);  // the load's gap and the switch's
  EXPECT_TRUE(harness.defaults().boolean(MonitorHistoryRecorder::enabledDefaultsKey).value());
  runAt(0.2, 4);
  harness.advance(900ms);
  EXPECT_EQ(tickFrames(recorder().archive()), 0U);
  harness.advance(100ms);
  EXPECT_EQ(tickFrames(recorder().archive()), 1U);
  EXPECT_DOUBLE_EQ(recorder().archive().recent.back().cpu.value(), 0.2);
  runAt(0.2, 30);
  EXPECT_EQ(tickFrames(recorder().archive()), 7U);
  // The last save request was the first load's: the tick 30 seconds later saves again.
  const MonitorHistoryArchive saved =
      fileArchive([](const MonitorHistoryArchive& archive) { return tickFrames(archive) >= 6; });
  EXPECT_EQ(tickFrames(saved), 6U);

  // Switching on again records another gap and restarts the ticks.
  recorder().setEnabled(true);
  EXPECT_TRUE(recorder().archive().recent.back().gap);
}

TEST_F(MonitorHistoryRecorderTest, AnIncidentBoostsSamplingUntilTheFirstTickAfterSixtySeconds) {
  harness.build();
  recorder().setEnabled(true);
  Sampling& cpu = *harness.samplers.cpuLoad;
  EXPECT_EQ(cpu.interval(), 5);
  runAt(0.95, 30);
  ASSERT_EQ(recorder().archive().events.size(), 1U);
  EXPECT_EQ(recorder().archive().events[0].kind, MonitorHistoryEvent::Kind::cpu);
  EXPECT_TRUE(demand().historyBoosted);
  EXPECT_EQ(cpu.interval(), 2);
  const MonitorHistoryArchive saved =
      fileArchive([](const MonitorHistoryArchive& archive) { return !archive.events.empty(); });
  EXPECT_EQ(saved.events.size(), 1U);
  runAt(0.1, 50);  // the event opened at the tick 25 seconds in
  EXPECT_TRUE(demand().historyBoosted);
  runAt(0.1, 5);
  EXPECT_FALSE(demand().historyBoosted);
  EXPECT_EQ(cpu.interval(), 5);
}

TEST_F(MonitorHistoryRecorderTest, SleepIsBracketedByGapsAndStopsSampling) {
  harness.build();
  recorder().setEnabled(true);
  runAt(0.2, 10);
  const std::size_t frames = recorder().archive().recent.size();
  harness.notifications.post(std::string(MonitorHistoryRecorder::willSleepNotification));
  harness.advance(10ms);
  EXPECT_TRUE(demand().sleeping);
  EXPECT_FALSE(demand().historyEnabled);
  EXPECT_FALSE(harness.service->isRunning());
  EXPECT_EQ(recorder().archive().recent.size(), frames + 1);
  EXPECT_TRUE(recorder().archive().recent.back().gap);
  EXPECT_FALSE(recorder().mark().has_value());
  harness.advance(12s, 1s);
  EXPECT_EQ(recorder().archive().recent.size(), frames + 1);

  harness.notifications.post(std::string(MonitorHistoryRecorder::didWakeNotification));
  harness.advance(10ms);
  EXPECT_FALSE(demand().sleeping);
  EXPECT_TRUE(demand().historyEnabled);
  EXPECT_TRUE(harness.service->isRunning());
  EXPECT_EQ(recorder().archive().recent.size(), frames + 2);
  EXPECT_TRUE(recorder().archive().recent.back().gap);
}

TEST_F(MonitorHistoryRecorderTest, MarksNeedRecordingAndBoostSampling) {
  harness.build();
  EXPECT_FALSE(recorder().mark().has_value());
  EXPECT_TRUE(recorder().archive().events.empty());
  recorder().setEnabled(true);
  runAt(0.2, 10);
  const std::optional<UUID> id = recorder().mark();
  ASSERT_TRUE(id.has_value());
  ASSERT_EQ(recorder().archive().events.size(), 1U);
  EXPECT_EQ(recorder().archive().events[0].id, *id);
  EXPECT_EQ(recorder().archive().events[0].state, MonitorHistoryEvent::State::marked);
  EXPECT_TRUE(demand().historyBoosted);
}

TEST_F(MonitorHistoryRecorderTest, RetentionAndClearing) {
  harness.build();
  recorder().setEnabled(true);
  runAt(0.2, 10);
  recorder().setRetentionHours(12);
  EXPECT_EQ(recorder().archive().retentionHours, 24);
  recorder().setRetentionHours(6);
  EXPECT_EQ(recorder().archive().retentionHours, 6);
  ASSERT_TRUE(recorder().mark().has_value());
  recorder().clear();
  EXPECT_EQ(recorder().archive().retentionHours, 6);
  EXPECT_TRUE(recorder().archive().recent.empty());
  EXPECT_TRUE(recorder().archive().events.empty());
  EXPECT_FALSE(demand().historyBoosted);
  const MonitorHistoryArchive saved = fileArchive([](const MonitorHistoryArchive& archive) {
    return archive.retentionHours == 6 && archive.events.empty() && archive.recent.empty();
  });
  EXPECT_EQ(saved.retentionHours, 6);
}

TEST_F(MonitorHistoryRecorderTest, AnUnreadableFileIsKeptUntilTheHistoryIsCleared) {
  harness.folder.makeFolder("history", 0700);
  harness.folder.writeFile("history/" + std::string(MonitorHistoryStorage::fileName), "{broken");
  harness.build();
  EXPECT_TRUE(recorder().ready());
  EXPECT_TRUE(recorder().storageFailed());
  recorder().setEnabled(true);
  runAt(0.2, 35);
  EXPECT_GE(tickFrames(recorder().archive()), 6U);
  harness.settle([] { return true; });
  EXPECT_EQ(FileSystem::readFile(historyFile()).value(), "{broken");
  recorder().clear();
  fileArchive([](const MonitorHistoryArchive& archive) { return archive.recent.empty(); });
  harness.settle([this] { return !recorder().storageFailed(); });
}

TEST_F(MonitorHistoryRecorderTest, FinishingSavesTheLastGapAndWithdrawsTheDemand) {
  harness.build();
  recorder().setEnabled(true);
  runAt(0.2, 10);
  recorder().mark();  // a save under way when quitting
  int finished = 0;
  recorder().finishRecording([&] { ++finished; });
  EXPECT_FALSE(demand().historyEnabled);
  EXPECT_FALSE(harness.service->isRunning());
  recorder().finishRecording([&] { ++finished; });  // asked twice, both callers hear back
  harness.settle([&] { return finished == 2; });
  const MonitorHistoryArchive saved =
      fileArchive([](const MonitorHistoryArchive& archive) { return !archive.recent.empty(); });
  EXPECT_EQ(tickFrames(saved), 2U);
  EXPECT_TRUE(saved.recent.back().gap);
  EXPECT_EQ(saved.events.size(), 1U);
  EXPECT_TRUE(recorder().enabled());
  EXPECT_TRUE(harness.defaults().boolean(MonitorHistoryRecorder::enabledDefaultsKey).value());
  harness.advance(10s, 1s);
  EXPECT_EQ(tickFrames(recorder().archive()), 2U);
}

// A quit requested from an event is followed for a minute against a real child process in a
// fixture bundle. The real guarded quit signals it; only a pid taken over by another process is
// staged, with a target identity from an earlier run and a quit that reports it was sent.
struct FollowUpCase {
  const char* name;
  bool ignoresQuit;
  bool earlierRun;
  Outcome expected;
};

class MonitorActionFollowUpTest : public MonitorHistoryRecorderTest,
                                  public ::testing::WithParamInterface<FollowUpCase> {};

TEST_P(MonitorActionFollowUpTest, DecidesTheOutcomeAtSixtySeconds) {
  const FollowUpCase& scenario = GetParam();
  harness.folder.writeFile(
      "Foo.app/Contents/Info.plist",
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
      "<key>CFBundleIdentifier</key><string>com.example.Foo</string></dict></plist>\n");
  std::optional<LiveProcess> process =
      LiveProcess::start(LiveProcess::install(harness.folder, "Foo.app/Contents/MacOS/Foo"),
                         scenario.ignoresQuit ? std::vector<std::string>{"--ignore-term"}
                                              : std::vector<std::string>{});
  ASSERT_TRUE(process.has_value());
  // The live process table: the child is a real process.
  std::optional<MonitoredProcessIdentity> target =
      MonitoredProcessIdentity::read(process->pid(), ProcessInspector::shared());
  ASSERT_TRUE(target.has_value());
  ASSERT_EQ(target->bundleID, "com.example.Foo");
  int requests = 0;
  if (scenario.earlierRun) {
    target->startSeconds -= 1;
    harness.build([&](const MonitoredProcessIdentity&) {
      ++requests;
      return MonitoredApplicationExit::Result::requested;
    });
  } else {
    harness.build([&](const MonitoredProcessIdentity& identity) {
      ++requests;
      return MonitoredApplicationExit::request(identity, ProcessInspector::shared());
    });
  }
  recorder().setEnabled(true);
  runAt(0.2, 10);
  const std::optional<UUID> event = recorder().mark();
  ASSERT_TRUE(event.has_value());
  recorder().recordAction(*event, *target, false);
  ASSERT_EQ(recorder().archive().actions.size(), 1U);
  const MonitorActionRecord& recorded = recorder().archive().actions[0];
  EXPECT_EQ(recorded.outcome, Outcome::observing);
  EXPECT_EQ(recorded.before.size(), 2U);            // the two ticks, not the gaps
  recorder().recordAction(*event, *target, false);  // one follow-up at a time
  EXPECT_EQ(recorder().archive().actions.size(), 1U);
  EXPECT_EQ(requests, 1);
  if (scenario.expected == Outcome::exited) {
    EXPECT_EQ(process->waitForEnd(), SIGTERM);  // reaped, as the application's parent would
  }
  runAt(0.2, 55);
  EXPECT_EQ(recorder().archive().actions[0].outcome, Outcome::observing);
  EXPECT_TRUE(demand().historyBoosted);
  runAt(0.2, 5);
  const MonitorActionRecord& decided = recorder().archive().actions[0];
  EXPECT_EQ(decided.outcome, scenario.expected);
  EXPECT_EQ(decided.after.size(), 7U);  // ages 30 to 60 seconds
  runAt(0.2, 10);
  EXPECT_EQ(recorder().archive().actions[0].after.size(), 7U);
  EXPECT_FALSE(demand().historyBoosted);  // 65 seconds after the request
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, MonitorActionFollowUpTest,
    ::testing::Values(FollowUpCase{"exited", false, false, Outcome::exited},
                      FollowUpCase{"stillRunning", true, false, Outcome::stillRunning},
                      FollowUpCase{"identityChanged", false, true, Outcome::identityChanged}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MonitorHistoryRecorderTest, CancelledAndRefusedActionsAreFinalAtOnce) {
  harness.build();  // the stand-in quit refuses
  recorder().setEnabled(true);
  runAt(0.2, 10);
  const std::optional<UUID> event = recorder().mark();
  ASSERT_TRUE(event.has_value());
  MonitoredProcessIdentity target;
  target.pid = 999'999;
  recorder().recordAction(UUID(), target, false);  // an event the archive does not hold
  EXPECT_TRUE(recorder().archive().actions.empty());
  recorder().recordAction(*event, target, true);
  recorder().recordAction(*event, target, false);
  ASSERT_EQ(recorder().archive().actions.size(), 2U);
  EXPECT_EQ(recorder().archive().actions[0].outcome, Outcome::cancelled);
  EXPECT_EQ(recorder().archive().actions[1].outcome, Outcome::rejected);
}

}  // namespace
}  // namespace corvane
