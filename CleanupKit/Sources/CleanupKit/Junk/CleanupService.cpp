/*
 * Keeps the state of a junk cleanup on the main thread: its phase, groups, index, assistant text
 * and scan date. File changes may be announced on other threads, so their paths are posted to the
 * main queue before the service weighs them. The ways to end work build on each other: discarding
 * a preview resets, and resetting cancels the scan and then drops the preview. Each of those three
 * public steps does nothing while items are being cleaned or moved to the Trash.
 */
#include <algorithm>
#include <utility>

#include <CleanupKit/Execution/CleanupResourceEvents.hpp>
#include <CleanupKit/Junk/CleanupService.hpp>
#include <CleanupKit/Model/CleanupReusePolicy.hpp>
#include <PlatformKit/BackgroundTasks.hpp>

namespace corvane {

namespace {

// The executor keeps a pointer to the same center the service observes, so the center must outlive
// it.
std::unique_ptr<TrashExecutor> liveExecutor(const PlatformContext& context,
                                            const NotificationCenter& notifications) {
  TrashExecutor::Configuration configuration = TrashExecutor::Configuration::live(context);
  configuration.notificationCenter = &notifications;
  return std::make_unique<TrashExecutor>(std::move(configuration));
}

}  // namespace

// The executor and the scan store read context_, not the parameter, which has been moved from by
// then; context_ must therefore stay declared before both. An executor passed in replaces the live
// one.
CleanupService::CleanupService(ScanFunction scan, PlatformContext context, MainQueue& mainQueue,
                               NotificationCenter& notifications,
                               std::unique_ptr<TrashExecutor> executor)
    : scan_(std::move(scan)),
      context_(std::move(context)),
      executor_(executor ? std::move(executor) : liveExecutor(context_, notifications)),
      mainQueue_(mainQueue),
      scanStore_(context_),
      tasks_(std::make_unique<BackgroundTasks>()) {
  // Posted on whatever thread changed the files; weighed on the main thread.
  resourceObserver_ = notifications.addObserver(
      std::string(CleanupResourceEvents::didChange),
      [main = handle()](const Notification& notification) {
        // The paths are taken out on the posting thread, so the closure carries them and not the
        // notification.
        main.post([paths = CleanupResourceEvents::paths(notification)](CleanupService& service) {
          service.invalidateAfterResourceChange(paths);
        });
      });
}

CleanupService::~CleanupService() {
  previewExpiry_.cancel();
}

CleanupService::MainThreadHandle CleanupService::handle() {
  return MainThreadHandle(mainQueue_, alive_, *this);
}

void CleanupService::setAINarrative(std::optional<std::string> narrative) {
  assign(aiNarrative_, std::move(narrative), Property::aiNarrative);
}

void CleanupService::setLastAIError(std::optional<std::string> error) {
  assign(lastAIError_, std::move(error), Property::lastAIError);
}

// Freshness is measured from this date, so the expiry is scheduled again at each change, also when
// reset clears the date.
void CleanupService::setLastScanCompletedAt(std::optional<Clock::WallTime> date) {
  assign(lastScanCompletedAt_, date, Property::lastScanCompletedAt);
  schedulePreviewExpiry();
}

// A Trash operation counts only while both its token and its task are set.
bool CleanupService::isDestructiveBusy() const {
  return phase_.as<CleanupPhase::Cleaning>() != nullptr ||
         (trashOperationToken_.has_value() && trashTask_.has_value());
}

bool CleanupService::hasFreshPreview() const {
  return phase_.as<CleanupPhase::Preview>() != nullptr && !groups_.empty() &&
         CleanupReusePolicy::isFresh(lastScanCompletedAt_, CleanupReusePolicy::cleanupTTL,
                                     context_.clock->now());
}

// With a preview on show, exactly one of fresh and stale holds at a given moment; without groups
// or outside the Preview phase both are false.
bool CleanupService::hasStalePreview() const {
  return phase_.as<CleanupPhase::Preview>() != nullptr && !groups_.empty() && !hasFreshPreview();
}

// The index answers first, with its key paths. For an item it does not know, the item's own paths
// are used as written, first occurrence kept: path "/a" with extras "/b", "/a", "/b" gives "/a",
// "/b".
std::vector<std::string> CleanupService::previewPaths(const CleanableItem& item) const {
  if (const auto found = previewIndex_.paths().find(item.id);
      found != previewIndex_.paths().end()) {
    return found->second;
  }
  std::vector<std::string> paths{item.path};
  for (const std::string& extra : item.extraPaths) {
    if (std::find(paths.begin(), paths.end(), extra) == paths.end()) {
      paths.push_back(extra);
    }
  }
  return paths;
}

void CleanupService::cancelScan() {
  if (isDestructiveBusy()) {
    return;
  }
  ++scanGeneration_;
  if (scanTask_) {
    scanTask_->request_stop();
    scanTask_.reset();
  }
  dropAIEnrichment();
  // Only a running scan falls back to Idle. When a preview is on show, the call ends its assistant
  // enrichment but leaves phase and groups alone.
  if (phase_.as<CleanupPhase::Scanning>() != nullptr) {
    updateJourney([](ScanJourney& journey) { journey.stop(); });
    setPhase(CleanupPhase::Idle{});
    assign(scanHint_, std::string(), Property::scanHint);
  }
}

// Index and groups are emptied together, as the index is built for exactly those groups, and the
// byte summaries are refreshed only afterwards so that they do not describe the dropped preview.
void CleanupService::dropPreview(CleanupPhase phase) {
  setPhase(std::move(phase));
  previewIndex_ = CleanupPreviewIndex();
  setGroups({});
  refreshByteSummaries();
  assign(lastResult_, std::optional<CleanupResult>(), Property::lastResult);
  assign(preparationFailure_, std::optional<CleanupPreparationFailure>(),
         Property::preparationFailure);
}

void CleanupService::reset() {
  if (isDestructiveBusy()) {
    return;
  }
  // Must come before dropPreview, which sets the phase to Idle: cancelScan stops the journey only
  // while it still finds the Scanning phase.
  cancelScan();
  dropPreview(CleanupPhase::Idle{});
  assign(scanHint_, std::string(), Property::scanHint);
  assign(scanJourney_, ScanJourney(), Property::scanJourney);
  scanPartialGroups_.clear();
  resourcesChangedDuringScan_.clear();
  setAINarrative(std::nullopt);
  setLastAIError(std::nullopt);
  assign(usedAI_, false, Property::usedAI);
  dropAIEnrichment();
  setLastScanCompletedAt(std::nullopt);
}

void CleanupService::dropAIEnrichment() {
  activeAIToken_.reset();
  assign(isAIEnriching_, false, Property::isAIEnriching);
}

// Stricter than reset, which would cancel a scan: here a busy phase is reason enough to leave
// everything as it is.
void CleanupService::discardPreview(CleanupPreparationFailure reason) {
  if (phase_.isBusy() || isDestructiveBusy()) {
    return;
  }
  reset();
  // Set after reset, because dropPreview clears this field and would wipe the reason.
  assign(preparationFailure_, std::optional(reason), Property::preparationFailure);
}

}  // namespace corvane
