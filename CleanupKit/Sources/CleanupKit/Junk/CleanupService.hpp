// The observable model of junk cleanup: it runs a scan into a preview of category groups, keeps
// the preview for a limited time, drops it when the paths it names change on disk, holds the
// selection, moves a confirmed selection to the Trash through its Trash executor, and gives the
// assistant a view of the preview.
//
// Bound to the main thread: every member is called there, every state change happens there and
// is announced through `changed()`. Long work runs on threads of its own and reports back through
// the main queue, where a generation counter drops the results of work that a newer scan, a
// cancel or a cleanup has overtaken (its completion is still called). A service that is destroyed
// stops its threads and calls no completion that is still pending.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include <CleanupKit/Apps/InstalledApp.hpp>
#include <CleanupKit/Execution/TrashExecutor.hpp>
#include <CleanupKit/Junk/CleanupPreviewIndex.hpp>
#include <CleanupKit/Junk/CleanupScanStore.hpp>
#include <CleanupKit/Junk/CleanupSelection.hpp>
#include <CleanupKit/Junk/JunkScanProfile.hpp>
#include <CleanupKit/Model/CleanupAIEnrichmentToken.hpp>
#include <CleanupKit/Model/CleanupCategoryGroup.hpp>
#include <CleanupKit/Model/CleanupPhase.hpp>
#include <CleanupKit/Model/CleanupPreparationFailure.hpp>
#include <CleanupKit/Model/CleanupResult.hpp>
#include <CleanupKit/Model/ScanJourney.hpp>
#include <PlatformKit/Cancellation.hpp>
#include <PlatformKit/Clock.hpp>
#include <PlatformKit/MainQueue.hpp>
#include <PlatformKit/MainThreadHandle.hpp>
#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/PlatformContext.hpp>
#include <PlatformKit/Signal.hpp>
#include <PlatformKit/UUID.hpp>

namespace corvane {

class BackgroundTasks;

class CleanupService {
 public:
  // The published state, named in `changed()` whenever it is assigned.
  enum class Property {
    phase,
    groups,
    lastResult,
    preparationFailure,
    scanHint,
    scanJourney,
    aiNarrative,
    lastAIError,
    usedAI,
    isAIEnriching,
    lastScanCompletedAt,
  };

  using GroupCallback = std::function<void(CleanupCategoryGroup)>;
  // A fraction from 0 to 1 and a language-neutral progress token.
  using ProgressCallback = std::function<void(double, std::string)>;
  // The junk scan: runs the profile's category steps except `skipping`, under the scan permit,
  // calling `onGroup` with each finished category and `onProgress` with each token, from any
  // thread. Returns the groups that have items or are partial; nothing once `cancellation` is
  // requested. Called on a thread of the service's own, so it may block.
  using ScanFunction = std::function<std::vector<CleanupCategoryGroup>(
      JunkScanProfile profile, const std::set<CleanupCategory>& skipping,
      const GroupCallback& onGroup, const ProgressCallback& onProgress,
      const CancellationToken& cancellation)>;
  using Completion = std::function<void()>;
  // Shows a location selected in the desktop's file manager.
  using RevealHandler = std::function<void(const std::string&)>;
  // Item id to the key paths the preview index recorded for it.
  using ExpectedTargets = std::map<std::string, std::set<std::string>>;

  // `scan` is the only scanner the service uses, `executor` the only Trash executor (absent: the
  // live one for `context`, posting its changes to `notifications`). `context` gives the home
  // folder, the Trash, the clock (wall time for freshness, continuous time for expiry) and the
  // dump's folder; `mainQueue` must run on the same clock and, like `notifications`, outlive the
  // service.
  CleanupService(ScanFunction scan, PlatformContext context, MainQueue& mainQueue,
                 NotificationCenter& notifications,
                 std::unique_ptr<TrashExecutor> executor = nullptr);
  CleanupService(const CleanupService&) = delete;
  CleanupService& operator=(const CleanupService&) = delete;
  ~CleanupService();

  // The one service of the application: the machine's own context, main queue and notification
  // centre, scanning with a junk scanner of its own over the real sources and cleaning with the
  // live Trash executor. Created on first use, which must be on the main thread.
  [[nodiscard]] static CleanupService& shared();

  // Called on the main thread after each assignment of a published property.
  [[nodiscard]] Signal<Property>& changed() { return changed_; }

