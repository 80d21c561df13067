/*
 * Checks how the pet picks its mood and its speech-bubble lines, with fakes in place of the
 * health, cleanup, navigator and monitor sources. The fixture joins these to a manual clock, a
 * queue running on that clock and scripted random draws, and hands them all to one coordinator. A
 * test changes a fake, then emits its signal, publishes a snapshot or calls refresh, and reads
 * back the mood or line. Time moves only when a test advances the clock, and queued work runs only
 * on a drain, so limits can be checked to the millisecond.
 */
#include <QSignalSpy>
#include <chrono>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <PlatformKit/Clock.hpp>
#include <PlatformKit/MainQueue.hpp>
#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/UserDefaults.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "ScriptedRandomSource.hpp"
#include "Services/Pet/PetCoordinator.hpp"
#include "Services/Pet/PetCoordinatorObject.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;

// Writing to the fields tells nobody. A test must emit changes itself, or call refresh on the
// coordinator, before the new values can have an effect.
class FakeHealth final : public PetHealthSource {
 public:
  bool isScanning() const override { return scanning; }
  const DiagnosticReport& report() const override { return current; }
  Connection observe(std::function<void()> onChange) override {
    return changes.connect(std::move(onChange));
  }
  bool scanning = false;
  DiagnosticReport current;
  Signal<> changes;
};

class FakeCleanup final : public PetCleanupSource {
 public:
  bool isBusy() const override { return busy; }
  std::uint64_t totalBytes() const override { return bytes; }
  Connection observe(std::function<void()> onChange) override {
    return changes.connect(std::move(onChange));
  }
  bool busy = false;
  std::uint64_t bytes = 0;
  Signal<> changes;
};

class FakeMonitor final : public PetMonitorSource {
 public:
  const MonitorSnapshot& snapshot() const override { return current; }
  Connection observe(std::function<void(const MonitorSnapshot&)> onSnapshot) override {
    return published.connect(std::move(onSnapshot));
  }
  // Emits the same object that snapshot() returns, so a pushed reading and a polled one cannot
  // differ.
  void publish() { published.emit(current); }
  MonitorSnapshot current;
  Signal<const MonitorSnapshot&> published;
};

class FakeNavigator final : public PetNavigatorSource {
 public:
  std::optional<std::string> pendingUninstallPath() const override { return path; }
  std::optional<std::string> pendingUninstallName() const override { return name; }
  std::optional<std::string> path;
  std::optional<std::string> name;
};

DiagnosticFinding finding(std::string id, FindingSeverity severity, std::string title) {
  DiagnosticFinding made;
  made.id = std::move(id);
  made.severity = severity;
  made.title = std::move(title);
  return made;
}

class PetCoordinatorTests : public ::testing::Test {
 protected:
  PetCoordinatorTests() {
    // Quiet by default: loop waits near their longest, and no ordinary attempt passes its draw.
    random.setFallback(0.99);
  }

  // Moves time forward in steps of 0.1 s, running what falls due.
  void runFor(std::chrono::milliseconds span) {
    // Each step drains before the next advance, so a task that schedules another does so at its
    // own due time rather than at the end of the span. A span that is not a multiple of 100 ms is
    // rounded up: 250 ms would run 300 ms.
    for (auto passed = 0ms; passed < span; passed += 100ms) {
      clock->advance(100ms);
      queue.drain();
    }
  }

  void start() {
    coordinator.start(monitor);
    queue.drain();
  }

  void setScanning(bool scanning) {
    // The flag changes before the signal, so an observer that reads back isScanning() sees the new
    // value. The drain then runs whatever the signal queued, which lets tests check the mood on
    // the next line.
    health.scanning = scanning;
    health.changes.emit();
    queue.drain();
  }

  void freshCPU(double usage) {
    CPULoad load;
    // The reading is stamped with the current time because an old one no longer counts as
    // pressure. Nothing is published here; the caller still has to publish or refresh.
    load.sampledAt = clock->now();
    load.totalUsage = usage;
    monitor->current.cpu = load;
  }

  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  MainQueue queue{clock};
  testing::TemporaryDirectory root;
  NotificationCenter notifications;
  UserDefaults defaults{root / "defaults.json", notifications};
  testing::ScriptedRandomSource random;
  FakeHealth health;
  FakeCleanup cleanup;
  FakeNavigator navigator;
  std::shared_ptr<FakeMonitor> monitor = std::make_shared<FakeMonitor>();
  PetBanterLanguage language = PetBanterLanguage::english;
  // Declared last, so everything handed to it is built earlier and destroyed later. The language
  // goes in as a function, which lets a test switch it between two lines without a new
  // coordinator.
  PetCoordinator coordinator{
      {health, cleanup, navigator, queue, *clock, random, defaults, [this] { return language; }}};
};

