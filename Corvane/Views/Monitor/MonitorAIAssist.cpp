// The status line's state: following the snapshot, the refresh and the polish by the assistant.
#include "Views/Monitor/MonitorAIAssist.hpp"

#include <chrono>
#include <utility>

#include <MonitorKit/Service/MonitorService.hpp>

#include "Foundation/Localization/L10n.hpp"
#include "Services/AI/AIClient.hpp"
#include "Services/AI/AISettingsStore.hpp"
#include "Services/AIReview/CleanupAIScan.hpp"

namespace corvane {
namespace {

// Forwards to the service without caching, so a snapshot is as current as the service at the time
// of the call.
class ServiceFeed final : public MonitorAIAssist::Feed {
 public:
  explicit ServiceFeed(MonitorService& service) : service_(service) {}
  [[nodiscard]] MonitorSnapshot snapshot() const override { return service_.snapshot(); }
  [[nodiscard]] Signal<const MonitorSnapshot&>& snapshotChanged() override {
    return service_.snapshotChanged;
  }

 private:
  MonitorService& service_;
};

}  // namespace

// The caller has to hold the returned pointer, because start() keeps it weakly; once it is
// released, currentSnapshot() finds nothing.
std::shared_ptr<MonitorAIAssist::Feed> MonitorAIAssist::Feed::of(MonitorService& service) {
  return std::make_shared<ServiceFeed>(service);
}

MonitorAIAssist::Environment MonitorAIAssist::Environment::application() {
  const CleanupAIScan::Environment shared = CleanupAIScan::Environment::application();
  return {.mainQueue = shared.mainQueue,
          .clock = std::make_shared<SystemClock>(),
          .loadSettings = shared.loadSettings,
          .chat = shared.chat,
          .defaults = &UserDefaults::standard(),
          .notifications = &NotificationCenter::shared()};
}

// self_ points back to this object and is the one lasting owner of that pointer; callbacks keep
// weak copies, which expire when the object is destroyed.
MonitorAIAssist::MonitorAIAssist(Environment environment)
    : environment_(std::move(environment)), self_(std::make_shared<MonitorAIAssist*>(this)) {}

// Asks both exchanges to stop but does not wait for them; a reply that still arrives finds its
// weak pointer expired and is dropped.
MonitorAIAssist::~MonitorAIAssist() {
  if (dashTask_) {
    dashTask_->request_stop();
  }
  if (ipTask_) {
    ipTask_->request_stop();
  }
}

MonitorAIAssist& MonitorAIAssist::shared() {
  static MonitorAIAssist instance(Environment::application());
  return instance;
}

bool MonitorAIAssist::isConfigured() const {
  return CleanupAIScan::isConfigured({.mainQueue = environment_.mainQueue,
                                      .loadSettings = environment_.loadSettings,
                                      .chat = environment_.chat});
}

std::optional<MonitorSnapshot> MonitorAIAssist::currentSnapshot() const {
  if (const std::shared_ptr<Feed> feed = monitor_.lock()) {
    return feed->snapshot();
  }
  return std::nullopt;
}

// Checked before a request and again when its reply arrives, since readings can go stale in
// between.
bool MonitorAIAssist::isPolishable(const MonitorSnapshot& snapshot) const {
  const Clock::WallTime now = environment_.clock->now();
  return snapshot.hasFreshCoreMetrics(now) && snapshot.systemDiskIsFresh(now);
}

void MonitorAIAssist::start(const std::shared_ptr<Feed>& feed) {
  if (started_ || !feed) {
    return;
  }
  started_ = true;
  monitor_ = feed;
  applyRuleDash(feed->snapshot());
  // Each new coarse key is delivered through the main queue, the first one (the current
  // snapshot's) included; a tick that arrives after the object is gone does nothing.
  const std::weak_ptr<MonitorAIAssist*> weakSelf = self_;
  const auto deliver = [this, weakSelf](const MonitorSnapshot& snapshot) {
    std::string key = tickKey(snapshot);
    if (key == lastTickKey_) {
      return;
    }
    // Stored before posting, so further snapshots with the same key queue no second tick. The tick
    // reads the snapshot current when it runs, not the one that caused it.
    lastTickKey_ = std::move(key);
    environment_.mainQueue->post([weakSelf] {
      if (const std::shared_ptr<MonitorAIAssist*> self = weakSelf.lock()) {
        (*self)->onSnapshotTick();
      }
    });
  };
  deliver(feed->snapshot());
  subscription_ = feed->snapshotChanged().connect(deliver);
  checkIPChange(false);
}

// Puts the rule line in place unless a polished line is showing; dashUsedAI_ has to be cleared
// first to replace that one, as refreshDashboard does when forced. Emits only when something
// changed.
void MonitorAIAssist::applyRuleDash(const MonitorSnapshot& snapshot) {
  std::string line = ruleDashLine(snapshot, environment_.clock->now());
  if (dashUsedAI_ && !dashLine_.empty()) {
    return;
  }
  if (line != dashLine_ || dashUsedAI_) {
    dashLine_ = std::move(line);
    dashUsedAI_ = false;
    changed.emit();
  }
}

void MonitorAIAssist::languageChanged() {
  const std::optional<MonitorSnapshot> snapshot = currentSnapshot();
  if (!snapshot || isDashLoading_) {
    return;
  }
  dashUsedAI_ = false;
  dashStaleNote_.reset();
  dashLine_ = ruleDashLine(*snapshot, environment_.clock->now());
  changed.emit();
}

void MonitorAIAssist::onSnapshotTick() {
  const std::optional<MonitorSnapshot> snapshot = currentSnapshot();
  if (!snapshot) {
    return;
  }
  std::string fingerprint = dashFingerprint(*snapshot, environment_.clock->now());
  if (fingerprint != lastDashFingerprint_) {
    // Recorded even during a polish; the line is left alone then, because finishDashAI itself
    // compares the reply's basis with the current snapshot.
    lastDashFingerprint_ = std::move(fingerprint);
    if (isDashLoading_) {
      return;
    }
    if (dashUsedAI_ && !dashLine_.empty()) {
      dashUsedAI_ = false;
      dashStaleNote_ = L10n::string("monitor.ai.stale_note");
      dashLine_ = ruleDashLine(*snapshot, environment_.clock->now());
      changed.emit();
    } else {
      applyRuleDash(*snapshot);
    }
  }
  checkIPChange(false);
}

void MonitorAIAssist::refreshDashboard(bool preferAI, bool force) {
  const std::optional<MonitorSnapshot> snapshot = currentSnapshot();
  if (!snapshot) {
    return;
  }
  // Clearing the flag first lets applyRuleDash replace a polished line; without force that line
  // stays.
  if (force && (dashUsedAI_ || dashStaleNote_)) {
    dashUsedAI_ = false;
    dashStaleNote_.reset();
    changed.emit();
  }
  applyRuleDash(*snapshot);
  if (!preferAI || !isConfigured() || !isPolishable(*snapshot)) {
    return;
  }
  // lastDashAIAt_ starts in the distant past, so the first unforced polish passes. Only an
  // accepted reply moves it: 60 seconds after one an unforced call stops here, at 90 it runs, and
  // a failed exchange starts no cooldown.
  const double elapsed =
      std::chrono::duration<double>(environment_.clock->now() - lastDashAIAt_).count();
  if (force || elapsed >= dashAICooldown) {
    runDashAI(*snapshot);
  }
}

void MonitorAIAssist::runDashAI(const MonitorSnapshot& snapshot) {
  // An earlier request is told to stop before emplace below replaces its source; its token then
  // marks a late reply as unwanted.
  if (dashTask_) {
    dashTask_->request_stop();
  }
  isDashLoading_ = true;
  const Clock::WallTime now = environment_.clock->now();
  std::string draft = ruleDashLine(snapshot, now);
  if (dashLine_.empty()) {
    dashLine_ = draft;
  }
  changed.emit();

  AIMessage message;
  message.role = AIMessage::Role::user;
  message.date = now;
  message.content = polishPrompt(draft, contextBrief(snapshot, now));
  AIClient::ChatRequest request{.messages = {std::move(message)},
                                .settings = environment_.loadSettings(),
                                .intensity = AIIntensity::light,
                                .systemExtra = polishSystemText(),
                                .rollingSummary = std::nullopt};
  CancellationSource& task = dashTask_.emplace();
  const CancellationToken token = task.get_token();
  const std::weak_ptr<MonitorAIAssist*> weakSelf = self_;
  MainQueue* queue = environment_.mainQueue;
  // The completion may run on any thread, so it touches nothing of the object and only posts. The
  // snapshot and the draft travel by value, because finishDashAI needs the basis the request was
  // made from.
  environment_.chat(
      std::move(request),
      [queue, weakSelf, token, snapshot, draft](AIClient::ChatResult result) {
        queue->post([weakSelf, token, snapshot, draft, result = std::move(result)] {
          const std::shared_ptr<MonitorAIAssist*> self = weakSelf.lock();
          if (!self) {
            return;
          }
          MonitorAIAssist& assist = **self;
          if (token.stop_requested()) {
            assist.isDashLoading_ = false;
            assist.changed.emit();
            return;
          }
          // Only the reply's text is used; actions parsed from it are not.
          assist.finishDashAI(snapshot, draft,
                              result ? std::optional<std::string>(result->content) : std::nullopt);
        });
      },
      token);
}

// Settles a finished polish: a failed one shows the draft, one whose basis moved on shows a fresh
// rule line, and otherwise the cleaned reply is shown and the cooldown begins.
void MonitorAIAssist::finishDashAI(const MonitorSnapshot& polished, const std::string& draft,
                                   std::optional<std::string> reply) {
  isDashLoading_ = false;
  const Clock::WallTime now = environment_.clock->now();
  if (!reply) {
    dashLine_ = draft;
    dashUsedAI_ = false;
    dashStaleNote_.reset();
    changed.emit();
    return;
  }
  // Both fingerprints are computed with the same time, so a difference comes from the snapshots
  // and not from the time the exchange took.
  const std::string polishedFingerprint = dashFingerprint(polished, now);
  if (const std::optional<MonitorSnapshot> current = currentSnapshot()) {
    if (!isPolishable(*current) || dashFingerprint(*current, now) != polishedFingerprint) {
      dashLine_ = ruleDashLine(*current, now);
      dashUsedAI_ = false;
      changed.emit();
      return;
    }
  }
  std::string line = sanitizeOneLine(*reply);
  // A reply with nothing left after cleaning falls back to the draft, yet counts as polished and
  // starts the cooldown.
  dashLine_ = line.empty() ? draft : std::move(line);
  dashUsedAI_ = true;
  dashStaleNote_.reset();
  lastDashAIAt_ = now;
  // The next tick with this fingerprint then leaves the polished line alone instead of marking it
  // outdated.
  lastDashFingerprint_ = polishedFingerprint;
  changed.emit();
}

}  // namespace corvane
