// The application's one health scan: it holds a diagnostic sampling demand on the monitor while
// it measures junk and the Trash with a junk scanner of its own and lists the installed
// applications, has the rules turn that evidence into a report, optionally adds the assistant's
// narrative and findings, publishes and records the result and answers its caller with a chat
// result. Between scans it keeps the published report current against new snapshots.
//
// Bound to the main thread: every member is called there and every change of the published state
// is announced there through `changed()`. The junk scan and the application listing run on
// threads of their own and report back through the main queue, where a scan generation drops
// the work of a scan that a newer one overtook (its completion is still called). A service that
// is destroyed stops its threads and calls no completion that is still pending.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <CleanupKit/Apps/InstalledApp.hpp>
#include <CleanupKit/Junk/CleanupService.hpp>
#include <PlatformKit/Cancellation.hpp>
#include <PlatformKit/Clock.hpp>
#include <PlatformKit/MainQueue.hpp>
#include <PlatformKit/MainThreadHandle.hpp>
#include <PlatformKit/Signal.hpp>

#include "Services/AI/AIClientError.hpp"
#include "Services/Diagnostic/DiagnosticAssistant.hpp"
#include "Services/Diagnostic/DiagnosticChatResult.hpp"
#include "Services/Diagnostic/DiagnosticEnvironment.hpp"
#include "Services/Diagnostic/DiagnosticMonitor.hpp"
#include "Services/Diagnostic/DiagnosticReport.hpp"
#include "Services/Diagnostic/DiagnosticScanStore.hpp"

namespace corvane {

class BackgroundTasks;

class DiagnosticScanService {
 public:
  // The published state, named in `changed()` whenever it is assigned.
  enum class Property { isScanning, phaseHint, report, lastError, lastAICompletedAt };

  // The junk scan, shaped as the junk scanner's; called on a thread of the service's own.
  using ScanFunction = CleanupService::ScanFunction;
  // Lists the installed applications without sizes; called on a thread of the service's own and
  // stopped only when the service goes.
  using InventoryFunction =
      std::function<std::vector<InstalledApp>(const std::function<bool()>& isCancelled)>;
  // Runs once on the main thread.
  using Completion = std::function<void(DiagnosticChatResult)>;

  // A result counts as fresh for this long.
  static constexpr Clock::Duration freshResultLifetime = std::chrono::seconds(600);
  // The longest wait for fresh monitor samples, and the time between two looks.
  static constexpr Clock::Duration sampleWaitLimit = std::chrono::seconds(2);
  static constexpr Clock::Duration samplePollInterval = std::chrono::milliseconds(50);
  // A chat answer proposes at most this many actions.
  static constexpr std::size_t actionLimit = 6;

  // `environment` gives the texts, the quit rules' applications and the clock (wall time for the
  // reports, monitor time for the wait); `mainQueue` must run on the same clock and, like the
  // environment's members, outlive the service.
  DiagnosticScanService(std::shared_ptr<DiagnosticMonitor> monitor, ScanFunction scan,
                        InventoryFunction inventory, DiagnosticAssistant assistant,
                        DiagnosticScanStore store, DiagnosticEnvironment environment,
                        MainQueue& mainQueue);
  DiagnosticScanService(const DiagnosticScanService&) = delete;
  DiagnosticScanService& operator=(const DiagnosticScanService&) = delete;
  ~DiagnosticScanService();

  // The one service of the application on the shared monitor, a junk scanner of its own, the
  // machine's applications and the stored assistant settings. Created on first use, on the main
  // thread; nothing is restored from disk.
  [[nodiscard]] static DiagnosticScanService& shared();

  // The report of a machine never scanned: no findings, the not-scanned summary.
  [[nodiscard]] static DiagnosticReport notScannedReport(Localizer& localizer);

  [[nodiscard]] Signal<Property>& changed() { return changed_; }

  [[nodiscard]] bool isScanning() const { return isScanning_; }
  // The text of the running phase in the language in force now; empty when idle.
  [[nodiscard]] std::string phaseHint() const;
  [[nodiscard]] const DiagnosticReport& report() const { return report_; }
  // Why the assistant's part of the last scan failed, in the language in force when asked.
  [[nodiscard]] std::optional<std::string> lastError() const;
  [[nodiscard]] const std::optional<Clock::WallTime>& lastAICompletedAt() const {
    return lastAICompletedAt_;
  }