TEST_F(PetCoordinatorTests, MoodFollowsTheFirstMatchingRule) {
  struct Case {
    const char* name;
    bool scanning, cleaning, sending, chatOpen, highFinding, pendingPath;
    PetMood expected;
  };
  // The rows run from the strongest rule to the weakest, and the upper ones leave weaker
  // conditions switched on, so a swapped order shows up. In "chat open", for example, a high
  // finding and a pending path are both present and the mood must still be happy. The two alert
  // rows set one cause each, since together they could not show which one worked.
  const Case cases[] = {
      {"health scan beats everything", true, false, true, true, true, true, PetMood::scan},
      {"cleanup busy", false, true, true, true, true, true, PetMood::scan},
      {"reply pending", false, false, true, true, true, true, PetMood::talk},
      {"chat open", false, false, false, true, true, true, PetMood::happy},
      {"high finding", false, false, false, false, true, false, PetMood::alert},
      {"pending uninstall", false, false, false, false, false, true, PetMood::alert},
      {"nothing", false, false, false, false, false, false, PetMood::idle},
  };
  for (const Case& c : cases) {
    // Each case gets new fakes and a new coordinator because the clock stands still in this loop.
    // With a shared coordinator, the 0.45 s hold on mood changes could carry one case's mood into
    // the next.
    FakeHealth scriptedHealth;
    FakeCleanup scriptedCleanup;
    FakeNavigator scriptedNavigator;
    scriptedHealth.scanning = c.scanning;
    scriptedCleanup.busy = c.cleaning;
    if (c.highFinding) {
      scriptedHealth.current.findings = {finding("cpu-high", FindingSeverity::high, "CPU")};
    }
    if (c.pendingPath) {
      scriptedNavigator.path = "/opt/app";
    }
    PetCoordinator scripted({scriptedHealth, scriptedCleanup, scriptedNavigator, queue, *clock,
                             random, defaults, [] { return PetBanterLanguage::english; }});
    scripted.setAISending(c.sending);
    scripted.setChatOpen(c.chatOpen);
    // This coordinator is never started; one direct refresh is enough to work out the mood.
    scripted.refresh();
    EXPECT_EQ(scripted.mood(), c.expected) << c.name;
  }
}

TEST_F(PetCoordinatorTests, SustainedFreshPressureTurnsTheMoodToAlertAfterTwentySeconds) {
  start();
  freshCPU(0.9);
  monitor->publish();
  queue.drain();
  // The first high reading only starts the 20 s count.
  EXPECT_EQ(coordinator.mood(), PetMood::idle);
  clock->advance(19s);
  // The reading is stamped again before each check, so its age cannot be what keeps the mood idle.
  // The checks fall at 19 s and at 19 + 1 = 20 s, which shows that the limit itself already
  // counts.
  freshCPU(0.9);
  coordinator.refresh();
  EXPECT_EQ(coordinator.mood(), PetMood::idle);
  clock->advance(1s);
  freshCPU(0.9);
  coordinator.refresh();
  EXPECT_EQ(coordinator.mood(), PetMood::alert);

  // A stale reading ends the pressure.
  clock->advance(30s);
  // No new reading is made here, so the last one is 30 s old at this refresh and 31 s old at the
  // next.
  coordinator.refresh();
  clock->advance(1s);
  coordinator.refresh();
  EXPECT_EQ(coordinator.mood(), PetMood::idle);
}

TEST_F(PetCoordinatorTests, MoodChangesAreHeldAgainstFlicker) {
  start();
  navigator.path = "/opt/app";
  coordinator.refresh();
  ASSERT_EQ(coordinator.mood(), PetMood::alert) << "the first change applies at once";
  navigator.path.reset();
  clock->advance(200ms);
  coordinator.refresh();
  EXPECT_EQ(coordinator.mood(), PetMood::alert) << "a change within 0.45 s is dropped";
  // The attempts come 200, 449 and 450 ms after the alert was applied. The hold runs from the last
  // applied change and not from a dropped attempt; counted from the attempt at 200 ms, only 250 ms
  // would have passed at the end.
  clock->advance(249ms);
  coordinator.refresh();
  EXPECT_EQ(coordinator.mood(), PetMood::alert);
  clock->advance(1ms);
  coordinator.refresh();
  EXPECT_EQ(coordinator.mood(), PetMood::idle) << "the first refresh after the hold applies it";

  // The clock does not move from here to the end of the test, so each change comes 0 ms after the
  // one before. They get through only because entering or leaving scan or talk skips the hold.
  setScanning(true);
  EXPECT_EQ(coordinator.mood(), PetMood::scan) << "to scan at once";
  setScanning(false);
  EXPECT_EQ(coordinator.mood(), PetMood::idle) << "from scan at once";
  coordinator.setAISending(true);
  coordinator.refresh();
  EXPECT_EQ(coordinator.mood(), PetMood::talk) << "to talk at once";
  coordinator.setAISending(false);
  coordinator.setChatOpen(true);
  coordinator.refresh();
  EXPECT_EQ(coordinator.mood(), PetMood::happy) << "from talk at once";
}

