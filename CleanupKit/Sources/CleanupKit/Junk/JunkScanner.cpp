// The junk scanner's scan life: the permit, the step list of each profile, progress tokens and
// the per-scan state that the category steps share.
#include <algorithm>
#include <system_error>
#include <thread>

#include <CleanupKit/Apps/SandboxedAppFolders.hpp>
#include <CleanupKit/Guards/TemporaryEntryGuard.hpp>
#include <CleanupKit/Junk/JunkScanner.hpp>
#include <CleanupKit/Junk/LargeFileScanner.hpp>
#include <CleanupKit/PathRules/PathGate.hpp>
#include <CleanupKit/PathRules/PathResolutionMemo.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane {
namespace {

// Whether the step builds items that the AI tool guard judges by running programs; the Trash and
// the steps handed over to other scanners do not ask it.
bool asksWhetherToolsRun(CleanupCategory category) {
  // A category not named here counts as asking, so a new step gets the early command-line listing
  // unless it is added to the exceptions.
  switch (category) {
    case CleanupCategory::trash:
    case CleanupCategory::wallpaper:
    case CleanupCategory::installerPackages:
    case CleanupCategory::largeAppData:
    case CleanupCategory::orphans:
      return false;
    default:
      return true;
  }
}

}  // namespace

// Members are initialised in the order the class declares them, so `environment_` is already
// filled when the sandbox roots read it. The parameter has been moved from by then and must not be
// read.
JunkScanner::JunkScanner(Environment environment)
    : environment_(std::move(environment)),
      sandboxedAppRoots_{
          SandboxedAppFolders::flatpakRoot(Path::standardize(environment_.context.homeDirectory)),
          SandboxedAppFolders::snapRoot(Path::standardize(environment_.context.homeDirectory))},
      measuredFolders_(LargeFileScanner::minBytes) {
  // The clock has to be in place before the last line of this constructor, because clockNow()
  // dereferences it.
  if (!environment_.context.clock) {
    environment_.context.clock = std::make_shared<SystemClock>();
  }
  if (!environment_.coordinator) {
    environment_.coordinator = &DiskScanCoordinator::shared();
  }
  if (!environment_.captureProcessSnapshot) {
    // The settings are captured by copy, so the stored function does not depend on the address of
    // this scanner.
    environment_.captureProcessSnapshot = [settings = environment_.probeSettings] {
      return std::make_shared<CleanupProcessSnapshot>(
          CleanupProcessSnapshot::Sources::system(settings));
    };
  }
  stepStarted_ = clockNow();
}

std::vector<CleanupCategoryGroup> JunkScanner::scan(const std::set<CleanupCategory>& skipping,
                                                    const GroupCallback& onGroup,
                                                    const ProgressCallback& onProgress,
                                                    const CancellationToken& cancellation) {
  return scan(JunkScanProfile::cleanupFull, skipping, onGroup, onProgress, cancellation);
}

std::vector<CleanupCategoryGroup> JunkScanner::scan(JunkScanProfile profile,
                                                    const std::set<CleanupCategory>& skipping,
                                                    const GroupCallback& onGroup,
                                                    const ProgressCallback& onProgress,
                                                    const CancellationToken& cancellation) {
  // The lambda borrows the arguments by reference. That holds only because get() blocks until the
  // task has ended.
  return executor_
      .submit([&] {
        // Sent before the permit is requested, so the caller has something to show while another
        // scan holds it.
        if (onProgress) {
          onProgress(0.0, "scan.waiting");
        }
        // All three are reset before the wait for the permit. A scan cancelled while waiting
        // therefore leaves zero item times behind, not those of the scan before it.
        cancellation_ = cancellation;
        itemTimes_ = {};
        measuredFolders_.clear();
        std::optional<std::vector<CleanupCategoryGroup>> groups =
            environment_.coordinator->withPermit(false, cancellation, [&] {
              return scanUnlocked(profile, skipping, onGroup, onProgress);
            });
        // Without a permit the optional is empty and the caller gets an empty list, the same
        // answer as for a cancelled scan or one that found nothing. Only the caller's own token
        // tells these apart.
        cancellation_ = {};
        return std::move(groups).value_or(std::vector<CleanupCategoryGroup>{});
      })
      .get();
}

// The copy is made on the executor, where the steps write the times, so the field needs no lock.
JunkScanner::ItemTimes JunkScanner::lastItemTimes() {
  return executor_.submit([this] { return itemTimes_; }).get();
}

