// The observable model of the software inventory: the installed applications and command-line
// tools, their loading and background sizing, the software page's search text, order and list,
// the assistant's narrative and proposed uninstall previews, and marks for what was uninstalled
// since the last inventory. The software page, the assistant, the AI tool cleanup page and the
// dashboard observe it.
//
// Bound to the main thread: every member is called there, every state change happens there and
// is announced through `changed()`. Listing and sizing run on threads of the service's own and
// report back through the main queue, where generation counters drop the results of work that a
// newer request or a cancellation has overtaken. Sizing measures one application at a time under
// the process-wide scan permit. A service that is destroyed stops its threads and calls no
// completion that is still pending.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include <CleanupKit/Apps/AppInventory.hpp>
#include <CleanupKit/Apps/InstalledApp.hpp>
#include <CleanupKit/CliTools/CliTool.hpp>
#include <CleanupKit/CliTools/CliToolEnvironment.hpp>
#include <CleanupKit/CliTools/CliToolInventory.hpp>
#include <CleanupKit/CliTools/CliUninstallResult.hpp>
#include <CleanupKit/Execution/DiskScanCoordinator.hpp>
#include <CleanupKit/Model/CleanableItem.hpp>
#include <CleanupKit/Model/CleanupResult.hpp>
#include <CleanupKit/Model/ScanJourney.hpp>
#include <CleanupKit/Uninstall/ManagedAppRemoval.hpp>
#include <CleanupKit/Uninstall/ResidualItem.hpp>
#include <CleanupKit/Uninstall/SoftwareAIPreviewAction.hpp>
#include <CleanupKit/Uninstall/SoftwareListKind.hpp>
#include <CleanupKit/Uninstall/SoftwareScanStore.hpp>
#include <CleanupKit/Uninstall/SoftwareSort.hpp>
#include <CleanupKit/Uninstall/SoftwareTierGroup.hpp>
#include <PlatformKit/Clock.hpp>
#include <PlatformKit/MainQueue.hpp>
#include <PlatformKit/MainThreadHandle.hpp>
#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/PlatformContext.hpp>
#include <PlatformKit/Signal.hpp>

namespace corvane {

class BackgroundTasks;

namespace Detail {
template <typename Value>
class HandOver;
}  // namespace Detail

class UninstallExecutor;

class SoftwareService {
 public:
  // The published state, named in `changed()` whenever it is assigned.
  enum class Property {
    apps,
    cliTools,
    isLoading,
    isSizingApps,
    isCLILoading,
    loadError,
    cliLoadError,
    appScanJourney,
    cliScanJourney,
    query,
    sort,
    listKind,
    aiNarrative,
    lastAIError,
    usedAI,
    isAIEnriching,
    aiPreviewActions,
    cleanedAppPaths,
    cleanedCLIToolIDs,
    lastInventoryAt,
    lastCLIInventoryAt,
  };

  using Completion = std::function<void()>;
  using CancellationCheck = std::function<bool()>;

  // The three inventory calls. Each runs on a thread of the service's own and may block; each
  // stops early once `isCancelled` answers true.
  struct Inventory {
    // The installed applications without sizes, system ones included, in name order; `onBatch`
    // gets the list found so far at every 8th application.
    std::function<std::vector<InstalledApp>(const AppInventory::BatchHandler& onBatch,
                                            const CancellationCheck& isCancelled)>
        fetchInstalledApps;
    // The bundle at `path` measured under an 8-second budget; nothing when it is no bundle.
    std::function<std::optional<InstalledApp>(const std::string& path,
                                              const CancellationCheck& isCancelled)>
        loadApp;
    // The command-line tools with their sizes, announcing each stage and reporting the tools
    // found after each discovery stage.
    std::function<std::vector<CliTool>(const CliToolInventory::StageHandler& onStage,
                                       const CliToolInventory::BatchHandler& onBatch,
                                       const CancellationCheck& isCancelled)>
        fetchTools;

