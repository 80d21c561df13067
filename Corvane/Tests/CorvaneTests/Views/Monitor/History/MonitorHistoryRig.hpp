// A real history recorder for the history tab's tests: virtual time on a manual main queue, its
// file, defaults and notifications in a temporary folder, a path-lease table of its own, and a
// sample archive around `historyNow` with recent frames (one gap), minute samples, a processor
// event with processes inside and outside an application bundle, and its quit records.
#pragma once

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <CleanupKit/Execution/ResourceMutationCoordinator.hpp>
#include <MonitorKit/History/MonitorHistoryRecorder.hpp>
#include <MonitorKit/History/MonitorHistoryStorage.hpp>
#include <PlatformKit/MainQueue.hpp>
#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/UserDefaults.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "Views/Monitor/History/MonitorHistoryPaneModel.hpp"

namespace corvane::testing {

// The fixed "now" of every sample and the start of the rig's manual clock, so the ages passed to
// `historyAt` match what the recorder reads as elapsed time, whatever the real date is.
inline const Clock::WallTime historyNow{std::chrono::seconds(1'766'000'000)};

// Counts backwards: 240 gives the instant four minutes before `historyNow`. The fractional seconds
// are rounded to the clock's own tick because a `double` duration does not convert to it
// implicitly.
inline Clock::WallTime historyAt(double secondsBeforeNow) {
  return historyNow -
         std::chrono::round<Clock::Duration>(std::chrono::duration<double>(secondsBeforeNow));
}

// With an app path the executable lies inside the bundle: "Editor" in /opt/Editor.app gives
// /opt/Editor.app/Contents/MacOS/Editor and org.example.Editor. Without one, "cc1plus" gives
// /usr/bin/cc1plus and no bundle id.
inline MonitoredProcessIdentity historyIdentity(std::int32_t pid, std::string name,
                                                std::optional<std::string> appPath) {
  MonitoredProcessIdentity identity;
  identity.pid = pid;
  identity.startSeconds = 1000;
  // Has to come before the moves below, since it reads both `appPath` and `name`. For the same
  // reason the bundle id tests `identity.appPath` and not the emptied parameter, and `name` is
  // moved last.
  identity.executable = appPath ? *appPath + "/Contents/MacOS/" + name : "/usr/bin/" + name;
  identity.appPath = std::move(appPath);
  identity.bundleID = identity.appPath ? std::optional("org.example." + name) : std::nullopt;
  identity.ownerName = std::move(name);
  return identity;
}

// A frame `secondsBeforeNow` old with every reading the tab shows.
inline MonitorHistoryFrame historyFrame(double secondsBeforeNow, double cpu) {
  MonitorHistoryFrame frame;
  frame.time = historyAt(secondsBeforeNow);
  frame.cpu = cpu;
  frame.memoryPressure = MemoryPressure::normal;
  frame.swapUsed = 512.0 * 1024 * 1024;
  frame.swapRate = IORate{0.2 * 1048576, 0.1 * 1048576};
  // Load drives the disk, sensor and process readings, so a busy frame differs everywhere: at 0.95
  // the first disk rate is 38 MiB, the package 78 degrees and the fan 2625 RPM.
  frame.disk = IORate{cpu * 40 * 1048576, 3 * 1048576};
  frame.sensors = {{"cpu", "Package", 40 + cpu * 40, "\u00B0C", "coretemp"},
                   {"fan1", "Fan 1", 1200 + cpu * 1500, "RPM", "thinkpad"}};
  frame.sampledAt = {{"cpu", frame.time}, {"disk", frame.time}};
  const MonitoredProcessIdentity editor = historyIdentity(412, "Editor", "/opt/Editor.app");
  // Covers three kinds of row: a process in a bundle, one outside any bundle, and one with no
  // identity at all. At 0.95 the first two read 171 and 85.5, so values above 100 occur.
  frame.topCPU = {TopProcess(412, "editor", cpu * 180, editor),
                  TopProcess(513, "cc1plus", cpu * 90, historyIdentity(513, "cc1plus", {})),
                  TopProcess(614, "kworker", 3)};
  frame.topRAM = {TopProcess(412, "editor", 1.5 * 1024 * 1024 * 1024, editor)};
  return frame;
}

// Sets only the time and the flag; the readings stay at their defaults.
inline MonitorHistoryFrame historyGap(double secondsBeforeNow) {
  MonitorHistoryFrame frame;
  frame.time = historyAt(secondsBeforeNow);
  frame.gap = true;
  return frame;
}

inline MonitorHistoryArchive sampleHistoryArchive() {
  MonitorHistoryArchive archive;
  // Runs from oldest to newest in steps of five seconds: 61 entries, of which the one at 150 is
  // the gap.
  for (int age = 300; age >= 0; age -= 5) {
    if (age == 150) {
      archive.recent.push_back(historyGap(age));
      continue;
    }
    // The sine keeps the load between 0.05 and 0.55, ending at exactly 0.3 for age 0.
    archive.recent.push_back(historyFrame(age, 0.3 + 0.25 * std::sin(age / 40.0)));
  }
  // Three hours of samples, one per minute, with loads cycling from 0.2 to 0.8 through the
  // remainder of seven.
  for (int minute = 180; minute >= 1; --minute) {
    archive.minuteSamples.push_back(historyFrame(minute * 60.0, 0.2 + 0.1 * (minute % 7)));
  }
  MonitorHistoryEvent busy;
  busy.kind = MonitorHistoryEvent::Kind::cpu;
  busy.time = historyAt(240);
  busy.state = MonitorHistoryEvent::State::recovered;
  busy.endedAt = historyAt(120);
  // The frames begin 30 seconds before the event and run to its end: 14 at 0.95 down to age 205,
  // then 17 at 0.35.
  for (int age = 270; age >= 120; age -= 5) {
    busy.frames.push_back(historyFrame(age, age > 200 ? 0.95 : 0.35));
  }
  MonitorHistoryEvent marked;
  marked.kind = MonitorHistoryEvent::Kind::manual;
  marked.time = historyAt(3600);
  marked.state = MonitorHistoryEvent::State::marked;
  // Oldest first. Tests reach the processor event as index 1, so keep this order.
  archive.events = {marked, busy};
  MonitorActionRecord declined;
  declined.eventID = busy.id;
  declined.target = historyIdentity(412, "Editor", "/opt/Editor.app");
  declined.time = historyAt(200);
  declined.outcome = MonitorActionRecord::Outcome::cancelled;
  MonitorActionRecord quit = declined;
  // The copy also took the id of `declined`, so the quit needs one of its own; the event id and
  // target stay shared.
  quit.id = UUID();
  quit.time = historyAt(190);
  quit.outcome = MonitorActionRecord::Outcome::exited;
  // Five busy frames lead up to the quit at 190, and seven quiet ones from 160 to 130 follow it.
  for (int age = 215; age >= 195; age -= 5) {
    quit.before.push_back(historyFrame(age, 0.95));
  }
  for (int age = 160; age >= 130; age -= 5) {
    quit.after.push_back(historyFrame(age, 0.3));
  }
  archive.actions = {declined, quit};
  return archive;
}

// Build the rig, call `start`, then hand `source()` to a pane model. The recorder and the model
// hold plain pointers to the rig's members, so the rig must stay in place while they are in use.
class MonitorHistoryRig {
 public:
  MonitorHistoryRig()
      : defaults_(std::make_unique<UserDefaults>(folder / "defaults.json", notifications)) {}

  // Writes `archive` as the history file and starts the recorder on it, recording or not, with
  // `requestExit` as its quit (a refusing one when none is given); waits for its first load and
  // tells whether it finished.
  [[nodiscard]] bool start(const MonitorHistoryArchive& archive, bool recording,
                           MonitorHistoryRecorderEnvironment::ExitRequest requestExit = nullptr) {
    folder.writeFile("history/" + std::string(MonitorHistoryStorage::fileName),
                     archive.jsonText().value());
    // The archive and this setting are both in place before the recorder is created, so its first
    // load finds them.
    if (!defaults_->set(MonitorHistoryRecorder::enabledDefaultsKey, recording).hasValue()) {
      return false;
    }
    MonitorHistoryRecorderEnvironment environment;
    environment.mainQueue = &queue;
    environment.clock = clock;
    environment.defaults = defaults_.get();
    environment.notifications = &notifications;
    environment.directory = folder / "history";
    environment.processes = ProcessInspector::sharedPointer();
    // The default refuses without touching the process, so a test that passes no quit sends no
    // signal.
    environment.requestExit =
        requestExit ? std::move(requestExit) : [](const MonitoredProcessIdentity&) {
          return MonitoredApplicationExit::Result::rejected;
        };
    recorder = std::make_shared<MonitorHistoryRecorder>(std::move(environment));
    recorder->attach(nullptr);
    return settle([this] { return recorder->ready(); });
  }

  // Call it after `start`, as the recorder is null until then. Opening and revealing only note the
  // path in `opened` and `revealed`.
  [[nodiscard]] MonitorHistoryPaneModel::Source source() {
    return {.recorder = recorder,
            .coordinator = &coordinator,
            .mainQueue = &queue,
            .notifications = &notifications,
            .openSoftware = [this](const std::string& path, const std::optional<std::string>&,
                                   const std::string&) { opened.push_back(path); },
            .reveal = [this](const std::string& path) { revealed.push_back(path); }};
  }

  // Drains the main queue until `done` holds, letting the storage's queue work in real time;
  // false when it never did within 30 seconds.
  bool settle(const std::function<bool()>& done) {
    // The deadline uses real time because the rig's own clock stands still here: `settle` never
    // advances it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (true) {
      // Drained before each check, so work already queued counts at once and a condition that
      // holds returns without sleeping.
      queue.drain();
      if (done()) {
        return true;
      }
      if (std::chrono::steady_clock::now() > deadline) {
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  TemporaryDirectory folder;
  // Declared before `queue`, whose initializer reads it.
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(historyNow);
  MainQueue queue{clock};
  NotificationCenter notifications;
  ResourceMutationCoordinator coordinator;
  std::shared_ptr<MonitorHistoryRecorder> recorder;
  std::vector<std::string> opened;
  std::vector<std::string> revealed;

 private:
  std::unique_ptr<UserDefaults> defaults_;
};

}  // namespace corvane::testing