TEST_F(PetCoordinatorTests, AFinishedScanWithWarningsForcesALineButTheFirstRefreshIsSilent) {
  // A warning is already there at the start, so the silence checked below is not for want of
  // something to say.
  health.current.findings = {finding("disk", FindingSeverity::warn, "Disk nearly full")};
  start();
  EXPECT_FALSE(coordinator.banterLine().has_value());

  setScanning(true);
  // The findings are replaced while the scan is still on, since they are read when it ends. The
  // high one stands last, behind an info and a warning, so naming it shows that severity decides
  // and not the place in the list.
  health.current.findings = {finding("info", FindingSeverity::info, "All fine"),
                             finding("disk", FindingSeverity::warn, "Disk nearly full"),
                             finding("cpu", FindingSeverity::high, "CPU busy")};
  setScanning(false);
  EXPECT_EQ(coordinator.banterLine(), "Heads-up: CPU busy. Worth a quick look.");

  // Another scan ending a second later still speaks; the same finding may not yet.
  clock->advance(1s);
  setScanning(true);
  setScanning(false);
  // An empty optional also differs from the text below, so the test must first make sure that
  // there is a line.
  ASSERT_TRUE(coordinator.banterLine().has_value());
  EXPECT_NE(coordinator.banterLine(), "Heads-up: CPU busy. Worth a quick look.");
  EXPECT_EQ(coordinator.mood(), PetMood::alert);
}

TEST_F(PetCoordinatorTests, AScanEndingWithOnlyInformationSaysNothing) {
  start();
  setScanning(true);
  // The fixture's draws of 0.99 keep ordinary attempts quiet, so a line here could only come from
  // the end of the scan.
  health.current.findings = {finding("ok", FindingSeverity::info, "All fine")};
  setScanning(false);
  EXPECT_FALSE(coordinator.banterLine().has_value());
}

TEST_F(PetCoordinatorTests, AnOpenChatBlocksEveryLine) {
  coordinator.setChatOpen(true);
  coordinator.setAIOff(true);
  // Draws of 0 let the attempts pass, so the silence must come from the open chat and not from
  // chance. The announcement, the switched-off assistant and the finished scan would each give a
  // line with the chat closed.
  random.setFallback(0);
  start();
  coordinator.announce("Your public address changed.");
  setScanning(true);
  health.current.findings = {finding("cpu", FindingSeverity::high, "CPU busy")};
  setScanning(false);
  runFor(120s);
  EXPECT_FALSE(coordinator.banterLine().has_value());
  // The high finding from the scan is still there, but an open chat ranks above it.
  EXPECT_EQ(coordinator.mood(), PetMood::happy);
}

TEST_F(PetCoordinatorTests, TheBubbleHidesEightSecondsAfterTheNewestLine) {
  start();
  std::vector<std::optional<std::string>> shown;
  const Connection observer = coordinator.changed().connect([&](PetCoordinator::Property p) {
    if (p == PetCoordinator::Property::banterLine) {
      shown.push_back(coordinator.banterLine());
    }
  });
  // Text is trimmed before it is shown. Repeating the line on show publishes nothing new, and text
  // of blanks alone is ignored and does not clear the bubble.
  coordinator.announce("  first\n");
  EXPECT_EQ(coordinator.banterLine(), "first");
  coordinator.announce("first");
  coordinator.announce(" \t ");
  runFor(5s);
  coordinator.announce("second");
  // The second line starts its own eight seconds. It is still there after 7.9 s, which is 12.9 s
  // after the first line, so the first line's timer no longer counts.
  runFor(7900ms);
  EXPECT_EQ(coordinator.banterLine(), "second");
  runFor(100ms);
  EXPECT_FALSE(coordinator.banterLine().has_value());
  // Three entries for four announcements: the repeat and the blank text added none, and hiding
  // published the empty value.
  EXPECT_EQ(shown, (std::vector<std::optional<std::string>>{"first", "second", std::nullopt}));

  // After stop the line stays.
  coordinator.announce("third");
  // Stopping drops the pending hide, so from here only clearBanter removes the line.
  coordinator.stop();
  runFor(30s);
  EXPECT_EQ(coordinator.banterLine(), "third");
  coordinator.clearBanter();
  EXPECT_FALSE(coordinator.banterLine().has_value());
}

