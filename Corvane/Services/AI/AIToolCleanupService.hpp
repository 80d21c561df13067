// The model behind the AI tool cleanup page: scans the data of AI coding tools and local model
// runtimes in stages, keeps a preview that stays trustworthy for 300 seconds (generation stamps,
// expiry, invalidation by resource changes), holds the selection and has the approved candidates
// moved to the Trash.
//
// Bound to the main thread: every member is called there and every change is announced through
// `changed()`. Inventories, probes and the executor run on threads of their own and report back
// through the main queue with the generation they started under; stale reports are dropped.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

#include <CleanupKit/AITools/AICleanupCandidate.hpp>
#include <CleanupKit/AITools/AICleanupInventory.hpp>
#include <CleanupKit/AITools/AIConversationAge.hpp>
#include <CleanupKit/AITools/AIDataSection.hpp>
#include <CleanupKit/AITools/AITool.hpp>
#include <CleanupKit/CliTools/CliTool.hpp>
#include <CleanupKit/Guards/AIToolCleanupActivity.hpp>
#include <CleanupKit/Model/CleanupResult.hpp>
#include <CleanupKit/Model/ScanJourney.hpp>
#include <PlatformKit/Cancellation.hpp>
#include <PlatformKit/Clock.hpp>
#include <PlatformKit/MainQueue.hpp>
#include <PlatformKit/MainThreadHandle.hpp>
#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/Signal.hpp>

#include "Services/AI/AIToolCleanupGroup.hpp"

namespace corvane {

class DiskScanCoordinator;

class BackgroundTasks;

class AIToolCleanupService {
 public:
  enum class Phase { idle, scanning, preview, cleaning };

  enum class Property {
    phase,
    groups,
    selectedIDs,
    cleanedIDs,
    ages,
    scanHint,
    scanJourney,
    issues,
    selectedBytes,
    eligibleBytes,
    selectedCount,
    progress,
    lastResult,
    requiresRescan,
  };

  using CancellationPoll = std::function<bool()>;
  using ProgressHandler = std::function<void(double)>;

  // Everything the service reaches outside itself. The inventories and probes are called on
  // threads of the service's own; `refreshCLI` and `cliTools` on the main thread.
  struct Collaborators {
    // The cache, version and leftover scanner for one section.
    std::function<AICleanupInventory(const std::string& home, const std::vector<CliTool>& tools,
                                     Clock::WallTime now, AIDataSection section,
                                     const CancellationPoll& isCancelled)>
        scanSection;
    std::function<AICleanupInventory(const std::string& home, Clock::WallTime now,
                                     const CancellationPoll& isCancelled)>
        scanConversations;
    std::function<AICleanupInventory(const std::string& home, Clock::WallTime now,
                                     const CancellationPoll& isCancelled)>
        scanModels;
    std::function<AICleanupInventory(const std::string& home, Clock::WallTime now,
                                     const CancellationPoll& isCancelled)>
        scanWorktrees;
    // The software service's command-line refresh (not forced) and its tool list.
    std::function<void(std::function<void()> completion)> refreshCLI;
    std::function<std::vector<CliTool>()> cliTools;
    // Whether one of the tool's processes runs.
    std::function<AIToolCleanupActivity(AITool)> processState;
    // One capture of every open file; nothing when the listing fails.
    std::function<std::optional<std::set<std::string>>()> captureOpenFilePaths;
    std::function<AIToolCleanupActivity(const std::string& path,
                                        const std::optional<std::set<std::string>>& openPaths)>
        openFileActivity;
    std::function<CleanupResult(const std::vector<AICleanupCandidate>& candidates,
                                const std::string& home, const ProgressHandler& onProgress)>
        execute;
    // The single scan permit of the process.
    DiskScanCoordinator* permits = nullptr;
    std::shared_ptr<const Clock> clock;
    std::string home;
  };

  // `mainQueue` must run on `collaborators.clock` and, like `notifications`, outlive the service.
  AIToolCleanupService(Collaborators collaborators, MainQueue& mainQueue,
                       NotificationCenter& notifications);
  AIToolCleanupService(const AIToolCleanupService&) = delete;
  AIToolCleanupService& operator=(const AIToolCleanupService&) = delete;
  ~AIToolCleanupService();

