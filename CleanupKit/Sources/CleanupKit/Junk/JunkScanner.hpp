// Finds reclaimable data in fixed locations and returns it as category groups of cleanable items.
// A scan runs one step per junk category under the process-wide scan permit, reports progress as
// language-neutral tokens, hands each finished category to its caller at once and never moves or
// deletes anything.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <CleanupKit/Apps/InstalledApp.hpp>
#include <CleanupKit/CliTools/CliTool.hpp>
#include <CleanupKit/DiskUsage/DiskUsageScanner.hpp>
#include <CleanupKit/DiskUsage/MeasuredFolders.hpp>
#include <CleanupKit/Execution/DiskScanCoordinator.hpp>
#include <CleanupKit/Guards/AIToolCleanupGuard.hpp>
#include <CleanupKit/Guards/BrowserCleanupGuard.hpp>
#include <CleanupKit/Guards/CleanupProbeSettings.hpp>
#include <CleanupKit/Guards/CleanupProcessSnapshot.hpp>
#include <CleanupKit/Guards/ProcessHoldings.hpp>
#include <CleanupKit/Junk/JunkScanCategories.hpp>
#include <CleanupKit/Junk/JunkScanProfile.hpp>
#include <CleanupKit/Model/CleanableItem.hpp>
#include <CleanupKit/Model/CleanupCategoryGroup.hpp>
#include <PlatformKit/Cancellation.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/PlatformContext.hpp>
#include <PlatformKit/SerialExecutor.hpp>
#include <PlatformKit/UUIDSource.hpp>

namespace corvane {

namespace Detail {
class SizePipeline;
}  // namespace Detail

class JunkScanner {
 public:
  using GroupCallback = std::function<void(const CleanupCategoryGroup&)>;
  // A fraction from 0 to 1 and a progress token.
  using ProgressCallback = std::function<void(double, const std::string&)>;
  using IsCancelled = std::function<bool()>;

  // What a step that hands over to another scanner found.
  struct Report {
    std::vector<CleanableItem> items;
    bool isPartial = false;
  };
  using ReportSource =
      std::function<Report(const PlatformContext&, const CancellationToken& cancellation)>;
  // A source that may take the figures of folders the scan's earlier steps measured completely.
  using MeasuredReportSource =
      std::function<Report(const PlatformContext&, const CancellationToken& cancellation,
                           const MeasuredFolders& measured)>;
  using OrphanSource = std::function<std::vector<CleanableItem>(
      const std::vector<InstalledApp>&, const std::vector<CliTool>&,
      const std::function<void(std::string_view)>& onProgress, const IsCancelled&,
      const PlatformContext&)>;

  // Everything the scanner reads from the machine, so a scan can run over a fixture home and
  // system root. `defaults` fills every source with the real one for the context.
  struct Environment {
    PlatformContext context;
    CleanupProbeSettings probeSettings;
    // The one process view of a scan, shared by both in-use guards.
    std::function<std::shared_ptr<CleanupProcessSnapshot>()> captureProcessSnapshot;
    // The Homebrew executables asked for their cache folder, first executable one wins.
    std::vector<std::string> brewExecutables;
    double brewTimeout = 5.0;
    ReportSource installerPackages;
    MeasuredReportSource largeFiles;
    std::function<std::vector<CliTool>(const IsCancelled&, const PlatformContext&)> cliTools;
    std::function<std::vector<InstalledApp>(const IsCancelled&, const PlatformContext&)>
        installedApps;
    OrphanSource orphans;
    DiskScanCoordinator* coordinator = nullptr;

    [[nodiscard]] static Environment defaults(PlatformContext context,
                                              CleanupProbeSettings probeSettings = {});
  };

  // Where the last scan's steps spent their time on items: `building` is all the work of turning
  // paths into items (gates, in-use guards, sizes, texts), `measuring` the part of it that summed
  // sizes.
  struct ItemTimes {
    std::chrono::nanoseconds building{};
    std::chrono::nanoseconds measuring{};
  };

  static constexpr const auto& cleanupScanCategories = corvane::cleanupScanCategories;
  static constexpr std::chrono::seconds stepTimeLimit{8};
  static constexpr std::chrono::milliseconds detailInterval{150};

  explicit JunkScanner(Environment environment);
  JunkScanner(const JunkScanner&) = delete;
  JunkScanner& operator=(const JunkScanner&) = delete;