  [[nodiscard]] const CleanupPhase& phase() const { return phase_; }
  // While scanning, the groups received so far that have items or are partial; in preview the
  // prepared groups with each item's selected flag.
  [[nodiscard]] const std::vector<CleanupCategoryGroup>& groups() const { return groups_; }
  [[nodiscard]] const std::optional<CleanupResult>& lastResult() const { return lastResult_; }
  [[nodiscard]] std::optional<CleanupPreparationFailure> preparationFailure() const {
    return preparationFailure_;
  }
  // The current progress token.
  [[nodiscard]] const std::string& scanHint() const { return scanHint_; }
  [[nodiscard]] const ScanJourney& scanJourney() const { return scanJourney_; }
  [[nodiscard]] const std::optional<std::string>& aiNarrative() const { return aiNarrative_; }
  [[nodiscard]] const std::optional<std::string>& lastAIError() const { return lastAIError_; }
  [[nodiscard]] bool usedAI() const { return usedAI_; }
  [[nodiscard]] bool isAIEnriching() const { return isAIEnriching_; }
  // When the current preview was completed (wall time).
  [[nodiscard]] const std::optional<Clock::WallTime>& lastScanCompletedAt() const {
    return lastScanCompletedAt_;
  }
  // The only published state that callers outside the service write.
  void setAINarrative(std::optional<std::string> narrative);
  void setLastAIError(std::optional<std::string> error);

  // The index of the current preview; empty without one.
  [[nodiscard]] const CleanupPreviewIndex& previewIndex() const { return previewIndex_; }

  // How a scan treats what the service already holds.
  struct ScanOptions {
    // Scan even when a fresh preview exists (else that preview is reused and nothing changes).
    bool force = false;
    // Carry the selected items over into the new preview.
    bool preservingSelection = false;
    // Continue a stopped scan, skipping its completed categories and keeping their groups.
    bool resuming = false;
  };

  // Starts a scan as `options` say. False only when refused because a cleanup runs.
  // `completion` runs exactly once on the main thread, at once when nothing is started.
  bool startScan(ScanOptions options, Completion completion = {});
  // Resumes a stopped scan, or scans afresh when none is stopped.
  void continueScan(Completion completion = {});
  // Stops a running scan, keeping the groups it found for `continueScan`.
  void cancelScan();
  // Back to idle without a preview. Nothing while a cleanup runs.
  void reset();
  // Drops the preview and records `reason`; nothing while scanning, cleaning or busy.
  void discardPreview(CleanupPreparationFailure reason);

  // For the cleanup page when it reappears: true when the preview is still fresh and every file
  // it names is unchanged on disk; otherwise false, possibly after dropping the preview. The
  // check of the disk runs off the main thread; cancelling `cancellation` answers false.
  // `completion` runs on the main thread.
  void reconcilePreviewOnReturn(std::function<void(bool)> completion,
                                CancellationToken cancellation = {});

  // Reacts to changed paths as the resource-change notification does: while scanning they are
  // remembered for the end of the scan; in preview a preview they touch is dropped with
  // `changedTargets`. Ignored while a cleanup runs. `completion` runs on the main thread once the
  // paths were weighed.
  void invalidateAfterResourceChange(std::vector<std::string> paths, Completion completion = {});

  // A cleanup runs.
  [[nodiscard]] bool isDestructiveBusy() const;
  // In preview with groups, completed less than 600 s ago (a date in the future counts as fresh).
  [[nodiscard]] bool hasFreshPreview() const;
  // In preview with groups, but no longer fresh.
  [[nodiscard]] bool hasStalePreview() const;

  // The locations `item` stands for: its key paths in the index, else its path and extra paths
  // as written, first occurrence kept.
  [[nodiscard]] std::vector<std::string> previewPaths(const CleanableItem& item) const;

  // Byte summaries of the preview; a folder and its contents count once.
  [[nodiscard]] std::uint64_t totalBytes() const { return cachedTotalBytes_; }
  [[nodiscard]] std::uint64_t selectedBytes() const { return cachedSelectedBytes_; }
  [[nodiscard]] std::int64_t selectedCount() const { return selection_.count(); }

  // Selection (no operation ever selects an item of risk skip).
  // Items whose risk is not skip.
  [[nodiscard]] std::int64_t selectableCount() const;
  // At least one item is selectable and every selectable item is selected.
  [[nodiscard]] bool allSelectableSelected() const;
  // The items of all groups, group by group.
  [[nodiscard]] std::vector<CleanableItem> allItems() const;
  // Items the select-low-risk-only action picks, and their bytes (nested items counted once).
  [[nodiscard]] std::int64_t lowRiskCount() const;
  [[nodiscard]] std::uint64_t lowRiskBytes() const;
  // The page may change the selection: a fresh preview, no scan, cleanup or enrichment running.
  [[nodiscard]] bool canEditSelection() const;
  // False for an id the preview does not know.
  [[nodiscard]] bool isItemSelected(const std::string& itemID) const;
  // Selects or deselects the item with `itemID`; an id the preview does not know changes nothing.
  void setSelected(const std::string& itemID, bool selected);
  // Selects or deselects every item, or those of `category`; only while `canEditSelection`.
  void setAllSelected(bool selected, std::optional<CleanupCategory> category = std::nullopt);
  // Selects every low-risk item and deselects every skip item; the others keep their flags.
  void selectLowRiskOnly();
  void clearAllSelection();