std::vector<CleanupCategoryGroup> JunkScanner::scanUnlocked(
    JunkScanProfile profile, const std::set<CleanupCategory>& skipping,
    const GroupCallback& onGroup, const ProgressCallback& onProgress) {
  const std::vector<Step> list = steps(profile);
  const std::shared_ptr<CleanupProcessSnapshot> snapshot = environment_.captureProcessSnapshot();
  activeSnapshot_ = snapshot;
  const UserFolders folders = environment_.context.userFolders();
  activeBrowserGuard_ =
      BrowserCleanupGuard::withCapturedProcessSnapshot(snapshot, environment_.probeSettings)
          .withUserFolders(folders);
  activeAIGuard_ =
      AIToolCleanupGuard::withCapturedProcessSnapshot(snapshot, environment_.probeSettings)
          .withUserFolders(folders);
  // The command-line listing takes as long as walking several folders: it runs beside the walk
  // rather than in the middle of the first step that asks.
  if (snapshot && std::any_of(list.begin(), list.end(), [&](const Step& step) {
        // Skipped steps do not count: if only the Trash and orphan steps are left to run, no
        // listing is started.
        return !skipping.contains(step.category) && asksWhetherToolsRun(step.category);
      })) {
    snapshot->startCommandLineListing();
  }
  if (std::any_of(list.begin(), list.end(), [&](const Step& step) {
        return step.category == CleanupCategory::temp && !skipping.contains(step.category);
      })) {
    startReadingTemporaryHoldings();
  }

  std::vector<CleanupCategoryGroup> result;
  const double count = static_cast<double>(std::max<std::size_t>(list.size(), 1));
  for (std::size_t index = 0; index < list.size(); ++index) {
    const Step& step = list[index];
    // Cancelling drops the whole result, yet groups already handed to `onGroup` stay with the
    // caller, who has to discard them if they are not wanted.
    if (isCancelled()) {
      clearScanState();
      return {};
    }
    if (skipping.contains(step.category)) {
      continue;
    }
    // The fraction follows the position in the full list, skipped steps included. The light
    // profile has four steps at 0, 0.25, 0.5 and 0.75; with the second one skipped, progress goes
    // from 0 straight to 0.5.
    const double fraction = static_cast<double>(index) / count;
    const std::string token(rawValue(step.category));
    // Forgetting the last report lets the first detail of each step through the throttle.
    lastDetailAt_.reset();
    // `fraction` and `token` are copied because the function outlives this pass of the loop.
    // `onProgress` is only borrowed from the caller, so clearScanState() must drop the function
    // before the scan returns.
    detailProgress_ = [&onProgress, fraction, token](const std::string& detail) {
      if (onProgress) {
        onProgress(fraction, token + "|" + detail);
      }
    };
    if (onProgress) {
      onProgress(fraction, token);
    }
    // The partial flag and the time limit belong to a single step; without this reset, one slow
    // category would mark or cut short the ones after it.
    stepIsPartial_ = false;
    stepStarted_ = clockNow();
    std::vector<CleanableItem> items;
    {
      // The gate's questions within one step share their resolved paths; nothing is moved here.
      const PathResolutionMemo memo;
      items = (this->*step.run)();
    }
    // A step interrupted by cancellation may return only some of its items, so this check comes
    // before the group is built and handed out.
    if (isCancelled()) {
      clearScanState();
      return {};
    }
    CleanupCategoryGroup group{step.category, std::move(items), stepIsPartial_};
    if (onGroup) {
      onGroup(group);
    }
    // An empty group is kept when it is partial, since it tells the caller that the category was
    // not fully looked at. The callback above has already seen the group, so it can be moved now.
    if (!group.items.empty() || group.isPartial) {
      result.push_back(std::move(group));
    }
    std::this_thread::yield();
  }
  if (onProgress) {
    onProgress(1.0, "done");
  }
  // The stable sort keeps groups of equal size in step order.
  std::stable_sort(result.begin(), result.end(), [](const auto& left, const auto& right) {
    return left.totalBytes() > right.totalBytes();
  });
  clearScanState();
  return result;
}

