// Decides what the desktop pet feels and says: one mood from the health scan, the cleanup service
// and the monitor, held against flicker, and now and then a one-line remark in its bubble. Main
// thread only; every wait is a delayed task of the main queue that holds the coordinator weakly.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <PlatformKit/Clock.hpp>
#include <PlatformKit/MainQueue.hpp>
#include <PlatformKit/Signal.hpp>
#include <PlatformKit/UserDefaults.hpp>

#include "Services/Pet/PetBanter.hpp"
#include "Services/Pet/PetCoordinatorSources.hpp"
#include "Services/Pet/PetMood.hpp"
#include "Services/Pet/RandomSource.hpp"

namespace corvane {

struct PetCoordinatorEnvironment {
  PetHealthSource& health;
  PetCleanupSource& cleanup;
  PetNavigatorSource& navigator;
  MainQueue& queue;
  const Clock& clock;
  RandomSource& random;
  UserDefaults& defaults;
  std::function<PetBanterLanguage()> language;

  // The shared services, queue, clock and defaults, the system's random numbers and the
  // interface language.
  [[nodiscard]] static PetCoordinatorEnvironment application();
};

class PetCoordinator {
 public:
  // The published state, named in `changed()` whenever it changes.
  enum class Property { mood, banterLine, isChatOpen, isAISending, aiOff };

  static constexpr double moodMinHold = 0.45;
  static constexpr double monitorSustain = 20;
  static constexpr std::uint64_t cleanupBytesThreshold = 500'000'000;

  explicit PetCoordinator(PetCoordinatorEnvironment environment);
  PetCoordinator(const PetCoordinator&) = delete;
  PetCoordinator& operator=(const PetCoordinator&) = delete;
  ~PetCoordinator();

  // Subscribes to the three sources (replacing earlier subscriptions), refreshes and starts the
  // speech loop unless it runs; with the assistant off, the set-up hint follows 2.2 s later.
  void start(std::weak_ptr<PetMonitorSource> monitor);
  // Ends the loop, the hint and the bubble's hiding, drops the subscriptions and the monitor;
  // the mood and the bubble stay.
  void stop();
  void setAIOff(bool off);
  // Shows an outside line at once, trimmed; ignored when blank, while the chat is open or when
  // the bubble shows the same text.
  void announce(std::string_view line);
  void clearBanter();
  void refresh();

  // Set by the overlay, which then calls `refresh()`.
  void setChatOpen(bool open);
  void setAISending(bool sending);

  [[nodiscard]] PetMood mood() const { return mood_; }
  [[nodiscard]] const std::optional<std::string>& banterLine() const { return banterLine_; }
  [[nodiscard]] bool isChatOpen() const { return isChatOpen_; }
  [[nodiscard]] bool isAISending() const { return isAISending_; }
  [[nodiscard]] bool aiOff() const { return aiOff_; }
  [[nodiscard]] Signal<Property>& changed() { return changed_; }

  // The monitor's change key "c|r|m|d" at `at`; a reading that is not finite counts as 0.
  [[nodiscard]] static std::string changeKey(const MonitorSnapshot& snapshot, Clock::WallTime at);

 private:
  using Optional = std::optional<Clock::WallTime>;

  [[nodiscard]] double secondsSince(const Optional& since, Clock::WallTime now) const;
  [[nodiscard]] std::shared_ptr<PetMonitorSource> liveMonitor() const;
  [[nodiscard]] PetMood resolveMood(Clock::WallTime now) const;
  void updatePressureClock(Clock::WallTime now);
  void applyMood(PetMood next, Clock::WallTime now);
  void maybeAnnounceOnReportChange();
  void startBanterLoopIfNeeded();
  void scheduleBanterStep(double delaySeconds, std::uint64_t loopId);
  void trySpeak(bool force);
  [[nodiscard]] const DiagnosticFinding* topFinding() const;
  [[nodiscard]] bool canSpeakFinding(const DiagnosticFinding& finding, Clock::WallTime now) const;
  [[nodiscard]] std::string setupHintLine();
  void showBanter(std::string line, Clock::WallTime now);
  void setBanterLine(std::optional<std::string> line);
  // Runs `task` after `seconds` unless this coordinator is gone by then.
  MainQueue::Scheduled after(double seconds, std::function<void(PetCoordinator&)> task);

  PetCoordinatorEnvironment environment_;
  PetMood mood_ = PetMood::idle;
  std::optional<std::string> banterLine_;
  bool isChatOpen_ = false;
  bool isAISending_ = false;
  bool aiOff_ = false;
  std::weak_ptr<PetMonitorSource> monitor_;
  std::vector<Connection> subscriptions_;
  std::optional<std::string> lastChangeKey_;
  bool banterLoopRunning_ = false;
  std::uint64_t banterLoopId_ = 0;
  MainQueue::Scheduled banterLoopTask_;
  MainQueue::Scheduled setupHintTask_;
  MainQueue::Scheduled displayTask_;
  std::uint64_t banterDisplayId_ = 0;
  Optional lastBanterAt_;
  std::optional<std::string> lastFindingKey_;
  Optional lastFindingAt_;
  Optional monitorHighSince_;
  Optional lastMonitorSpeakAt_;
  Optional lastCleanupSpeakAt_;
  std::string lastReportSignature_;
  PetMood lastMood_ = PetMood::idle;
  Optional lastMoodChangeAt_;
  Signal<Property> changed_;
  // Tasks and subscriptions hold this weakly.
  std::shared_ptr<PetCoordinator*> self_;
};

}  // namespace corvane