  // The one service of the application, over the live inventories, executor and guard. Created
  // on first use, which must be on the main thread.
  [[nodiscard]] static AIToolCleanupService& shared();

  // The live collaborators for `home`, taking the command-line tools from the software service.
  [[nodiscard]] static Collaborators live(std::string home);

  // The validity of a preview, counted from its scan date.
  static constexpr std::chrono::seconds validity{300};
  // Stage names, in order; stage ids are "scan.stage." followed by a name.
  [[nodiscard]] static const std::vector<std::string>& scanStages();
  [[nodiscard]] static std::vector<std::string> scanStageIDs();

  [[nodiscard]] Signal<Property>& changed() { return changed_; }

  [[nodiscard]] Phase phase() const { return phase_; }
  [[nodiscard]] const std::vector<AIToolCleanupGroup>& groups() const { return groups_; }
  [[nodiscard]] const std::set<std::string>& selectedIDs() const { return selectedIDs_; }
  [[nodiscard]] const std::set<std::string>& cleanedIDs() const { return cleanedIDs_; }
  [[nodiscard]] const std::map<AITool, AIConversationAge>& ages() const { return ages_; }
  [[nodiscard]] const std::string& scanHint() const { return scanHint_; }
  [[nodiscard]] const ScanJourney& scanJourney() const { return scanJourney_; }
  [[nodiscard]] const std::vector<std::string>& issues() const { return issues_; }
  [[nodiscard]] std::uint64_t selectedBytes() const { return selectedBytes_; }
  [[nodiscard]] std::uint64_t eligibleBytes() const { return eligibleBytes_; }
  [[nodiscard]] std::int64_t selectedCount() const { return selectedCount_; }
  [[nodiscard]] double progress() const { return progress_; }
  [[nodiscard]] const std::optional<CleanupResult>& lastResult() const { return lastResult_; }
  [[nodiscard]] bool requiresRescan() const { return requiresRescan_; }

  [[nodiscard]] const std::vector<AICleanupCandidate>& candidates() const { return candidates_; }
  [[nodiscard]] std::int64_t generation() const { return generation_; }
  [[nodiscard]] const std::optional<Clock::WallTime>& scanDate() const { return scanDate_; }
  [[nodiscard]] const std::set<std::string>& ownMutationPaths() const { return ownMutationPaths_; }
  [[nodiscard]] const std::string& home() const { return collaborators_.home; }

  [[nodiscard]] bool hasPreview() const;
  [[nodiscard]] bool canClean() const;
  [[nodiscard]] std::vector<AICleanupCandidate> visibleCandidates() const;
  [[nodiscard]] std::int64_t lowRiskCount() const;

  // Scan (AIToolCleanupServiceScan.cpp).
  void startScan(bool resuming);
  void cancelScan();

  // Selection and cleaning (AIToolCleanupServiceSelection.cpp, AIToolCleanupServiceClean.cpp).
  void toggle(const AICleanupCandidate& candidate);
  void toggleGroup(const AIToolCleanupGroup& group);
  void selectLowRiskOnly();
  void selectAllEligible();
  void setAge(AIConversationAge age, AITool tool);
  [[nodiscard]] AIConversationAge age(AITool tool) const;
  void cleanSelected(const std::vector<AICleanupCandidate>& items, std::int64_t revision);
  void markCLIToolCleaned(const CliTool& tool);
  // The page's deselect-all control.
  void deselectAll();
  void refreshSelection();

  // The AI tool a command-line tool belongs to, by the keyword table; nothing when none.
  [[nodiscard]] static std::optional<AITool> owner(const CliTool& tool);
  // The review-only candidates of the command-line tools that belong to an AI tool.
  [[nodiscard]] static std::vector<AICleanupCandidate> toolCandidates(
      const std::vector<CliTool>& tools);
  // One probe pass: the process state asked once per tool, the open files captured once.
  [[nodiscard]] static std::vector<AICleanupCandidate> probeActivity(
      std::vector<AICleanupCandidate> candidates, const Collaborators& collaborators);