  // Execution (CleanupServiceExecution.cpp).
  // Moves the selected items of a fresh preview to the Trash (removing for good what already
  // lies there), then shows the done phase over what remains. A stale preview records
  // `expiredPreview`; outside the preview phase, while busy or with nothing selectable selected
  // nothing happens. Selected items that no longer name what the preview recorded refuse the run
  // with `changedTargets`, a selection of which nothing passes the gate with `noEligibleItems`.
  void confirmTrash();
  // After a run with failures: back to the preview of what remains.
  void reviewFailedItems();
  // Leaves the summary: back to a fresh preview, else idle without a preview.
  void finishSummary();
  // Shows `path` in the file manager through the handler, when one is set; the path is not
  // checked first.
  void revealInFinder(const std::string& path) const;
  void setRevealHandler(RevealHandler handler) { reveal_ = std::move(handler); }

  // The items that may be executed now, each selected: items whose key paths still equal
  // `expectedTargets`, narrowed to the paths their category's check allows (the orphan rule with
  // `installedApps` for leftovers, enumerated here when absent; a place inside the user's Trash
  // folder for Trash items; the Trash gate of `home` for the rest). Reads the file system.
  [[nodiscard]] static std::vector<CleanableItem> gatedExecutableItems(
      const std::vector<CleanableItem>& items, const ExpectedTargets& expectedTargets,
      const std::optional<std::vector<InstalledApp>>& installedApps, const std::string& home,
      const PlatformContext& context);

  // Assistant (CleanupServiceAssistant.cpp).
  // Marks an enrichment of the current preview as running and answers its token; outside the
  // preview phase or while busy the token is answered but never made active.
  [[nodiscard]] CleanupAIEnrichmentToken beginAIEnrichment(const std::string& hint);
  // Publishes the enrichment's narrative and error while its preview is still current (and
  // rewrites the scan dump with them); a token that is no longer active changes nothing.
  void finishAIEnrichment(const CleanupAIEnrichmentToken& token,
                          std::optional<std::string> narrative, std::optional<std::string> error);
  // The same for whatever enrichment is active; with none it only clears `isAIEnriching`.
  void finishAIEnrichment(std::optional<std::string> narrative, std::optional<std::string> error);
  // Makes sure a fresh preview exists for the chat (scanning when it does not) and clears its
  // selection. `completion` gets false only when a cleanup runs; it runs on the main thread.
  void preparePreviewForChat(std::function<void(bool)> completion);
  // The preview as the plain-text table the assistant reads; "（无扫描结果）" without groups.
  [[nodiscard]] std::string contextTextForAI() const;

 private:
  // Runs work on the main queue as long as the service exists; usable from any thread.
  using MainThreadHandle = corvane::MainThreadHandle<CleanupService>;
  struct ScanRun;
  struct TrashRun;
  // What passed the gate and the sorted paths that did not.
  struct GateOutcome {
    std::vector<CleanableItem> items;
    std::vector<std::string> rejected;
  };

  [[nodiscard]] MainThreadHandle handle();
  void emit(Property property) { changed_.emit(property); }
  template <typename Value>
  void assign(Value& member, Value value, Property property) {
    member = std::move(value);
    emit(property);
  }
  void setPhase(CleanupPhase phase) { assign(phase_, std::move(phase), Property::phase); }
  void setGroups(std::vector<CleanupCategoryGroup> groups) {
    assign(groups_, std::move(groups), Property::groups);
  }
  void setLastScanCompletedAt(std::optional<Clock::WallTime> date);
  // Enters `phase` with no preview, no result and no recorded failure.
  void dropPreview(CleanupPhase phase);
  template <typename Mutation>
  void updateJourney(Mutation&& mutation) {
    const ScanJourney before = scanJourney_;
    mutation(scanJourney_);
    if (scanJourney_ != before) {
      emit(Property::scanJourney);
    }
  }

  // Scan (CleanupServiceScan.cpp).
  [[nodiscard]] CleanupPreviewIndex::SelectionIdentities selectedIdentities() const;
  static void runScan(const ScanRun& run, const std::stop_token& stop);
  void finishScan(std::optional<CleanupPreviewIndex::Prepared> prepared, std::int64_t generation,
                  const std::stop_token& stop);
  void applyScanGroup(CleanupCategoryGroup group, std::int64_t generation);
  void applyScanProgress(double progress, const std::string& hint, std::int64_t generation);
  [[nodiscard]] bool acceptsScanReport(std::int64_t generation) const;