    // The real inventories of `context`, the tools found with `tools`.
    [[nodiscard]] static Inventory live(const PlatformContext& context,
                                        const CliToolEnvironment& tools);
  };
  // Stand-ins for the listing and the measuring call; called from the service's threads.
  using InventoryHandler = std::function<std::vector<InstalledApp>()>;
  using SizeHandler = std::function<std::optional<InstalledApp>(const InstalledApp&)>;

  // The stages of the application journey and of the tool journey, in order.
  static constexpr std::array<std::string_view, 3> appStages = {
      "scan.stage.apps", "scan.stage.app_sizes", "scan.stage.verify"};
  static constexpr std::array<std::string_view, 5> cliStages = {
      CliToolInventory::stageNpm, CliToolInventory::stageBrew, CliToolInventory::stageUv,
      CliToolInventory::stageManual, CliToolInventory::stageVerify};
  // The pause after each measured application, on the main queue's clock.
  static constexpr Clock::Duration sizingPause = std::chrono::milliseconds(100);

  // `context` gives the clock (wall time for freshness and journeys, monotonic time for the
  // pause), the dump's folder and the machine the residual preview reads. Sizing takes
  // `scanPermit` once per application. `mainQueue` must run on the same clock and, like
  // `notifications` and `scanPermit`, outlive the service. The service observes the
  // resource-change notification of `notifications` from its construction on.
  SoftwareService(PlatformContext context, MainQueue& mainQueue, NotificationCenter& notifications,
                  DiskScanCoordinator& scanPermit, Inventory inventory);
  SoftwareService(const SoftwareService&) = delete;
  SoftwareService& operator=(const SoftwareService&) = delete;
  ~SoftwareService();

  // The one service of the application: the machine's context, main queue, notification centre
  // and scan permit, with the real inventories. Created on first use, which must be on the main
  // thread.
  [[nodiscard]] static SoftwareService& shared();

  // Called on the main thread after each assignment of a published property.
  [[nodiscard]] Signal<Property>& changed() { return changed_; }

  // Applications of the last inventory in inventory order; sizing replaces entries as it
  // measures them.
  [[nodiscard]] const std::vector<InstalledApp>& apps() const { return apps_; }
  [[nodiscard]] const std::vector<CliTool>& cliTools() const { return cliTools_; }
  // An application inventory runs.
  [[nodiscard]] bool isLoading() const { return isLoading_; }
  [[nodiscard]] bool isSizingApps() const { return isSizingApps_; }
  [[nodiscard]] bool isCLILoading() const { return isCLILoading_; }
  // Cleared when an inventory starts; no inventory stores a text in them.
  [[nodiscard]] const std::optional<std::string>& loadError() const { return loadError_; }
  [[nodiscard]] const std::optional<std::string>& cliLoadError() const { return cliLoadError_; }
  [[nodiscard]] const ScanJourney& appScanJourney() const { return appScanJourney_; }
  [[nodiscard]] const ScanJourney& cliScanJourney() const { return cliScanJourney_; }
  [[nodiscard]] const std::string& query() const { return query_; }
  [[nodiscard]] SoftwareSort sort() const { return sort_; }
  [[nodiscard]] SoftwareListKind listKind() const { return listKind_; }
  [[nodiscard]] const std::optional<std::string>& aiNarrative() const { return aiNarrative_; }
  [[nodiscard]] const std::optional<std::string>& lastAIError() const { return lastAIError_; }
  // An assistant enrichment ran for the current inventory.
  [[nodiscard]] bool usedAI() const { return usedAI_; }
  [[nodiscard]] bool isAIEnriching() const { return isAIEnriching_; }
  [[nodiscard]] const std::vector<SoftwareAIPreviewAction>& aiPreviewActions() const {
    return aiPreviewActions_;
  }
  // Bundle paths, as given and normalized, of applications uninstalled since the current
  // inventory started.
  [[nodiscard]] const std::set<std::string>& cleanedAppPaths() const { return cleanedAppPaths_; }
  // Ids of tools uninstalled since the last forced tool refresh.
  [[nodiscard]] const std::set<std::string>& cleanedCLIToolIDs() const {
    return cleanedCLIToolIDs_;
  }
  // When the last inventory was published; none while one runs.
  [[nodiscard]] const std::optional<Clock::WallTime>& lastInventoryAt() const {
    return lastInventoryAt_;
  }
  // When the last tool inventory was published; a forced tool refresh clears it.
  [[nodiscard]] const std::optional<Clock::WallTime>& lastCLIInventoryAt() const {
    return lastCLIInventoryAt_;
  }

