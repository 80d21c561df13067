// The monitor's one-line status: a line built by fixed rules from the monitor's snapshot, which the
// assistant may rewrite into one friendly sentence (at most once per 90 seconds unless asked
// for). Once started it follows the snapshot by itself: a coarse change of the reading recomputes
// the rule line and marks a rewritten line whose basis moved on as outdated.
//
// Its second half announces each new change of the public address once, also across restarts
// (the announced change's id is kept in the user defaults): a notice for the network pane, the
// in-process notification `ipExitChangedNotification` with "line" and "to", and with a working
// assistant a rewrite of the notice that is posted again.
//
// Main thread only. The rule line, the change keys, the brief for the model and the reply's
// cleaning are pure functions; everything the object reaches (queue, clock, settings, the
// exchange) comes in through `Environment`.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <MonitorKit/Service/MonitorSnapshot.hpp>
#include <PlatformKit/Cancellation.hpp>
#include <PlatformKit/Clock.hpp>
#include <PlatformKit/MainQueue.hpp>
#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/Signal.hpp>
#include <PlatformKit/UUID.hpp>
#include <PlatformKit/UserDefaults.hpp>

#include "Services/AI/AIChatEnvironment.hpp"
#include "Services/AI/AISettings.hpp"

namespace corvane {

class MonitorService;

class MonitorAIAssist {
 public:
  static constexpr double dashAICooldown = 90;
  static constexpr std::size_t maxLineCharacters = 80;
  // Posted with the user-info texts "line" (the notice as shown) and "to" (the new address).
  static constexpr std::string_view ipExitChangedNotification = "Corvane.monitorIPExitChanged";
  static constexpr std::string_view announcedChangeIDKey = "monitor.ai.lastAnnouncedChangeID";
  static constexpr std::string_view announcedIPKey = "monitor.ai.lastAnnouncedPublicIP";

  // What the status line follows: the current snapshot and its change signal. The assistant keeps
  // only a weak reference, so a feed that goes away ends the following.
  class Feed {
   public:
    virtual ~Feed() = default;
    [[nodiscard]] virtual MonitorSnapshot snapshot() const = 0;
    [[nodiscard]] virtual Signal<const MonitorSnapshot&>& snapshotChanged() = 0;

    // `service` as a feed; it must outlive the feed.
    [[nodiscard]] static std::shared_ptr<Feed> of(MonitorService& service);
  };

  struct Environment {
    MainQueue* mainQueue = nullptr;
    std::shared_ptr<const Clock> clock;
    // The stored assistant settings, read afresh on each use.
    std::function<AISettings()> loadSettings;
    // One chat-completions exchange; its completion may run on any thread.
    AIChatEnvironment::Chat chat;
    // Where the announced change is remembered and announced; null: the standard defaults and
    // the shared centre. Both must outlive the assistant.
    UserDefaults* defaults = nullptr;
    NotificationCenter* notifications = nullptr;

    // The shared main queue, the system clock, the settings store and the real client.
    [[nodiscard]] static Environment application();
  };

  explicit MonitorAIAssist(Environment environment);
  MonitorAIAssist(const MonitorAIAssist&) = delete;
  MonitorAIAssist& operator=(const MonitorAIAssist&) = delete;
  ~MonitorAIAssist();

  // The one instance of the application, on `Environment::application()`.
  [[nodiscard]] static MonitorAIAssist& shared();

  // Begins following `feed`; only the first call has an effect.
  void start(const std::shared_ptr<Feed>& feed);
  // Recomputes the line; with `preferAI` and a working configuration, polishes it when forced or
  // when the cooldown has passed. Does nothing before `start`.
  void refreshDashboard(bool preferAI, bool force);

  // The interface language changed: the line (a polish or stale note too, which are in the old
  // language) becomes the rule line in the new one. Does nothing before `start` or while a
  // polish is under way.
  void languageChanged();

  [[nodiscard]] const std::string& dashLine() const { return dashLine_; }
  [[nodiscard]] bool dashUsedAI() const { return dashUsedAI_; }
  [[nodiscard]] const std::optional<std::string>& dashStaleNote() const { return dashStaleNote_; }
  [[nodiscard]] bool isDashLoading() const { return isDashLoading_; }
  [[nodiscard]] bool isStarted() const { return started_; }