  // A model's files held open make it in use, an undecided check unknown.
  static void markOpenFiles(AICleanupCandidate& candidate,
                            const std::optional<std::set<std::string>>& openFiles,
                            const Collaborators& collaborators);

  // Weighs one resource-change notification's paths (already normalised) as the observer does.
  void handleResourceChange(const std::set<std::string>& changed);

 private:
  using MainThreadHandle = corvane::MainThreadHandle<AIToolCleanupService>;

  [[nodiscard]] MainThreadHandle handle();
  void emit(Property property) { changed_.emit(property); }
  template <typename Value>
  void assign(Value& member, Value value, Property property) {
    member = std::move(value);
    emit(property);
  }
  void setPhase(Phase phase) { assign(phase_, phase, Property::phase); }
  void setRequiresRescan(bool value) { assign(requiresRescan_, value, Property::requiresRescan); }
  void setSelectedIDs(std::set<std::string> ids) {
    assign(selectedIDs_, std::move(ids), Property::selectedIDs);
  }
  template <typename Mutation>
  void updateJourney(Mutation&& mutation) {
    mutation(scanJourney_);
    emit(Property::scanJourney);
  }
  [[nodiscard]] Clock::WallTime now() const { return collaborators_.clock->now(); }
  [[nodiscard]] bool withinValidity() const;
  [[nodiscard]] bool editable() const;

  // Lifecycle (AIToolCleanupService.cpp).
  void invalidate();
  // Whether a changed set touches the preview: empty, or overlapping a path of a candidate that
  // was not cleaned.
  [[nodiscard]] bool touchesPreview(const std::set<std::string>& changed) const;
  void scheduleExpiry();
  void armExpiry(Clock::Instant deadline, Clock::WallTime scanDate);

  // Scan (AIToolCleanupServiceScan.cpp).
  void runStage(std::size_t index, std::int64_t token);
  void runSectionStage(std::size_t index, std::int64_t token);
  void runVerifyStage(std::size_t index, std::int64_t token);
  void mergeStage(std::size_t index, std::int64_t token, AICleanupInventory inventory);
  void completeScan(std::int64_t token);
  [[nodiscard]] bool isCurrentScan(std::int64_t token) const;
  [[nodiscard]] Clock::WallTime scanNow() const;
  void rebuildGroups();

  // Cleaning (AIToolCleanupServiceClean.cpp).
  void applyCleanResult(std::int64_t token, CleanupResult result,
                        std::map<std::string, AICleanupCandidate> refreshed);

  Collaborators collaborators_;
  MainQueue& mainQueue_;
  Signal<Property> changed_;
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);

  Phase phase_ = Phase::idle;
  std::vector<AIToolCleanupGroup> groups_;
  std::set<std::string> selectedIDs_;
  std::set<std::string> cleanedIDs_;
  std::map<AITool, AIConversationAge> ages_;
  std::string scanHint_ = "aitools.stage.tools";
  ScanJourney scanJourney_;
  std::vector<std::string> issues_;
  std::uint64_t selectedBytes_ = 0;
  std::uint64_t eligibleBytes_ = 0;
  std::int64_t selectedCount_ = 0;
  double progress_ = 0;
  std::optional<CleanupResult> lastResult_;
  bool requiresRescan_ = false;

  std::vector<AICleanupCandidate> candidates_;
  std::set<std::string> ownMutationPaths_;
  // Resource changes that arrived during a cleaning run, weighed when its result is applied.
  std::vector<std::set<std::string>> changesDuringCleaning_;
  std::optional<Clock::WallTime> scanDate_;
  std::int64_t generation_ = 0;
  // Stops the running scan's work.
  std::optional<std::stop_source> task_;
  MainQueue::Scheduled expiry_;
  Connection resourceObserver_;
  // Last, so its threads are stopped and joined before anything else goes.
  std::unique_ptr<BackgroundTasks> tasks_;
};

}  // namespace corvane
