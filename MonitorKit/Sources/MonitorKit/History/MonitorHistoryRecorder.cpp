// The history recorder: initial load, the tick and save loops, marks, quit actions and their
// follow-up, sleep and wake, and the last save at quit.

#include <algorithm>
#include <cerrno>
#include <signal.h>
#include <utility>

#include <MonitorKit/History/MonitorHistoryFrame.hpp>
#include <MonitorKit/History/MonitorHistoryRecorder.hpp>
#include <MonitorKit/Sampling/MonitorTime.hpp>
#include <MonitorKit/Service/MonitorService.hpp>
#include <MonitorKit/Service/MonitorSnapshot.hpp>
#include <PlatformKit/PlatformContext.hpp>

namespace corvane {

MonitorHistoryRecorderEnvironment MonitorHistoryRecorderEnvironment::machine(
    MainQueue& mainQueue, std::shared_ptr<const Clock> clock, const PlatformContext& context) {
  MonitorHistoryRecorderEnvironment environment;
  environment.mainQueue = &mainQueue;
  environment.clock = std::move(clock);
  environment.defaults = &UserDefaults::standard();
  environment.notifications = &NotificationCenter::shared();
  environment.directory = MonitorHistoryStorage::defaultDirectory(context);
  environment.processes = ProcessInspector::sharedPointer();
  // The closure holds its own shared pointer to the inspector, so it keeps working after this
  // local environment is moved or destroyed.
  environment.requestExit = [processes =
                                 environment.processes](const MonitoredProcessIdentity& identity) {
    return MonitoredApplicationExit::request(identity, *processes);
  };
  return environment;
}

// Both times start in the distant past, so no boost is in force and the first tick finds a routine
// save due.
MonitorHistoryRecorder::MonitorHistoryRecorder(MonitorHistoryRecorderEnvironment environment)
    : environment_(std::move(environment)), boostUntil_(distantPast), lastSave_(distantPast) {
  storage_ = std::make_unique<MonitorHistoryStorage>(
      MonitorHistoryStorage::fileURL(environment_.directory));
}

MonitorHistoryRecorder::~MonitorHistoryRecorder() {
  if (timer_) {
    timer_->cancel();
  }
}

// Runs the task in a later turn of the main queue. The queue holds only a weak reference, so a
// task whose recorder is gone is dropped. The recorder must be owned by a shared_ptr, as
// weak_from_this is empty otherwise and nothing would run.
void MonitorHistoryRecorder::onMain(std::function<void(MonitorHistoryRecorder&)> task) {
  environment_.mainQueue->post([weak = weak_from_this(), task = std::move(task)] {
    if (const auto self = weak.lock()) {
      task(*self);
    }
  });
}

// Starts the load and returns. Its result is posted to the main queue, where finishInitialLoad
// sets ready_; until then switching, marking, clearing, retention changes and action records are
// turned away.
void MonitorHistoryRecorder::attach(const std::shared_ptr<MonitorService>& service) {
  monitor_ = service;
  MainQueue* mainQueue = environment_.mainQueue;
  storage_->load([weak = weak_from_this(), mainQueue](Result<MonitorHistoryArchive> loaded) {
    mainQueue->post([weak, loaded = std::move(loaded)]() mutable {
      if (const auto self = weak.lock()) {
        self->finishInitialLoad(std::move(loaded));
      }
    });
  });
  if (environment_.notifications != nullptr) {
    const auto observe = [this](bool sleeping) {
      // The stored observer keeps a weak reference and not the outer this, so a late notification
      // cannot reach a destroyed recorder.
      return [weak = weak_from_this(), sleeping](const Notification&) {
        if (const auto self = weak.lock()) {
          self->onMain(
              [sleeping](MonitorHistoryRecorder& recorder) { recorder.setSleeping(sleeping); });
        }
      };
    };
    willSleepObserver_ =
        environment_.notifications->addObserver(std::string(willSleepNotification), observe(true));
    didWakeObserver_ =
        environment_.notifications->addObserver(std::string(didWakeNotification), observe(false));
  }
}

void MonitorHistoryRecorder::finishInitialLoad(Result<MonitorHistoryArchive> loaded) {
  if (loaded) {
    engine_.archive = std::move(*loaded);
  } else {
    storageFailed_ = true;
    // With writing blocked, a file that could not be read is not replaced by the empty archive.
    // Only clear lifts the block.
    storageWritable_ = false;
  }
  const Clock::WallTime time = now();
  engine_.archive.prune(time);
  // Events still active and actions still observed in the loaded archive belong to an earlier run
  // that can no longer follow them, so they are closed at load time.
  engine_.interrupt(time);
  archive_ = engine_.archive;
  // Must precede setEnabled below, which does nothing while the recorder is not ready.
  ready_ = true;
  changed.emit();
  const auto stored = environment_.defaults->boolean(enabledDefaultsKey);
  setEnabled(stored ? *stored : false);
}

void MonitorHistoryRecorder::setEnabled(bool enabled) {
  if (!ready_) {
    return;
  }
  enabled_ = enabled;
  // A failed write keeps the switch in force for this run; nothing more can be done here.
  (void)environment_.defaults->set(enabledDefaultsKey, enabled);
  // Dropping the old timer first keeps a repeated switch-on from leaving two tick chains running.
  if (timer_) {
    timer_->cancel();
    timer_.reset();
  }
  if (!enabled) {
    // The gap closes the recording before the save, so the stored archive shows where it stopped.
    appendGap();
    persist();
    updateDemand();
    return;
  }
  updateDemand();
  appendGap();
  scheduleTick();
}

void MonitorHistoryRecorder::scheduleTick() {
  timer_ = environment_.mainQueue->postAfter(tickPeriod, [weak = weak_from_this()] {
    if (const auto self = weak.lock()) {
      // The next tick is armed before this one runs. A listener that switches recording off during
      // the tick then cancels the new timer; arming afterwards would start the chain again.
      self->scheduleTick();
      self->tick();
    }
  });
}

// Takes one frame and passes it through the engine and the follow-up of quit actions, then
// publishes and saves if due. While asleep or without a service it does nothing, but the timer
// goes on.
void MonitorHistoryRecorder::tick() {
  const auto service = monitor_.lock();
  if (!enabled_ || sleeping_ || !service) {
    return;
  }
  const Clock::WallTime time = now();
  MonitorHistoryFrame frame(service->snapshot(), time, false);
  const bool opened = engine_.append(frame);
  if (opened) {
    boostUntil_ = time + incidentBoost;
  }
  followUpActions(frame, time);
  // Publishing raises archiveRevision_, so it comes before persist: a save pass that noted the
  // older number would have its result taken for stale.
  publish();
  updateDemand();
  // A newly opened event is saved at once instead of waiting for the routine spacing.
  if (opened || time - lastSave_ >= routineSaveSpacing) {
    persist();
  }
}

// Collects after-frames for an observed action and settles its outcome once it is old enough. The
// frame is added before the decision, so the deciding tick can still contribute one; after that
// the record is skipped.
void MonitorHistoryRecorder::followUpActions(const MonitorHistoryFrame& frame,
                                             Clock::WallTime time) {
  for (MonitorActionRecord& record : engine_.archive.actions) {
    if (record.outcome != MonitorActionRecord::Outcome::observing) {
      continue;
    }
    const Clock::Duration age = time - record.time;
    if (age >= followUpFrom && age <= followUpUntil) {
      record.after.push_back(frame);
    }
    if (age >= outcomeDecidedAt) {
      record.outcome = decideOutcome(record.target);
    }
  }
}

MonitorActionRecord::Outcome MonitorHistoryRecorder::decideOutcome(
    const MonitoredProcessIdentity& target) const {
  using Outcome = MonitorActionRecord::Outcome;
  if (const auto current = MonitoredProcessIdentity::read(target.pid, *environment_.processes)) {
    // The system can give a freed process number to a new process, so a process found under the
    // same pid counts as still running only if its identity matches too.
    return current->id() == target.id() ? Outcome::stillRunning : Outcome::identityChanged;
  }
  // Signal 0 sends nothing and only tests for existence. ESRCH means no such process; any other
  // result, such as EPERM for a process of another user, does not prove an exit.
  if (::kill(target.pid, 0) != 0 && errno == ESRCH) {
    return Outcome::exited;
  }
  return Outcome::unavailable;
}

// Puts a frame without readings into the history. The engine answers it by interrupting active
// incidents and observed actions and restarting both rules, so no condition is counted across the
// pause.
void MonitorHistoryRecorder::appendGap() {
  const MonitorSnapshot nothing = MonitorSnapshot::empty(now());
  engine_.append(MonitorHistoryFrame(nothing, now(), true));
  publish();
}

// Call after every change to the engine's archive: the raised revision tells a running save that
// its result is out of date, and listeners see the new copy because they are notified last.
void MonitorHistoryRecorder::publish() {
  ++archiveRevision_;
  archive_ = engine_.archive;
  changed.emit();
}

// Requests a save without ever running two passes at once. During a pass it only raises
// saveRevision_: if the pass noted 5 and three requests bring it to 8, finishSavePass starts one
// further pass that covers all three.
void MonitorHistoryRecorder::persist() {
  if (!storageWritable_) {
    return;
  }
  lastSave_ = now();
  ++saveRevision_;
  if (saveRunning_) {
    return;
  }
  saveRunning_ = true;
  runSavePass();
}

void MonitorHistoryRecorder::runSavePass() {
  const std::uint64_t notedSave = saveRevision_;
  const std::uint64_t notedArchive = archiveRevision_;
  MainQueue* mainQueue = environment_.mainQueue;
  storage_->save(engine_.archive, [weak = weak_from_this(), mainQueue, notedSave,
                                   notedArchive](Result<MonitorHistoryArchive> saved) {
    mainQueue->post([weak, notedSave, notedArchive, saved = std::move(saved)]() mutable {
      if (const auto self = weak.lock()) {
        self->finishSavePass(notedSave, notedArchive, std::move(saved));
      }
    });
  });
}

void MonitorHistoryRecorder::finishSavePass(std::uint64_t notedSave, std::uint64_t notedArchive,
                                            Result<MonitorHistoryArchive> saved) {
  if (saved) {
    // The saved archive is taken over only if nothing changed since the pass began; otherwise it
    // would wipe out frames, marks or actions added meanwhile.
    if (archiveRevision_ == notedArchive) {
      engine_.archive = std::move(*saved);
      publish();
    }
    storageFailed_ = false;
  } else {
    storageFailed_ = true;
  }
  changed.emit();
  // A failed pass is not repeated by itself; only a request made during the pass starts another.
  if (saveRevision_ != notedSave) {
    runSavePass();
    return;
  }
  // The flag is cleared and the waiting completion taken out before it runs, so it runs once and
  // finds no pass in progress.
  saveRunning_ = false;
  if (auto after = std::exchange(afterSaveLoop_, {})) {
    after();
  }
}

void MonitorHistoryRecorder::updateDemand() {
  const auto service = monitor_.lock();
  if (!service) {
    return;
  }
  const bool historyEnabled = enabled_ && !sleeping_;
  const bool historyBoosted = now() < boostUntil_;
  MonitorDemandState& demand = service->demand_;
  // Demand is applied only when one of the two flags changes. Nothing is scheduled for the end of
  // a boost; a later call, usually from the next tick, notices it.
  if (demand.historyEnabled != historyEnabled || demand.historyBoosted != historyBoosted) {
    demand.historyEnabled = historyEnabled;
    demand.historyBoosted = historyBoosted;
    service->applyDemand();
  }
}

void MonitorHistoryRecorder::setSleeping(bool sleeping) {
  sleeping_ = sleeping;
  // Going to sleep and waking each add a gap, so the time asleep is fenced on both sides and its
  // start is already saved before the machine stops.
  if (enabled_) {
    appendGap();
    persist();
  }
  // The service is told about sleep even when history is switched off.
  if (const auto service = monitor_.lock()) {
    service->demand_.sleeping = sleeping;
    service->applyDemand();
  }
  updateDemand();
}

void MonitorHistoryRecorder::setRetentionHours(int hours) {
  if (!ready_ || (hours != 6 && hours != 24 && hours != 72)) {
    return;
  }
  engine_.archive.retentionHours = hours;
  // A shorter period takes effect at once: going from 72 to 24 hours drops everything older than a
  // day, and choosing 72 again does not bring it back.
  engine_.archive.prune(now());
  publish();
  persist();
}

void MonitorHistoryRecorder::clear() {
  if (!ready_) {
    return;
  }
  storageWritable_ = true;
  const int retention = engine_.archive.retentionHours;
  // Replacing the whole engine also restarts both rules, so a load that began before the clearing
  // has to hold for its full time again. The retention period is a setting and is carried over.
  engine_ = MonitorHistoryEngine{};
  engine_.archive.retentionHours = retention;
  boostUntil_ = distantPast;
  // The raised revision also keeps a save already under way from bringing the cleared history
  // back.
  publish();
  updateDemand();
  persist();
}

// Needs running, awake recording; otherwise there is no value and nothing changes. The boost is
// set before updateDemand, which reads it.
std::optional<UUID> MonitorHistoryRecorder::mark() {
  if (!enabled_ || !ready_ || sleeping_) {
    return std::nullopt;
  }
  const Clock::WallTime time = now();
  const UUID id = engine_.mark(time);
  boostUntil_ = time + markBoost;
  publish();
  updateDemand();
  persist();
  return id;
}

void MonitorHistoryRecorder::recordAction(const UUID& eventID,
                                          const MonitoredProcessIdentity& target, bool cancelled) {
  using Outcome = MonitorActionRecord::Outcome;
  if (!ready_ || !enabled_ || sleeping_) {
    return;
  }
  const auto& actions = engine_.archive.actions;
  // Only one quit is followed at a time; a further request is ignored, without asking the process
  // to quit, until the first has an outcome.
  if (std::ranges::any_of(actions, [](const MonitorActionRecord& record) {
        return record.outcome == Outcome::observing;
      })) {
    return;
  }
  const auto& events = engine_.archive.events;
  // The event may have been pruned since it was shown, in which case nothing is requested or
  // recorded. The iterator is read again further down, so the event list must not change in
  // between.
  const auto event = std::ranges::find_if(
      events, [&](const MonitorHistoryEvent& candidate) { return candidate.id == eventID; });
  if (event == events.end()) {
    return;
  }
  const Clock::WallTime time = now();
  Outcome outcome = Outcome::cancelled;
  // A cancelled request is recorded as well, but the process is not asked to quit.
  if (!cancelled) {
    switch (environment_.requestExit(target)) {
      case MonitoredApplicationExit::Result::requested:
        outcome = Outcome::observing;
        break;
      case MonitoredApplicationExit::Result::identityChanged:
        outcome = Outcome::identityChanged;
        break;
      case MonitoredApplicationExit::Result::unavailable:
        outcome = Outcome::unavailable;
        break;
      case MonitoredApplicationExit::Result::rejected:
        outcome = Outcome::rejected;
        break;
    }
  }
  MonitorActionRecord record;
  record.eventID = eventID;
  record.target = target;
  record.time = time;
  record.outcome = outcome;
  record.wasAlreadyRecovered = event->state == MonitorHistoryEvent::State::recovered;
  for (const MonitorHistoryFrame& frame : engine_.archive.recent) {
    // Gap frames carry no readings and would add nothing to the comparison.
    if (!frame.gap && frame.time >= time - framesBeforeAction) {
      record.before.push_back(frame);
    }
  }
  engine_.archive.actions.push_back(std::move(record));
  // Only an accepted request has a follow-up that needs the boost.
  if (outcome == Outcome::observing) {
    boostUntil_ = time + quitBoost;
  }
  publish();
  updateDemand();
  persist();
}

// Ends recording in order: no more ticks, a closing gap, no more demand on the service, then the
// last save. A pass already running is waited for, so that the final save is written after it and
// includes the gap.
void MonitorHistoryRecorder::finishRecording(std::function<void()> done) {
  if (timer_) {
    timer_->cancel();
    timer_.reset();
  }
  if (enabled_) {
    appendGap();
  }
  if (const auto service = monitor_.lock()) {
    MonitorDemandState& demand = service->demand_;
    if (demand.historyEnabled || demand.historyBoosted) {
      demand.historyEnabled = false;
      demand.historyBoosted = false;
      service->applyDemand();
    }
  }
  if (saveRunning_) {
    // A second call while waiting must not drop the first caller's completion.
    afterSaveLoop_ = [this, earlier = std::move(afterSaveLoop_), done = std::move(done)]() mutable {
      if (earlier) {
        earlier();
      }
      finalSave(std::move(done));
    };
    return;
  }
  finalSave(std::move(done));
}

// Reports back through done in every case: when nothing may be written, after a failed save, and
// even if the recorder is gone by then. It is always posted to the main queue, so it never runs
// inside the caller's own call.
void MonitorHistoryRecorder::finalSave(std::function<void()> done) {
  if (!storageWritable_ || !ready_) {
    environment_.mainQueue->post(std::move(done));
    return;
  }
  MainQueue* mainQueue = environment_.mainQueue;
  storage_->save(engine_.archive, [weak = weak_from_this(), mainQueue,
                                   done = std::move(done)](Result<MonitorHistoryArchive> saved) {
    mainQueue->post([weak, done, saved = std::move(saved)]() mutable {
      if (const auto self = weak.lock()) {
        if (saved) {
          self->engine_.archive = std::move(*saved);
          self->publish();
        } else {
          self->storageFailed_ = true;
          self->changed.emit();
        }
      }
      done();
    });
  });
}

}  // namespace corvane