  // The published state that callers outside the service write: stored and announced, nothing
  // more.
  void setQuery(std::string query);
  void setSort(SoftwareSort sort);
  void setListKind(SoftwareListKind listKind);
  void setAINarrative(std::optional<std::string> narrative);
  void setLastAIError(std::optional<std::string> error);
  void setAIPreviewActions(std::vector<SoftwareAIPreviewAction> actions);

  // Replace the listing and the measuring call from the next refresh or sizing pass on. With an
  // inventory handler a refresh publishes no batches and a sizing pass writes no dump; a size
  // handler's answers are still taken under the scan permit.
  void setTestInventoryHandler(InventoryHandler handler);
  void setTestSizeHandler(SizeHandler handler);

  // Derived lists, computed afresh on every read (SoftwareServiceLists.cpp). The query counts
  // with white space and line breaks trimmed at both ends; blank, it filters nothing. Containment
  // ignores case in the user's locale.
  // The applications whose name, identifier or path contains the query, in `sort` order (equal
  // sizes by path in file-browser order).
  [[nodiscard]] std::vector<InstalledApp> filtered() const;
  // The tools whose display name, package, commands, detail line or channel contains the query,
  // in `sort` order (equal sizes in inventory order).
  [[nodiscard]] std::vector<CliTool> filteredCLITools() const;
  // The measured and partly measured applications of `filtered`, by tier (largest tier first,
  // empty tiers left out), each tier in `filtered` order.
  [[nodiscard]] std::vector<SoftwareTierGroup> tierGroups() const;
  // Every application, query ignored, larger totals first, equal totals in inventory order.
  [[nodiscard]] std::vector<InstalledApp> topBySize() const;
  // The pending and unavailable applications of `filtered`, in that order.
  [[nodiscard]] std::vector<InstalledApp> unmeasuredApps() const;
  // Applications, query ignored, that are no longer pending.
  [[nodiscard]] std::size_t completedSizeCount() const;

  // Cleaned marks. An application counts as cleaned by its path in either written form.
  [[nodiscard]] bool isAppCleaned(const InstalledApp& app) const;
  [[nodiscard]] bool isCLIToolCleaned(const CliTool& tool) const;
  // Records an uninstall that cleaned something (items or succeeded paths) and drops the
  // assistant's previews of that application (same normalized path or same identifier). A
  // result that cleaned nothing changes nothing.
  void markAppCleaned(const InstalledApp& app, const CleanupResult& result);
  // Records a tool removal that removed the program, trashed a path or stopped an agent.
  void markCLIToolCleaned(const CliTool& tool, const CliUninstallResult& result);

  // The uninstall preview rows of `app` (`ResidualPreview::findResiduals`). Reads the file
  // system at length and only the service's fixed context, so the page may call it on a thread
  // of its own; `isCancelled` shortens it.
  [[nodiscard]] std::vector<ResidualItem> residuals(
      const InstalledApp& app, const CancellationCheck& isCancelled = {}) const;

