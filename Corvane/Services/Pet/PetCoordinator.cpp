/*
 * Decides the pet's mood and when it speaks, from the state of the health scan, the cleanup, the
 * navigator, the chat and a system monitor. Changes in health, cleanup and monitor are queued as
 * refresh(), which updates the pressure clock, then the mood, then looks for a finished scan.
 * Remarks come from mood and scan changes and a repeating timer through trySpeak, or directly
 * through announce; both end in showBanter, which shows one line and schedules its removal.
 * Delayed work holds only a weak reference to the coordinator.
 */
#include "Services/Pet/PetCoordinator.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include <PlatformKit/Text.hpp>

#include "Foundation/Localization/AppLanguage.hpp"
#include "Services/Diagnostic/HealthThresholds.hpp"

namespace corvane {
namespace {

// Seconds. The least gap before an unforced remark, and also between remarks about two different
// findings.
constexpr double speechSpacing = 55;
constexpr double sameFindingSpacing = 180;
constexpr double factSpacing = 300;
constexpr double bubbleSeconds = 8;
constexpr double setupHintSeconds = 2.2;

// The integer part, 0 for a value that is not finite.
long long integerPart(double value) {
  if (!std::isfinite(value)) {
    return 0;
  }
  return static_cast<long long>(std::clamp(std::trunc(value), -1e15, 1e15));
}

const char* word(bool value) {
  return value ? "true" : "false";
}

double cpuUsage(const MonitorSnapshot& snapshot) {
  return snapshot.cpu.has_value() ? snapshot.cpu->totalUsage : 0;
}

// Counts all that is not free as used: a total of 16 with 4 free gives 0.75. Missing data or a
// zero total gives 0 instead of a division by zero.
double memoryFraction(const MonitorSnapshot& snapshot) {
  if (!snapshot.ram.has_value() || !(snapshot.ram->total > 0)) {
    return 0;
  }
  return (snapshot.ram->total - snapshot.ram->free) / snapshot.ram->total;
}

bool memoryPressed(const MonitorSnapshot& snapshot, Clock::WallTime at) {
  return snapshot.ramIsFresh(at) && HealthThresholds::isMemoryPressureElevated(snapshot.ram);
}

bool diskTight(const MonitorSnapshot& snapshot, Clock::WallTime at) {
  return snapshot.systemDiskIsFresh(at) && HealthThresholds::isSystemDiskTight(snapshot.disks);
}

}  // namespace

PetCoordinatorEnvironment PetCoordinatorEnvironment::application() {
  static const SystemClock clock;
  return {PetServiceSources::health(),
          PetServiceSources::cleanup(),
          PetServiceSources::navigator(),
          MainQueue::shared(),
          clock,
          RandomSource::system(),
          UserDefaults::standard(),
          [] {
            return currentAppLanguage() == AppLanguage::english ? PetBanterLanguage::english
                                                                : PetBanterLanguage::chinese;
          }};
}

// self_ owns only a pointer back to this object. Tasks hold it weakly, so a queued task neither
// keeps the coordinator alive nor runs its work after it is gone.
PetCoordinator::PetCoordinator(PetCoordinatorEnvironment environment)
    : environment_(std::move(environment)), self_(std::make_shared<PetCoordinator*>(this)) {}

PetCoordinator::~PetCoordinator() {
  banterLoopTask_.cancel();
  setupHintTask_.cancel();
  displayTask_.cancel();
  subscriptions_.clear();
  // Makes lock() fail in callbacks that are still waiting in the queue.
  self_.reset();
}

// Sums up a snapshot in steps of 5% and two flags, so small movements give the same text. A cpu of
// 0.43 gives 8.6 and so 8, memory at 0.75 gives 15: "8|15|false|false". A cpu of 0.46 would give 9
// and a new key.
std::string PetCoordinator::changeKey(const MonitorSnapshot& snapshot, Clock::WallTime at) {
  const long long cpu = integerPart(cpuUsage(snapshot) * 20);
  const long long ram = integerPart(memoryFraction(snapshot) * 20);
  return std::to_string(cpu) + "|" + std::to_string(ram) + "|" + word(memoryPressed(snapshot, at)) +
         "|" + word(diskTight(snapshot, at));
}

MainQueue::Scheduled PetCoordinator::after(double seconds,
                                           std::function<void(PetCoordinator&)> task) {
  const auto delay = std::chrono::duration_cast<Clock::Duration>(
      std::chrono::duration<double>(std::max(0.0, seconds)));
  return environment_.queue.postAfter(
      delay, [weak = std::weak_ptr<PetCoordinator*>(self_), task = std::move(task)] {
        if (const auto self = weak.lock()) {
          task(**self);
        }
      });
}

// May be called again: old subscriptions are dropped first, and the cleared key lets the new
// monitor's first snapshot through.
void PetCoordinator::start(std::weak_ptr<PetMonitorSource> monitor) {
  monitor_ = std::move(monitor);
  subscriptions_.clear();
  lastChangeKey_.reset();
  const std::weak_ptr<PetCoordinator*> weak = self_;
  const auto postRefresh = [this, weak] {
    environment_.queue.post([weak] {
      if (const auto self = weak.lock()) {
        (*self)->refresh();
      }
    });
  };
  subscriptions_.push_back(environment_.health.observe(postRefresh));
  subscriptions_.push_back(environment_.cleanup.observe(postRefresh));
  if (const auto source = monitor_.lock()) {
    subscriptions_.push_back(
        source->observe([this, weak, postRefresh](const MonitorSnapshot& snapshot) {
          if (weak.expired()) {
            return;
          }
          std::string key = changeKey(snapshot, environment_.clock.now());
          // A snapshot that falls in the same steps as the last one causes no refresh.
          if (key == lastChangeKey_) {
            return;
          }
          lastChangeKey_ = std::move(key);
          postRefresh();
        }));
  }
  refresh();
  startBanterLoopIfNeeded();
  if (aiOff_) {
    setupHintTask_.cancel();
    setupHintTask_ = after(setupHintSeconds, [](PetCoordinator& self) {
      // Both conditions are tested again on firing, since AI may have been switched on or the chat
      // opened during the 2.2 seconds.
      if (self.aiOff_ && !self.isChatOpen_) {
        self.announce(self.setupHintLine());
      }
    });
  }
}

void PetCoordinator::stop() {
  banterLoopRunning_ = false;
  // A step that still fires carries the old number and gives up, even if the loop has been started
  // again meanwhile.
  ++banterLoopId_;
  banterLoopTask_.cancel();
  setupHintTask_.cancel();
  displayTask_.cancel();
  subscriptions_.clear();
  monitor_.reset();
}

void PetCoordinator::setAIOff(bool off) {
  const bool wasOff = aiOff_;
  if (aiOff_ != off) {
    aiOff_ = off;
    changed_.emit(Property::aiOff);
  }
  refresh();
  if (off && !wasOff && !isChatOpen_) {
    announce(setupHintLine());
  }
}

// Passes over the spacing and the draw of trySpeak, yet showBanter still records the time, so
// unforced remarks then wait 55 seconds. A line already on show is ignored and its time is not
// extended.
void PetCoordinator::announce(std::string_view line) {
  std::string trimmed = Text::trimmingWhitespaceAndNewlines(line);
  if (trimmed.empty() || isChatOpen_ || banterLine_ == trimmed) {
    return;
  }
  showBanter(std::move(trimmed), environment_.clock.now());
}

void PetCoordinator::clearBanter() {
  displayTask_.cancel();
  setBanterLine(std::nullopt);
}

void PetCoordinator::setChatOpen(bool open) {
  if (isChatOpen_ != open) {
    isChatOpen_ = open;
    changed_.emit(Property::isChatOpen);
  }
}

void PetCoordinator::setAISending(bool sending) {
  if (isAISending_ != sending) {
    isAISending_ = sending;
    changed_.emit(Property::isAISending);
  }
}

void PetCoordinator::refresh() {
  // One time serves the clock and the mood. The pressure clock goes first because resolveMood
  // reads it, and the report goes last so that a remark it prompts sees the new mood.
  const Clock::WallTime now = environment_.clock.now();
  updatePressureClock(now);
  applyMood(resolveMood(now), now);
  maybeAnnounceOnReportChange();
}

double PetCoordinator::secondsSince(const Optional& since, Clock::WallTime now) const {
  if (!since.has_value()) {
    // What never happened counts as infinitely long ago, so a first remark passes its spacing.
    // Code that measures sustained pressure must therefore check for a value first.
    return std::numeric_limits<double>::infinity();
  }
  return std::chrono::duration<double>(now - *since).count();
}

std::shared_ptr<PetMonitorSource> PetCoordinator::liveMonitor() const {
  return monitor_.lock();
}

void PetCoordinator::updatePressureClock(Clock::WallTime now) {
  const auto monitor = liveMonitor();
  if (monitor == nullptr) {
    monitorHighSince_.reset();
    return;
  }
  const MonitorSnapshot& snapshot = monitor->snapshot();
  // Processor, memory and disk share one start time, so pressure that passes from one to another
  // without a gap seen here goes on counting.
  const bool pressure = (snapshot.cpuIsFresh(now) && snapshot.cpu->totalUsage >= 0.85) ||
                        memoryPressed(snapshot, now) || diskTight(snapshot, now);
  if (!pressure) {
    monitorHighSince_.reset();
  } else if (!monitorHighSince_.has_value()) {
    monitorHighSince_ = now;
  }
}

// The first match wins: work in progress, then a message being sent, then an open chat, and only
// then alert. An open chat therefore stays happy even with high findings.
PetMood PetCoordinator::resolveMood(Clock::WallTime now) const {
  if (environment_.health.isScanning() || environment_.cleanup.isBusy()) {
    return PetMood::scan;
  }
  if (isAISending_) {
    return PetMood::talk;
  }
  if (isChatOpen_) {
    return PetMood::happy;
  }
  const bool sustainedPressure =
      monitorHighSince_.has_value() && secondsSince(monitorHighSince_, now) >= monitorSustain;
  if (environment_.health.report().highCount() > 0 || sustainedPressure ||
      environment_.navigator.pendingUninstallPath().has_value()) {
    return PetMood::alert;
  }
  return PetMood::idle;
}

void PetCoordinator::applyMood(PetMood next, Clock::WallTime now) {
  if (next == mood_) {
    return;
  }
  const auto immediate = [](PetMood mood) {
    return mood == PetMood::talk || mood == PetMood::scan;
  };
  // Entering or leaving talk or scan skips the hold. Other changes that come too soon are dropped,
  // not queued; a later refresh() works the mood out anew.
  if (!immediate(next) && !immediate(mood_) && lastMood_ != next &&
      secondsSince(lastMoodChangeAt_, now) < moodMinHold) {
    return;
  }
  const PetMood previous = lastMood_;
  mood_ = next;
  lastMood_ = next;
  lastMoodChangeAt_ = now;
  changed_.emit(Property::mood);
  // A draw below 0.7 only earns an attempt, as trySpeak(false) still applies its spacing and its
  // own draw. The mood is already set by now because the remark may depend on it.
  if (previous != next && (next == PetMood::scan || next == PetMood::alert) &&
      environment_.random.unit() < 0.7) {
    trySpeak(false);
  }
}

void PetCoordinator::maybeAnnounceOnReportChange() {
  const DiagnosticReport& report = environment_.health.report();
  const bool scanning = environment_.health.isScanning();
  // Joins the finding ids, the high count and the scan flag: findings a and b, one of them high,
  // during a scan give "a,b|1|true".
  std::string signature;
  for (std::size_t index = 0; index < report.findings.size(); ++index) {
    if (index > 0) {
      signature += ",";
    }
    signature += report.findings[index].id;
  }
  signature += "|" + std::to_string(report.highCount()) + "|" + word(scanning);
  if (signature == lastReportSignature_) {
    return;
  }
  // The old text's ending tells whether the last recorded state was a scan, so it must be read
  // before the new text replaces it.
  const bool wasScanning = lastReportSignature_.ends_with("|true");
  lastReportSignature_ = std::move(signature);
  if (wasScanning && !scanning && (report.highCount() > 0 || report.warnCount() > 0)) {
    trySpeak(true);
  }
}

void PetCoordinator::startBanterLoopIfNeeded() {
  if (banterLoopRunning_) {
    return;
  }
  banterLoopRunning_ = true;
  banterLoopTask_.cancel();
  scheduleBanterStep(environment_.random.between(10, 20), banterLoopId_);
}

void PetCoordinator::scheduleBanterStep(double delaySeconds, std::uint64_t loopId) {
  banterLoopTask_ = after(delaySeconds, [loopId](PetCoordinator& self) {
    // Each step schedules the next, so a step refused here ends its chain.
    if (!self.banterLoopRunning_ || self.banterLoopId_ != loopId) {
      return;
    }
    self.trySpeak(false);
    self.scheduleBanterStep(self.environment_.random.between(45, 90), loopId);
  });
}

// Null when nothing ranks above info. The pointer leads into the report's findings, so it must be
// used before they change.
const DiagnosticFinding* PetCoordinator::topFinding() const {
  const DiagnosticFinding* top = nullptr;
  for (const DiagnosticFinding& finding : environment_.health.report().findings) {
    if (finding.severity == FindingSeverity::info) {
      continue;
    }
    // The first of the highest severity, as a stable sort would leave it.
    if (top == nullptr || finding.severity > top->severity) {
      top = &finding;
    }
  }
  return top;
}

// After a remark about one finding, another may follow at 55 seconds but the same one only at 180.
// Just the last finding's id is remembered.
bool PetCoordinator::canSpeakFinding(const DiagnosticFinding& finding, Clock::WallTime now) const {
  const double spacing = lastFindingKey_ == finding.id ? sameFindingSpacing : speechSpacing;
  return secondsSince(lastFindingAt_, now) >= spacing;
}

std::string PetCoordinator::setupHintLine() {
  return PetBanter::randomLine(PetBanter::lineAISetupPool(environment_.language()),
                               environment_.random);
}

// `force` passes over the 55 seconds and the draw, but not an open chat or the separate spacing of
// findings, cleanup and pressure. Topics are tried in order and the first that applies is used.
void PetCoordinator::trySpeak(bool force) {
  if (isChatOpen_) {
    return;
  }
  const Clock::WallTime now = environment_.clock.now();
  if (!force &&
      (secondsSince(lastBanterAt_, now) < speechSpacing || environment_.random.unit() >= 0.4)) {
    return;
  }
  const PetBanterLanguage language = environment_.language();
  enum class Kind { finding, cleanup, pressure, other } kind = Kind::other;
  std::string line;
  std::string findingId;
  const DiagnosticFinding* top = topFinding();
  const auto monitor = liveMonitor();
  const std::uint64_t reclaimable = environment_.cleanup.totalBytes();
  if (top != nullptr && canSpeakFinding(*top, now)) {
    line = PetBanter::line(*top, language);
    // Copied because showBanter notifies observers before the id is stored, and `top` leads into
    // the report.
    findingId = top->id;
    kind = Kind::finding;
  } else if (aiOff_) {
    // With AI off only a finding goes before the setup hint, and the topics below are not reached.
    line = PetBanter::randomLine(PetBanter::lineAISetupPool(language), environment_.random);
  } else if (reclaimable >= cleanupBytesThreshold &&
             secondsSince(lastCleanupSpeakAt_, now) >= factSpacing) {
    line = PetBanter::lineCleanup(reclaimable, language);
    kind = Kind::cleanup;
  } else if (monitorHighSince_.has_value() &&
             secondsSince(monitorHighSince_, now) >= monitorSustain &&
             secondsSince(lastMonitorSpeakAt_, now) >= factSpacing) {
    // The monitor may have gone since the last refresh while the start time is still set; the
    // empty snapshot then supplies the values.
    const MonitorSnapshot empty;
    const MonitorSnapshot& snapshot = monitor != nullptr ? monitor->snapshot() : empty;
    line = PetBanter::lineMonitorPressure(cpuUsage(snapshot), memoryFraction(snapshot),
                                          memoryPressed(snapshot, now), language);
    kind = Kind::pressure;
  } else if (const auto name = environment_.navigator.pendingUninstallName()) {
    line = PetBanter::linePendingUninstall(*name, language);
  } else if (environment_.navigator.pendingUninstallPath().has_value()) {
    line = PetBanter::linePendingUninstall(
        language == PetBanterLanguage::chinese ? "应用" : "an app", language);
  } else {
    line = PetBanter::line(mood_, environment_.health.report().highCount(), language,
                           {environment_.random, environment_.defaults, environment_.clock});
  }
  showBanter(std::move(line), now);
  switch (kind) {
    case Kind::finding:
      lastFindingKey_ = std::move(findingId);
      lastFindingAt_ = now;
      break;
    case Kind::cleanup:
      lastCleanupSpeakAt_ = now;
      break;
    case Kind::pressure:
      lastMonitorSpeakAt_ = now;
      break;
    case Kind::other:
      break;
  }
}

void PetCoordinator::showBanter(std::string line, Clock::WallTime now) {
  // The number ties the removal to this line, so a late task cannot clear a newer one.
  const std::uint64_t displayId = ++banterDisplayId_;
  lastBanterAt_ = now;
  setBanterLine(std::move(line));
  displayTask_.cancel();
  displayTask_ = after(bubbleSeconds, [displayId](PetCoordinator& self) {
    if (self.banterDisplayId_ == displayId) {
      self.setBanterLine(std::nullopt);
    }
  });
}

void PetCoordinator::setBanterLine(std::optional<std::string> line) {
  if (banterLine_ == line) {
    return;
  }
  banterLine_ = std::move(line);
  changed_.emit(Property::banterLine);
}

}  // namespace corvane