  // Runs the profile's steps except those in `skipping` on the scanner's executor and blocks
  // until they end. `onGroup` gets every step that ran to its end (empty groups included),
  // `onProgress` the tokens "scan.waiting", each category's raw value, raw value + "|" + detail
  // (details throttled) and "done"; both are called on the scanner's executor. Returns the groups
  // that have items or are partial, largest first; nothing when `cancellation` is requested
  // before the permit is obtained, during a step or as the permit is released.
  [[nodiscard]] std::vector<CleanupCategoryGroup> scan(JunkScanProfile profile,
                                                       const std::set<CleanupCategory>& skipping,
                                                       const GroupCallback& onGroup,
                                                       const ProgressCallback& onProgress,
                                                       const CancellationToken& cancellation = {});
  // The same with the full profile.
  [[nodiscard]] std::vector<CleanupCategoryGroup> scan(const std::set<CleanupCategory>& skipping,
                                                       const GroupCallback& onGroup,
                                                       const ProgressCallback& onProgress,
                                                       const CancellationToken& cancellation = {});

  // The item times of the last scan that ran, waiting for a running one.
  [[nodiscard]] ItemTimes lastItemTimes();

 private:
  struct Step {
    CleanupCategory category;
    std::vector<CleanableItem> (JunkScanner::*run)();
  };
  using EntryFilter = std::function<bool(const std::string& name, const std::string& path)>;

  std::vector<CleanupCategoryGroup> scanUnlocked(JunkScanProfile profile,
                                                 const std::set<CleanupCategory>& skipping,
                                                 const GroupCallback& onGroup,
                                                 const ProgressCallback& onProgress);
  [[nodiscard]] static std::vector<Step> steps(JunkScanProfile profile);
  void clearScanState();
  // Starts reading what the processes hold in the temporary folders on a thread of its own.
  void startReadingTemporaryHoldings();

  std::vector<CleanableItem> scanUserCaches();
  std::vector<CleanableItem> scanUserLogs();
  std::vector<CleanableItem> scanSystemLogs();
  std::vector<CleanableItem> scanXcode();
  std::vector<CleanableItem> scanBrew();
  std::vector<CleanableItem> scanNode();
  std::vector<CleanableItem> scanBrowsers();
  std::vector<CleanableItem> scanAIApps();
  std::vector<CleanableItem> scanDocker();
  std::vector<CleanableItem> scanWallpaper();
  std::vector<CleanableItem> scanInstallerPackages();
  std::vector<CleanableItem> scanLargeAppData();
  std::vector<CleanableItem> scanOrphans();
  std::vector<CleanableItem> scanTemp();
  std::vector<CleanableItem> scanTrash();

  // The folder's immediate entries as items of at least 4096 bytes (any size in the Trash),
  // largest first; hidden entries, installer packages (outside the Trash), entries the filter or
  // the scan gate refuse are left out. An unreadable folder, the cap, the step's time limit or
  // cancellation mark the step partial.
  std::vector<CleanableItem> listImmediateChildren(const std::string& folder,
                                                   CleanupCategory category, std::size_t maxItems,
                                                   const EntryFilter& filter = {});
  // One path to offer as an item of at least `minimumBytes` (any size in the Trash).
  struct Target {
    std::string name;
    std::string path;
    std::uint64_t minimumBytes = 0;