TEST_F(PetCoordinatorTests, SwitchingTheAssistantOffSpeaksOnceAndTheHintWaits) {
  start();
  // The assistant was not off before, so this changes nothing and gives no line. Only the step
  // from on to off speaks, and it does so at once, without a drain.
  coordinator.setAIOff(false);
  EXPECT_FALSE(coordinator.banterLine().has_value());
  coordinator.setAIOff(true);
  const auto first = coordinator.banterLine();
  ASSERT_TRUE(first.has_value());
  // The text is drawn from a pool, so the test checks membership and not one fixed sentence.
  EXPECT_TRUE(std::ranges::find(PetBanter::lineAISetupPool(PetBanterLanguage::english), *first) !=
              PetBanter::lineAISetupPool(PetBanterLanguage::english).end());
  coordinator.clearBanter();
  coordinator.setAIOff(true);
  EXPECT_FALSE(coordinator.banterLine().has_value());

  // Started while off: the hint comes 2.2 s later.
  coordinator.stop();
  // The off state set earlier outlives the stop and is what brings the hint after the restart.
  // Changing the language in between shows that it is read when the line is made.
  language = PetBanterLanguage::chinese;
  start();
  runFor(2100ms);
  EXPECT_FALSE(coordinator.banterLine().has_value());
  runFor(200ms);
  ASSERT_TRUE(coordinator.banterLine().has_value());
  EXPECT_TRUE(std::ranges::find(PetBanter::lineAISetupPool(PetBanterLanguage::chinese),
                                *coordinator.banterLine()) !=
              PetBanter::lineAISetupPool(PetBanterLanguage::chinese).end());
}

TEST_F(PetCoordinatorTests, TheLoopChoosesByOrderAndSpacing) {
  // Loop waits of 13 s and then 58.5 s, and every attempt passes its draw.
  random.setFallback(0.3);
  cleanup.bytes = 600'000'000;
  navigator.name = "  Notes ";
  start();
  // The attempts fall at 13, 71.5, 130, 188.5, 247, 305.5 and 364 s. The first two runs end at
  // 13.1 s, and as later runs are multiples of 58.5 s, each check comes 0.1 s after an attempt.
  runFor(12900ms);
  EXPECT_FALSE(coordinator.banterLine().has_value());
  runFor(200ms);
  // Cleanup and the unfinished uninstall are both open here, and cleanup goes first. At 71.5 s it
  // is held back by its own spacing, so the uninstall gets its turn.
  EXPECT_EQ(coordinator.banterLine(), PetBanter::lineCleanup(600'000'000, language));
  runFor(58500ms);
  EXPECT_EQ(coordinator.banterLine(),
            "Still one step left for Notes \u2014 open Software when ready.");
  // With only a path left, the line still comes but uses a general word for the app; the path
  // itself is not shown.
  navigator.name.reset();
  navigator.path = "/opt/notes";
  runFor(58500ms);
  EXPECT_EQ(coordinator.banterLine(),
            "Still one step left for an app \u2014 open Software when ready.");
  language = PetBanterLanguage::chinese;
  runFor(58500ms);
  EXPECT_EQ(coordinator.banterLine(), "应用 这边还有一步，打开软件页就能接着弄。");
  // At most one cleanup line in 300 s: the next comes with the attempt at 364 s.
  language = PetBanterLanguage::english;
  // This run ends after the attempt at 305.5 s, which is 292.5 s after the cleanup line at 13 s
  // and so still too early. The one at 364 s comes 351 s after it.
  runFor(58500ms * 2);
  EXPECT_NE(coordinator.banterLine(), PetBanter::lineCleanup(600'000'000, language));
  runFor(58500ms);
  EXPECT_EQ(coordinator.banterLine(), PetBanter::lineCleanup(600'000'000, language));
}