std::vector<JunkScanner::Step> JunkScanner::steps(JunkScanProfile profile) {
  if (profile == JunkScanProfile::diagnosticLite) {
    return {{CleanupCategory::userCache, &JunkScanner::scanUserCaches},
            {CleanupCategory::userLogs, &JunkScanner::scanUserLogs},
            {CleanupCategory::temp, &JunkScanner::scanTemp},
            {CleanupCategory::trash, &JunkScanner::scanTrash}};
  }
  // The order matches `cleanupScanCategories` entry by entry and has to be changed together with
  // it. The large-file step must stay behind the steps that build items, because it takes over the
  // folder sizes they recorded. The temporary files step comes late, which gives the process table
  // reading time to finish beside the earlier ones.
  return {{CleanupCategory::userCache, &JunkScanner::scanUserCaches},
          {CleanupCategory::userLogs, &JunkScanner::scanUserLogs},
          {CleanupCategory::browsers, &JunkScanner::scanBrowsers},
          {CleanupCategory::xcode, &JunkScanner::scanXcode},
          {CleanupCategory::brew, &JunkScanner::scanBrew},
          {CleanupCategory::node, &JunkScanner::scanNode},
          {CleanupCategory::aiApps, &JunkScanner::scanAIApps},
          {CleanupCategory::docker, &JunkScanner::scanDocker},
          {CleanupCategory::wallpaper, &JunkScanner::scanWallpaper},
          {CleanupCategory::installerPackages, &JunkScanner::scanInstallerPackages},
          {CleanupCategory::largeAppData, &JunkScanner::scanLargeAppData},
          {CleanupCategory::orphans, &JunkScanner::scanOrphans},
          {CleanupCategory::temp, &JunkScanner::scanTemp},
          {CleanupCategory::trash, &JunkScanner::scanTrash},
          {CleanupCategory::systemLogs, &JunkScanner::scanSystemLogs}};
}

void JunkScanner::startReadingTemporaryHoldings() {
  std::vector<std::string> folders;
  for (const std::string& folder : TemporaryEntryGuard::folders(environment_.context)) {
    folders.push_back(PathGate::normalize(folder));
  }
  // Reading the process table takes as long as several steps' listings; it runs beside them.
  try {
    // The thread gets its own copies of the root and the folders and touches no member of the
    // scanner. std::async throws std::system_error when it cannot start a thread, which leaves the
    // future invalid.
    temporaryHoldings_ =
        std::async(std::launch::async, [procRoot = environment_.probeSettings.procRoot,
                                        folders = std::move(folders)] {
          return ProcessHoldings::read(procRoot, folders);
        }).share();
  } catch (const std::system_error&) {
    // Without a thread the step reads the table itself.
  }
}

void JunkScanner::clearScanState() {
  // Releasing the last reference to a future from std::async waits for its thread, so a cancelled
  // scan may pause here until the process table has been read.
  temporaryHoldings_ = {};
  detailProgress_ = nullptr;
  measuredFolders_.clear();
  activeBrowserGuard_.reset();
  activeAIGuard_.reset();
  activeSnapshot_.reset();
}

// Throttled details that come too early are dropped, not queued, and do not move the mark: after
// one at 0 ms, one at 100 ms is lost and one at 160 ms passes. An unthrottled detail always passes
// and starts a new interval.
void JunkScanner::reportDetail(const std::string& detail, bool throttled) {
  const std::chrono::nanoseconds now = clockNow();
  if (throttled && lastDetailAt_ && now - *lastDetailAt_ < detailInterval) {
    return;
  }
  lastDetailAt_ = now;
  if (detailProgress_) {
    detailProgress_(detail);
  }
}

// The poll holds its own copy of the token, so it stays tied to this scan even after
// `cancellation_` is reset.
JunkScanner::IsCancelled JunkScanner::cancellationPoll() const {
  return [token = cancellation_] { return token.stop_requested(); };
}

std::chrono::nanoseconds JunkScanner::clockNow() const {
  return environment_.context.clock->continuousNow();
}

// During a scan the guard is already set and shares the scan's process view; the branch serves a
// call made without one and captures a view of its own. The reference is good until
// clearScanState().
AIToolCleanupGuard& JunkScanner::aiGuard() {
  if (!activeAIGuard_) {
    activeAIGuard_ = AIToolCleanupGuard::withCapturedProcessSnapshot(
                         environment_.captureProcessSnapshot(), environment_.probeSettings)
                         .withUserFolders(environment_.context.userFolders());
  }
  return *activeAIGuard_;
}

// The view is dereferenced on return, so the capture function must deliver one whenever this is
// called.
CleanupProcessSnapshot& JunkScanner::processSnapshot() {
  if (!activeSnapshot_) {
    activeSnapshot_ = environment_.captureProcessSnapshot();
  }
  return *activeSnapshot_;
}

BrowserCleanupGuard& JunkScanner::browserGuard() {
  if (!activeBrowserGuard_) {
    activeBrowserGuard_ = BrowserCleanupGuard::withCapturedProcessSnapshot(
                              environment_.captureProcessSnapshot(), environment_.probeSettings)
                              .withUserFolders(environment_.context.userFolders());
  }
  return *activeBrowserGuard_;
}

}  // namespace corvane