  // Inventory and sizing (SoftwareServiceInventory.cpp, SoftwareServiceSizing.cpp).
  // A non-empty list published less than 900 s ago (a date in the future counts as fresh).
  [[nodiscard]] bool hasFreshInventory() const;
  [[nodiscard]] bool hasFreshCLIInventory() const;
  // Lists the applications again unless the list is fresh and `force` is false (then sizing
  // resumes and `completion` runs at once). While a listing or an assistant enrichment runs the
  // request only waits: its completion runs when a listing publishes, when the enrichment
  // finishes with no listing running, or when the work is cancelled. Otherwise a new listing
  // replaces any running one and any sizing pass and clears the assistant's state and the
  // cleaned marks; `completion` runs when it has published or has been overtaken.
  void refresh(bool force, Completion completion = {});
  // Sizes the pending applications one at a time, unless a listing or a sizing pass runs.
  void resumeSizeCalculation();
  // Stops the listing, the sizing pass and the tool inventory and calls every waiting
  // completion; each stopped request's own completion follows when its thread ends.
  void cancelInventoryWork();

  // Uninstall (SoftwareServiceUninstall.cpp). Moves the selected rows of `items` without a
  // retention reason, in the given order, through `executor`; the target identity and the items
  // are built on a thread of the service's own. `completion` gets the executor's result on the
  // main thread; nothing else is published. A service destroyed meanwhile cancels the rest of
  // the run and calls nothing.
  void uninstall(const InstalledApp& app, const std::vector<ResidualItem>& items,
                 bool forceQuitIfNeeded, UninstallExecutor& executor,
                 std::function<void(CleanupResult)> completion);
  // The same for an application whose source removes it (a package, a Flatpak, a snap): when
  // its own row is among the kept rows, `removal` carries out `plan` first; the data rows move
  // to the Trash only once the application is gone, else each is reported preserved. A removed
  // application counts as cleaned under its path, which is not a Trash path.
  void uninstall(const InstalledApp& app, const std::vector<ResidualItem>& items,
                 const RemovalPlan& plan, std::shared_ptr<const ManagedAppRemoval> removal,
                 bool forceQuitIfNeeded, UninstallExecutor& executor,
                 std::function<void(CleanupResult)> completion);
  // The Trash item for one preview row of `app`: category `temp`, risk `caution` as refined by
  // the item rules, selected.
  [[nodiscard]] static CleanableItem uninstallItem(const ResidualItem& row, const InstalledApp& app,
                                                   const PlatformContext& context);

  // Tool inventory (SoftwareServiceTools.cpp). Lists the tools again unless the list is fresh
  // and `force` is false (then only `completion` runs). While one runs the request only waits for
  // it. A forced refresh first empties the list and the cleaned marks.
  void refreshCLI(bool force, Completion completion = {});

  // Assistant (SoftwareServiceAssistant.cpp).
  // Marks an enrichment as running; the previous outcome stays visible until it finishes.
  void beginAIEnrichment(const std::string& hintIgnored);
  // Publishes the outcome, ends the enrichment, rewrites the scan dump and serves the refresh
  // requests that waited for it when no listing runs. Starts no refresh.
  void finishAIEnrichment(std::optional<std::string> narrative, std::optional<std::string> error,
                          std::vector<SoftwareAIPreviewAction> previewActions);
  // The inventory as the compact Chinese text the assistant's prompt carries: counts, the
  // disk line, the rules, the sizing progress and up to 20 applications (by size when some
  // sizes are known). Names and identifiers are put on one line each.
  [[nodiscard]] std::string contextTextForAI(bool diskTight,
                                             const std::string& freeDiskLabel) const;

 private:
  using MainThreadHandle = corvane::MainThreadHandle<SoftwareService>;
  using Ended = Detail::HandOver<bool>;
  struct InventoryRun;
  struct SizingPass;
  struct ToolRun;
  // A sizing pass's thread and the flag it raises when it ends, on every way out.
  struct SizeTask {
    std::stop_source stop;
    std::shared_ptr<Ended> ended;
  };