TEST_F(PetCoordinatorTests, FindingLinesAreSpacedPerFinding) {
  random.setFallback(0.3);
  health.current.findings = {finding("cpu", FindingSeverity::warn, "CPU busy")};
  navigator.name = "Notes";
  start();
  runFor(13100ms);
  // A finding ranks above the unfinished uninstall, which is open as well.
  EXPECT_EQ(coordinator.banterLine(), "Just noting: CPU busy.");
  runFor(58500ms);
  EXPECT_EQ(coordinator.banterLine(),
            "Still one step left for Notes \u2014 open Software when ready.")
      << "the same finding waits 180 s";
  // The new id matters here, as spacing is kept for each finding. At 130 s the last finding line
  // is 117 s old: past the 55 s between different findings, but short of the 180 s for the same
  // one.
  health.current.findings = {finding("mem", FindingSeverity::warn, "Memory tight")};
  runFor(58500ms);
  EXPECT_EQ(coordinator.banterLine(), "Just noting: Memory tight.") << "another finding waits 55 s";
}

TEST_F(PetCoordinatorTests, ReadingsThatAreNotNumbersStillMakeAKeyAndALine) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  MonitorSnapshot snapshot;
  // Missing readings give 0, just as the NaN readings below do.
  EXPECT_EQ(PetCoordinator::changeKey(snapshot, clock->now()), "0|0|false|false");
  CPULoad load;
  load.sampledAt = clock->now();
  load.totalUsage = nan;
  snapshot.cpu = load;
  RAMUsage ram;
  ram.sampledAt = clock->now();
  ram.total = nan;
  ram.free = 1;
  snapshot.ram = ram;
  EXPECT_EQ(PetCoordinator::changeKey(snapshot, clock->now()), "0|0|false|false");
  snapshot.cpu->totalUsage = 0.42;
  snapshot.ram->total = 100;
  snapshot.ram->free = nan;
  // The numbers fit steps of 5%: 0.42 / 0.05 = 8.4 gives 8, and below, 75 of 100 in use gives 0.75
  // / 0.05 = 15. Small changes within a step therefore leave the key alone.
  EXPECT_EQ(PetCoordinator::changeKey(snapshot, clock->now()), "8|0|false|false");
  snapshot.ram->free = 25;
  EXPECT_EQ(PetCoordinator::changeKey(snapshot, clock->now()), "8|15|false|false");

  // A published NaN reading refreshes without pressure, and only a changed key refreshes.
  start();
  monitor->current = snapshot;
  // The NaN load turns the key into 0|15, which differs from the 0|0 at the start only in its
  // memory part.
  monitor->current.cpu->totalUsage = nan;
  int moods = 0;
  const Connection observer = coordinator.changed().connect(
      [&](PetCoordinator::Property p) { moods += p == PetCoordinator::Property::mood ? 1 : 0; });
  monitor->publish();
  monitor->publish();
  // The first publish changes the key and queues one refresh; the second has the same key and
  // queues none. start() has already drained the queue, so the count covers these two alone.
  EXPECT_EQ(queue.drain(), 1U);
  EXPECT_EQ(coordinator.mood(), PetMood::idle);
  EXPECT_EQ(moods, 0);
}

TEST_F(PetCoordinatorTests, TheQmlFacePublishesAndRefreshesOnTheOverlaysWrites) {
  // The object builds a coordinator of its own from the same fakes, and gets the monitor through a
  // function.
  PetCoordinatorObject object(
      {health, cleanup, navigator, queue, *clock, random, defaults, [this] { return language; }},
      [this] { return std::shared_ptr<PetMonitorSource>(monitor); });
  QSignalSpy moods(&object, &PetCoordinatorObject::moodChanged);
  QSignalSpy lines(&object, &PetCoordinatorObject::banterLineChanged);
  object.start();
  EXPECT_EQ(object.mood(), QStringLiteral("idle"));
  object.announce(QStringLiteral(" Hello "));
  EXPECT_EQ(object.banterLine(), QStringLiteral("Hello"));
  object.setChatOpen(true);
  // No refresh or drain is needed here, unlike with the plain coordinator: the object's setters
  // refresh by themselves.
  EXPECT_EQ(object.mood(), QStringLiteral("happy"));
  EXPECT_TRUE(object.banterLine().isEmpty()) << "opening the chat clears the bubble";
  object.setAISending(true);
  EXPECT_EQ(object.mood(), QStringLiteral("talk"));
  // The moods went from idle to happy and then to talk; the lines were the greeting and its
  // clearing.
  EXPECT_EQ(moods.count(), 2);
  EXPECT_EQ(lines.count(), 2);
  object.stop();
}

}  // namespace
}  // namespace corvane