    // A target named after the last component of its path.
    static Target atPath(std::string path, std::uint64_t minimumBytes) {
      std::string name = Path::lastComponent(path);
      return {std::move(name), std::move(path), minimumBytes};
    }
  };
  // What an item is before its size: the path exists, the gates accept it, and what the AI tool
  // guard holds against it.
  struct JudgedTarget {
    Target target;
    CleanupCategory category;
    bool isDirectory = false;
    std::optional<std::string> aiReason;
  };
  // The target unless it is missing, refused by the gates or reserved for the AI tool data
  // cleanup. `scanGateAccepted` says the caller has just asked the scan gate about its path
  // within this step.
  std::optional<JudgedTarget> judge(Target target, CleanupCategory category,
                                    bool scanGateAccepted = false);
  // The judged target with its size as an item, or nothing when it is smaller than its minimum
  // (outside the Trash). Held-back paths are still items, with risk skip and their code in place
  // of the effect text. An incomplete size marks the step partial. `browserRoots` is prepared
  // by the first call that needs it and serves the step's further items.
  std::optional<CleanableItem> finish(JudgedTarget judged,
                                      const DiskUsageScanner::CountedAllocatedSum& size,
                                      std::optional<BrowserCleanupGuard::DataRoots>& browserRoots);
  // The targets that pass the judges, in order, as items; each size is measured while the next
  // targets are judged.
  std::vector<CleanableItem> collect(CleanupCategory category, std::vector<Target> targets);
  // Sizes for `capacity` targets, measured while the step goes on judging. With
  // `withinStepTime`, a thread takes no further target once the step's time is up after one of
  // its own or the scan is cancelled; the step has judged each target within its time already.
  [[nodiscard]] Detail::SizePipeline sizePipeline(std::size_t capacity, bool withinStepTime);
  // The sizes of everything handed to `sizes`, in order; nothing for a target not started.
  std::vector<std::optional<DiskUsageScanner::CountedAllocatedSum>> finishSizes(
      Detail::SizePipeline& sizes);
  // The allocated bytes a path holds, within the item budget; a folder's own blocks do not count,
  // so an empty folder holds nothing. A folder this scan measured completely and unchanged since
  // is not walked again; a folder walked completely is recorded in `records`. Safe on several
  // threads at once while `measuredFolders_` is not written.
  [[nodiscard]] DiskUsageScanner::CountedAllocatedSum sizeOf(const std::string& path,
                                                             MeasuredFolders& records) const;
  // The first item of every resolved path, largest first.
  std::vector<CleanableItem> dedupe(std::vector<CleanableItem> items) const;
  std::vector<CleanableItem> collectFixed(
      CleanupCategory category, const std::vector<std::pair<std::string, std::string>>& targets,
      std::uint64_t minimumBytes);
  std::optional<std::string> runBrewCachePath(const std::string& brewBin) const;
  // The items of another scanner's report; its partial flag becomes the step's.
  std::vector<CleanableItem> handOver(const ReportSource& source);
  std::vector<CleanableItem> handOver(Report report);

  void reportDetail(const std::string& detail, bool throttled);
  [[nodiscard]] bool isCancelled() const { return cancellation_.stop_requested(); }
  [[nodiscard]] IsCancelled cancellationPoll() const;
  [[nodiscard]] const std::string& home() const { return environment_.context.homeDirectory; }
  [[nodiscard]] std::chrono::nanoseconds clockNow() const;
  [[nodiscard]] AIToolCleanupGuard& aiGuard();
  [[nodiscard]] BrowserCleanupGuard& browserGuard();
  [[nodiscard]] CleanupProcessSnapshot& processSnapshot();
  // The cache folders of the Flatpak and Snap applications in the home as targets named after
  // each application, except the product's own and those holding a folder of `excluded`.
  std::vector<Target> sandboxedAppCaches(const std::set<std::string>& excluded) const;

  Environment environment_;
  // The home's Flatpak and Snap folders, standardised: only an item below one may belong to a
  // sandboxed application.
  std::array<std::string, 2> sandboxedAppRoots_;
  SerialExecutor executor_{"corvane.junk-scanner"};

  // Per-scan state, touched only on the executor.
  CancellationToken cancellation_;
  std::function<void(const std::string&)> detailProgress_;
  std::optional<std::chrono::nanoseconds> lastDetailAt_;
  bool stepIsPartial_ = false;
  ItemTimes itemTimes_;
  // The folders this scan's item steps measured completely, for the large-file step's walk.
  MeasuredFolders measuredFolders_;
  std::chrono::nanoseconds stepStarted_{};
  std::optional<BrowserCleanupGuard> activeBrowserGuard_;
  std::optional<AIToolCleanupGuard> activeAIGuard_;
  // The process view both guards read, which also tells which sandboxed applications run.
  std::shared_ptr<CleanupProcessSnapshot> activeSnapshot_;
  // What the processes hold in the temporary folders, read beside the scan's first steps for the
  // temporary files step; not valid when that step does not run.
  std::shared_future<std::optional<ProcessHoldings>> temporaryHoldings_;
  // The ids of the items the steps build.
  UUIDSource itemIDs_;
};

}  // namespace corvane