  // Recomputes the notice of the newest address change; with `preferAI` and a working
  // configuration, rewrites it (keeping the shown notice meanwhile), else shows the rule notice
  // and checks for a change not yet announced. Does nothing without a change.
  void refreshIPTip(bool preferAI);
  [[nodiscard]] const std::optional<std::string>& ipTip() const { return ipTip_; }
  [[nodiscard]] bool ipTipUsedAI() const { return ipTipUsedAI_; }
  [[nodiscard]] bool isIPLoading() const { return isIPLoading_; }
  // Whether the assistant may be used now (settings read afresh).
  [[nodiscard]] bool isConfigured() const;
  // Emitted on the main thread after any published field changed.
  Signal<> changed;

  // The rule line of `snapshot` as of `now`, in the interface language.
  [[nodiscard]] static std::string ruleDashLine(const MonitorSnapshot& snapshot,
                                                Clock::WallTime now);
  // The coarse key that filters the snapshot stream.
  [[nodiscard]] static std::string tickKey(const MonitorSnapshot& snapshot);
  // The key under which a polished line stays valid.
  [[nodiscard]] static std::string dashFingerprint(const MonitorSnapshot& snapshot,
                                                   Clock::WallTime now);
  // The facts the model may use, one per line.
  [[nodiscard]] static std::string contextBrief(const MonitorSnapshot& snapshot,
                                                Clock::WallTime now);
  // One display line of at most 80 characters from a model's reply.
  [[nodiscard]] static std::string sanitizeOneLine(std::string_view text);
  // The user prompt and the system text of a polish of `draft`.
  [[nodiscard]] static std::string polishPrompt(std::string_view draft, std::string_view brief);
  [[nodiscard]] static std::string polishSystemText();
  // The rule notice of a change from `from` to `to`; the place form when `place` is not empty.
  [[nodiscard]] static std::string ruleIPLine(std::string_view from, std::string_view to,
                                              const std::optional<std::string>& place);
  // The user prompt and the system text of a rewrite of the notice `rule`.
  [[nodiscard]] static std::string ipPolishPrompt(std::string_view from, std::string_view to,
                                                  const std::optional<std::string>& place,
                                                  std::string_view rule);
  [[nodiscard]] static std::string ipPolishSystemText();

 private:
  // The newest recorded change of the address (both addresses known), with its place and notice.
  struct IPChange {
    UUID id;
    std::string from;
    std::string to;
    std::optional<std::string> place;
    std::string rule;
  };

  [[nodiscard]] std::optional<IPChange> currentIPChange() const;
  void checkIPChange(bool force);
  void presentIPChange(const IPChange& change, bool preferAI);
  void runIPAI(const IPChange& change);
  void postIPChange(const std::string& line, const std::string& to) const;
  [[nodiscard]] UserDefaults& defaults() const;

  void applyRuleDash(const MonitorSnapshot& snapshot);
  void onSnapshotTick();
  void runDashAI(const MonitorSnapshot& snapshot);
  void finishDashAI(const MonitorSnapshot& polished, const std::string& draft,
                    std::optional<std::string> reply);
  [[nodiscard]] std::optional<MonitorSnapshot> currentSnapshot() const;
  [[nodiscard]] bool isPolishable(const MonitorSnapshot& snapshot) const;

  Environment environment_;
  std::string dashLine_;
  bool dashUsedAI_ = false;
  std::optional<std::string> dashStaleNote_;
  bool isDashLoading_ = false;
  std::weak_ptr<Feed> monitor_;
  Connection subscription_;
  std::string lastTickKey_;
  std::optional<CancellationSource> dashTask_;
  std::string lastDashFingerprint_;
  Clock::WallTime lastDashAIAt_ = distantPast;
  bool started_ = false;
  std::optional<std::string> ipTip_;
  bool ipTipUsedAI_ = false;
  bool isIPLoading_ = false;
  std::optional<CancellationSource> ipTask_;
  std::optional<UUID> lastAnnouncedChangeID_;
  // Lets queued ticks and replies find out whether the object still exists.
  std::shared_ptr<MonitorAIAssist*> self_;
};

}  // namespace corvane
