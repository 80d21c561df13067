// Turns the live monitor into a history: while recording is on, one frame of the published
// snapshot every 5 seconds goes to the history engine, and the archive is saved through the
// history storage (one save at a time, routine saves at most every 30 seconds). It marks moments
// on request, records quit actions and follows each requested quit for a minute to learn whether
// the process went away, and tells the monitor service how much sampling it needs: the history
// set while recording, faster for a while after an incident, a mark or a quit, nothing asleep.
//
// Main thread only; its loops and the load are tasks on the main queue that hold the recorder
// weakly. Sleep and wake arrive as two notifications that the application posts.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <MonitorKit/History/MonitorHistoryArchive.hpp>
#include <MonitorKit/History/MonitorHistoryEngine.hpp>
#include <MonitorKit/History/MonitorHistoryStorage.hpp>
#include <MonitorKit/Processes/MonitoredApplicationExit.hpp>
#include <MonitorKit/Processes/MonitoredProcessIdentity.hpp>
#include <MonitorKit/Processes/ProcessInspector.hpp>
#include <PlatformKit/Clock.hpp>
#include <PlatformKit/MainQueue.hpp>
#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/PlatformContext.hpp>
#include <PlatformKit/Signal.hpp>
#include <PlatformKit/UUID.hpp>
#include <PlatformKit/UserDefaults.hpp>

namespace corvane {

class MonitorService;

// What the recorder needs from its surroundings; tests pass a manual main queue on virtual time,
// a temporary folder and their own defaults and notification centre.
struct MonitorHistoryRecorderEnvironment {
  using ExitRequest =
      std::function<MonitoredApplicationExit::Result(const MonitoredProcessIdentity&)>;

  MainQueue* mainQueue = nullptr;
  std::shared_ptr<const Clock> clock;
  UserDefaults* defaults = nullptr;
  NotificationCenter* notifications = nullptr;
  // Folder of the history file.
  std::string directory;
  // Asks a process to quit; MonitoredApplicationExit::request on the machine.
  ExitRequest requestExit;
  // Tells whether the target of a quit action still runs (its outcome).
  std::shared_ptr<const ProcessInspector> processes;

  // The given queue and clock with the standard defaults, the shared notification centre, the
  // default folder of `context`, and the machine's processes with their guarded quit.
  [[nodiscard]] static MonitorHistoryRecorderEnvironment machine(MainQueue& mainQueue,
                                                                 std::shared_ptr<const Clock> clock,
                                                                 const PlatformContext& context);
};

class MonitorHistoryRecorder : public std::enable_shared_from_this<MonitorHistoryRecorder> {
 public:
  static constexpr std::string_view enabledDefaultsKey = "monitor.history.enabled";
  // Posted by the application when the system is about to sleep and when it woke.
  static constexpr std::string_view willSleepNotification = "NSWorkspaceWillSleepNotification";
  static constexpr std::string_view didWakeNotification = "NSWorkspaceDidWakeNotification";

  static constexpr Clock::Duration tickPeriod = std::chrono::seconds(5);
  static constexpr Clock::Duration incidentBoost = std::chrono::seconds(60);
  static constexpr Clock::Duration markBoost = std::chrono::seconds(60);
  static constexpr Clock::Duration quitBoost = std::chrono::seconds(65);
  static constexpr Clock::Duration routineSaveSpacing = std::chrono::seconds(30);
  static constexpr Clock::Duration framesBeforeAction = std::chrono::seconds(30);
  static constexpr Clock::Duration followUpFrom = std::chrono::seconds(30);
  static constexpr Clock::Duration followUpUntil = std::chrono::seconds(65);
  static constexpr Clock::Duration outcomeDecidedAt = std::chrono::seconds(60);

  explicit MonitorHistoryRecorder(MonitorHistoryRecorderEnvironment environment);
  MonitorHistoryRecorder(const MonitorHistoryRecorder&) = delete;
  MonitorHistoryRecorder& operator=(const MonitorHistoryRecorder&) = delete;
  // Cancels the tick loop and drops the sleep and wake observers; a save under way finishes on
  // the storage's queue.
  ~MonitorHistoryRecorder();

  // Published state and its change signal (emitted on the main thread after any of the four
  // changes).
  [[nodiscard]] const MonitorHistoryArchive& archive() const { return archive_; }
  [[nodiscard]] bool enabled() const { return enabled_; }
  [[nodiscard]] bool ready() const { return ready_; }
  [[nodiscard]] bool storageFailed() const { return storageFailed_; }
  Signal<> changed;

  // Called once by the service: starts the initial load and observes sleep and wake.
  void attach(const std::shared_ptr<MonitorService>& service);

  // Each is ignored until the initial load has finished.
  void setEnabled(bool enabled);
  // 6, 24 or 72; any other value is ignored.
  void setRetentionHours(int hours);
  void clear();
  // A manual event; nothing while recording is off or the machine sleeps.
  std::optional<UUID> mark();
  // Records a quit action taken from event `eventID` and, unless cancelled, asks `target` to
  // quit. Ignored while not recording, while another action is followed, or for an unknown event.
  void recordAction(const UUID& eventID, const MonitoredProcessIdentity& target, bool cancelled);
  // Stops the ticks, records the stop as a gap, withdraws the history's demand, waits for a save
  // under way and saves once more; `done` then runs on the main queue. The stored switch stays.
  void finishRecording(std::function<void()> done);

 private:
  void finishInitialLoad(Result<MonitorHistoryArchive> loaded);
  void scheduleTick();
  void tick();
  void followUpActions(const MonitorHistoryFrame& frame, Clock::WallTime now);
  [[nodiscard]] MonitorActionRecord::Outcome decideOutcome(
      const MonitoredProcessIdentity& target) const;
  void appendGap();
  void publish();
  void persist();
  void runSavePass();
  void finishSavePass(std::uint64_t notedSave, std::uint64_t notedArchive,
                      Result<MonitorHistoryArchive> saved);
  void updateDemand();
  void setSleeping(bool sleeping);
  void finalSave(std::function<void()> done);
  [[nodiscard]] Clock::WallTime now() const { return environment_.clock->now(); }
  // Runs `task` on the main queue while the recorder exists.
  void onMain(std::function<void(MonitorHistoryRecorder&)> task);

  MonitorHistoryRecorderEnvironment environment_;
  MonitorHistoryArchive archive_;
  bool enabled_ = false;
  bool ready_ = false;
  bool storageFailed_ = false;
  std::weak_ptr<MonitorService> monitor_;
  MonitorHistoryEngine engine_;
  std::optional<MainQueue::Scheduled> timer_;
  bool saveRunning_ = false;
  std::uint64_t saveRevision_ = 0;
  std::uint64_t archiveRevision_ = 0;
  bool sleeping_ = false;
  bool storageWritable_ = true;
  Connection willSleepObserver_;
  Connection didWakeObserver_;
  Clock::WallTime boostUntil_;
  Clock::WallTime lastSave_;
  std::function<void()> afterSaveLoop_;
  std::unique_ptr<MonitorHistoryStorage> storage_;
};

}  // namespace corvane