  // A scanned report with findings, less than 600 seconds old.
  [[nodiscard]] bool hasFreshResult() const;

  // Scans, or unless `force` answers from a fresh result after a short wait for fresh samples.
  // A second call while one runs starts a newer scan; the older one answers with the published
  // report at its next checkpoint. `token` stops the scan at its checkpoints. Never fails;
  // `completion` runs once, on the main thread.
  void scan(bool useAI, bool force, CancellationToken token, Completion completion);

  // Re-derives the published report from `snapshot`, localized anew; the assistant's work stays
  // only while the language is unchanged and the report's texts are in it.
  void refreshCachedReport(const MonitorSnapshot& snapshot, Clock::WallTime now);
  // The same with the monitor's current snapshot and the clock's time.
  void refreshCachedReport();

  // Whether the texts of `report` are not in `language`: a CJK ideograph under English, or under
  // Chinese no ideograph but a run of four ASCII letters.
  [[nodiscard]] static bool languageMismatch(const DiagnosticReport& report, AppLanguage language);

 private:
  using MainThreadHandle = corvane::MainThreadHandle<DiagnosticScanService>;
  struct Run;
  struct Assisted;

  [[nodiscard]] MainThreadHandle handle();
  template <typename Value>
  void assign(Value& member, Value value, Property property) {
    member = std::move(value);
    changed_.emit(property);
  }
  // The phase of `key`, or of a progress token; an empty key clears the phase.
  void setPhase(std::string_view key, bool isProgressToken = false);
  void clearScanning();
  [[nodiscard]] bool isCurrent(const Run& run) const;
  [[nodiscard]] std::vector<TovikAction> actionList(const DiagnosticReport& report) const;
  [[nodiscard]] DiagnosticChatResult plainResult(std::vector<TovikAction> actions) const;
  [[nodiscard]] DiagnosticChatResult stoppedResult() const;
  void finish(const std::shared_ptr<Run>& run, DiagnosticChatResult result);

  // Scan steps (DiagnosticScanServiceScan.cpp), each on the main thread.
  void answerFresh(const std::shared_ptr<Run>& run);
  void startJunk(const std::shared_ptr<Run>& run);
  void afterJunk(const std::shared_ptr<Run>& run, const std::vector<CleanupCategoryGroup>& groups);
  void afterApps(const std::shared_ptr<Run>& run, std::vector<InstalledApp> apps);
  void afterSettle(const std::shared_ptr<Run>& run);
  void applyProgress(const std::string& token, std::int64_t generation);
  void waitForCoreSamples(const CancellationToken& token, std::function<void()> done);
  void pollCoreSamples(Clock::Instant deadline, const CancellationToken& token,
                       const std::function<void()>& done);
  void complete(const std::shared_ptr<Run>& run, DiagnosticReport working, Assisted assisted);

  // The assistant step (DiagnosticScanServiceAssistant.cpp).
  void runAssistant(const std::shared_ptr<Run>& run, DiagnosticReport working,
                    const MonitorSnapshot& snapshot);
  void afterReply(const std::shared_ptr<Run>& run, DiagnosticReport working,
                  AIClient::ChatResult reply);

  std::shared_ptr<DiagnosticMonitor> monitor_;
  ScanFunction scan_;
  InventoryFunction inventory_;
  DiagnosticAssistant assistant_;
  DiagnosticScanStore store_;
  DiagnosticEnvironment environment_;
  MainQueue& mainQueue_;
  Signal<Property> changed_;
  // Expires when the service goes; main-queue work started for it checks it first.
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);

  bool isScanning_ = false;
  // The phase as given: a text key, or a progress token of the cleanup scan; empty for none.
  std::string phase_;
  bool phaseIsProgressToken_ = false;
  DiagnosticReport report_;
  std::optional<AIClientError> lastAIError_;
  std::optional<Clock::WallTime> lastAICompletedAt_;
  // Full scans started; the current one carries the latest.
  std::int64_t scanGeneration_ = 0;
  std::vector<InstalledApp> lastScanApps_;
  // The language in which `report_` was last built or refreshed.
  AppLanguage reportLanguage_;
  // Runs started and maybe still out, on a thread or in the main queue: their sampling holds end
  // with the service, since the monitor may go before the queue that still holds them.
  std::vector<std::weak_ptr<Run>> runs_;
  // Last, so its threads are stopped and joined before anything else goes.
  std::unique_ptr<BackgroundTasks> tasks_;
};

}  // namespace corvane