  // Freshness (CleanupServiceFreshness.cpp).
  void schedulePreviewExpiry();
  void armPreviewExpiry(Clock::Instant deadline, Clock::WallTime completedAt);
  void finishReconcile(bool unchanged, std::int64_t generation,
                       const CancellationToken& cancellation,
                       const std::function<void(bool)>& completion);
  void applyResourceChange(const std::set<std::string>& changed, std::int64_t generation);

  // Selection (CleanupServiceSelection.cpp).
  void refreshByteSummaries();
  // Publishes `selection` into the groups' flags unless it is the current one.
  void applySelection(CleanupSelection selection);
  // Where the item with `itemID` stands in `groups_`; nothing for an id the index does not know.
  [[nodiscard]] std::optional<CleanupPreviewIndex::Location> locate(
      const std::string& itemID) const;
  // Ends a running enrichment without publishing it.
  void dropAIEnrichment();

  // Execution (CleanupServiceExecution.cpp, CleanupServiceGate.cpp).
  // The amended result and the preview of what remains (nothing when its preparation stopped).
  using RunOutcome = std::pair<CleanupResult, std::optional<CleanupPreviewIndex::Prepared>>;
  [[nodiscard]] bool isCurrentRun(const TrashRun& run) const;
  // Runs `work` with the run's cancellation on a thread of its own, then hands its value to the
  // member `apply` on the main thread.
  template <typename Work, typename Apply>
  void startRunStage(const TrashRun& run, Work work, Apply apply);
  void finishGate(const TrashRun& run, std::optional<GateOutcome> outcome);
  void finishTrash(const TrashRun& run, CleanupResult result);
  void finishRun(const TrashRun& run, RunOutcome outcome);
  void endRun();
  // Absent when a selected item no longer names what the index recorded for it, or a location
  // of one is no longer the object that `preview` snapshotted.
  [[nodiscard]] static std::optional<GateOutcome> gateWork(
      const std::vector<CleanableItem>& selected, const ExpectedTargets& expectedTargets,
      const CleanupPreviewIndex& preview, const PlatformContext& context,
      const CancellationToken& cancellation);
  [[nodiscard]] static std::vector<CleanableItem> dedupeItemsForExecution(
      const std::vector<CleanableItem>& items);
  // The confirmed groups without what `result` cleaned, prepared with nothing selected; nothing
  // when cancelled.
  [[nodiscard]] static std::optional<CleanupPreviewIndex::Prepared> remainingPreview(
      const std::vector<CleanupCategoryGroup>& groups, const CleanupResult& result,
      const CancellationToken& cancellation);

  ScanFunction scan_;
  PlatformContext context_;
  std::unique_ptr<TrashExecutor> executor_;
  RevealHandler reveal_;
  MainQueue& mainQueue_;
  CleanupScanStore scanStore_;
  Signal<Property> changed_;
  // Expires when the service goes; main-queue work started for it checks it first.
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);

  CleanupPhase phase_;
  std::vector<CleanupCategoryGroup> groups_;
  std::optional<CleanupResult> lastResult_;
  std::optional<CleanupPreparationFailure> preparationFailure_;
  std::string scanHint_;
  ScanJourney scanJourney_;
  std::optional<std::string> aiNarrative_;
  std::optional<std::string> lastAIError_;
  bool usedAI_ = false;
  bool isAIEnriching_ = false;
  std::optional<Clock::WallTime> lastScanCompletedAt_;

  // Incremented by every scan start, scan cancel and cleanup start.
  std::int64_t scanGeneration_ = 0;
  std::optional<std::stop_source> scanTask_;
  // The running cleanup and its identity; both are set while one runs.
  std::optional<std::stop_source> trashTask_;
  std::optional<UUID> trashOperationToken_;
  // The one enrichment allowed to finish.
  std::optional<CleanupAIEnrichmentToken> activeAIToken_;
  CleanupPreviewIndex previewIndex_;
  MainQueue::Scheduled previewExpiry_;
  // The selection of the published preview, as its groups' flags carry it.
  CleanupSelection selection_;
  std::uint64_t cachedTotalBytes_ = 0;
  std::uint64_t cachedSelectedBytes_ = 0;
  Connection resourceObserver_;
  // Key paths reported changed while a scan ran; checked when it ends.
  std::set<std::string> resourcesChangedDuringScan_;
  // Every group of the current or stopped scan, one per category, in order of arrival (empty and
  // partial ones included); a resumed scan carries them over.
  std::vector<CleanupCategoryGroup> scanPartialGroups_;
  // Last, so its threads are stopped and joined before anything else goes.
  std::unique_ptr<BackgroundTasks> tasks_;
};

}  // namespace corvane