  [[nodiscard]] MainThreadHandle handle();
  void emit(Property property) { changed_.emit(property); }
  template <typename Value>
  void assign(Value& member, Value value, Property property) {
    member = std::move(value);
    emit(property);
  }
  template <typename Mutation>
  void updateJourney(ScanJourney& journey, Property property, Mutation&& mutation) {
    const ScanJourney before = journey;
    mutation(journey);
    if (journey != before) {
      emit(property);
    }
  }
  [[nodiscard]] static std::vector<std::string> stageIDs(std::span<const std::string_view> stages);
  [[nodiscard]] bool isFresh(bool hasItems, const std::optional<Clock::WallTime>& date) const;
  // Empties `waiting`, then calls `extra` and every taken completion in queue order.
  static void flushRefreshWaiters(std::vector<Completion>& waiting, const Completion& extra);

  // Inventory (SoftwareServiceInventory.cpp).
  static void runInventory(const InventoryRun& run, const std::stop_token& stop);
  void applyInventoryBatch(std::vector<InstalledApp> batch, std::int64_t generation);
  void finishInventory(std::vector<InstalledApp> list, std::int64_t generation,
                       const Completion& completion);

  // Sizing (SoftwareServiceSizing.cpp).
  static void runSizing(const SizingPass& pass, const std::stop_token& stop);
  void applySizedApp(InstalledApp replacement, std::int64_t generation);
  void finishSizeCalculation();

  // Tools (SoftwareServiceTools.cpp).
  static void runTools(const ToolRun& run, const std::stop_token& stop);
  [[nodiscard]] bool acceptsToolReport(std::int64_t generation) const;
  void finishTools(std::vector<CliTool> tools, std::int64_t generation,
                   const Completion& completion);

  PlatformContext context_;
  MainQueue& mainQueue_;
  DiskScanCoordinator& scanPermit_;
  Inventory inventory_;
  SoftwareScanStore scanStore_;
  Signal<Property> changed_;
  // Expires when the service goes; main-queue work started for it checks it first.
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);

  std::vector<InstalledApp> apps_;
  std::vector<CliTool> cliTools_;
  bool isLoading_ = false;
  bool isSizingApps_ = false;
  bool isCLILoading_ = false;
  std::optional<std::string> loadError_;
  std::optional<std::string> cliLoadError_;
  ScanJourney appScanJourney_;
  ScanJourney cliScanJourney_;
  // The generation of the listing that last set `isLoading`.
  std::int64_t inventoryLoadingGen_ = 0;
  std::string query_;
  SoftwareSort sort_ = SoftwareSort::sizeDesc;
  SoftwareListKind listKind_ = SoftwareListKind::apps;
  std::optional<std::string> aiNarrative_;
  std::optional<std::string> lastAIError_;
  bool usedAI_ = false;
  bool isAIEnriching_ = false;
  std::vector<SoftwareAIPreviewAction> aiPreviewActions_;
  std::set<std::string> cleanedAppPaths_;
  std::set<std::string> cleanedCLIToolIDs_;
  std::optional<Clock::WallTime> lastInventoryAt_;
  std::optional<Clock::WallTime> lastCLIInventoryAt_;
  std::vector<Completion> pendingRefreshCompletions_;
  // Numbers of the latest listing, tool inventory and sizing pass; every task carries its own
  // and its results are dropped once the number has moved on.
  std::int64_t inventoryGeneration_ = 0;
  std::int64_t cliInventoryGeneration_ = 0;
  std::int64_t sizeGeneration_ = 0;
  std::vector<Completion> pendingCLIRefreshCompletions_;
  std::optional<std::stop_source> inventoryTask_;
  std::optional<std::stop_source> cliInventoryTask_;
  std::optional<SizeTask> sizeTask_;
  InventoryHandler testInventoryHandler_;
  SizeHandler testSizeHandler_;
  Connection resourceObserver_;
  // Last, so its threads are stopped and joined before anything else goes.
  std::unique_ptr<BackgroundTasks> tasks_;
};

}  // namespace corvane
