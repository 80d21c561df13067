/*
 * Implements the part of the software model that needs no worker thread: construction, plain
 * setters, cleaned marks, freshness checks and the release of waiting refresh requests. State
 * changes are followed by a signal naming the property, so observers read the new value. A
 * resource-change notification may arrive on another thread and is therefore carried to the main
 * queue before it touches the narrative.
 */
#include <algorithm>
#include <utility>

#include <CleanupKit/Detail/HandOver.hpp>
#include <CleanupKit/Execution/CleanupResourceEvents.hpp>
#include <CleanupKit/Model/CleanupReusePolicy.hpp>
#include <CleanupKit/PathRules/PathGate.hpp>
#include <CleanupKit/Uninstall/ResidualPreview.hpp>
#include <CleanupKit/Uninstall/SoftwareService.hpp>
#include <PlatformKit/BackgroundTasks.hpp>

namespace corvane {

// The store is built from the member, not the parameter, which has already been moved from; this
// relies on the context being declared before the store in the class.
SoftwareService::SoftwareService(PlatformContext context, MainQueue& mainQueue,
                                 NotificationCenter& notifications, DiskScanCoordinator& scanPermit,
                                 Inventory inventory)
    : context_(std::move(context)),
      mainQueue_(mainQueue),
      scanPermit_(scanPermit),
      inventory_(std::move(inventory)),
      scanStore_(context_),
      tasks_(std::make_unique<BackgroundTasks>()) {
  // Posted on whatever thread changed the files. The changed paths do not matter: any change
  // may make the assistant's account of the applications wrong, and nothing else is dropped.
  resourceObserver_ = notifications.addObserver(
      std::string(CleanupResourceEvents::didChange), [main = handle()](const Notification&) {
        main.post([](SoftwareService& service) { service.setAINarrative(std::nullopt); });
      });
}

// Defined here because the header only forward-declares BackgroundTasks, and destroying the
// unique_ptr to it needs the complete type.
SoftwareService::~SoftwareService() = default;

SoftwareService::MainThreadHandle SoftwareService::handle() {
  return MainThreadHandle(mainQueue_, alive_, *this);
}

// Like the setters below, this stores without comparing, so assigning an equal value still
// notifies observers.
void SoftwareService::setQuery(std::string query) {
  assign(query_, std::move(query), Property::query);
}

void SoftwareService::setSort(SoftwareSort sort) {
  assign(sort_, sort, Property::sort);
}

void SoftwareService::setListKind(SoftwareListKind listKind) {
  assign(listKind_, listKind, Property::listKind);
}

void SoftwareService::setAINarrative(std::optional<std::string> narrative) {
  assign(aiNarrative_, std::move(narrative), Property::aiNarrative);
}

void SoftwareService::setLastAIError(std::optional<std::string> error) {
  assign(lastAIError_, std::move(error), Property::lastAIError);
}

void SoftwareService::setAIPreviewActions(std::vector<SoftwareAIPreviewAction> actions) {
  assign(aiPreviewActions_, std::move(actions), Property::aiPreviewActions);
}

void SoftwareService::setTestInventoryHandler(InventoryHandler handler) {
  testInventoryHandler_ = std::move(handler);
}

void SoftwareService::setTestSizeHandler(SizeHandler handler) {
  testSizeHandler_ = std::move(handler);
}

// Tries both spellings, matching the two entries markAppCleaned inserts, so a differently written
// path is still found when it normalizes to the same text.
bool SoftwareService::isAppCleaned(const InstalledApp& app) const {
  return cleanedAppPaths_.contains(PathGate::normalize(app.path)) ||
         cleanedAppPaths_.contains(app.path);
}

bool SoftwareService::isCLIToolCleaned(const CliTool& tool) const {
  return cleanedCLIToolIDs_.contains(tool.id);
}

void SoftwareService::markAppCleaned(const InstalledApp& app, const CleanupResult& result) {
  // Either sign of success is enough: a count of 0 with one succeeded path still marks the
  // application.
  if (result.cleanedCount <= 0 && result.succeededPaths.empty()) {
    return;
  }
  cleanedAppPaths_.insert(app.path);
  emit(Property::cleanedAppPaths);
  const std::string normalized = PathGate::normalize(app.path);
  cleanedAppPaths_.insert(normalized);
  emit(Property::cleanedAppPaths);
  // A proposal without an identifier can match by path only. The signal below is sent even when no
  // proposal was dropped.
  std::erase_if(aiPreviewActions_, [&](const SoftwareAIPreviewAction& action) {
    return PathGate::normalize(action.path) == normalized ||
           (action.bundleID && *action.bundleID == app.bundleIdentifier);
  });
  emit(Property::aiPreviewActions);
}

void SoftwareService::markCLIToolCleaned(const CliTool& tool, const CliUninstallResult& result) {
  // Partial removals count too: one stopped agent marks the tool although its program is still
  // installed.
  if (!result.programUninstalled && result.trashedPaths.empty() && result.agentsStopped <= 0) {
    return;
  }
  cleanedCLIToolIDs_.insert(tool.id);
  emit(Property::cleanedCLIToolIDs);
}

std::vector<ResidualItem> SoftwareService::residuals(const InstalledApp& app,
                                                     const CancellationCheck& isCancelled) const {
  return ResidualPreview::findResiduals(app, isCancelled, context_);
}

std::vector<std::string> SoftwareService::stageIDs(std::span<const std::string_view> stages) {
  return {stages.begin(), stages.end()};
}

bool SoftwareService::isFresh(bool hasItems, const std::optional<Clock::WallTime>& date) const {
  // An empty list is never fresh, whatever its date, so an inventory that found nothing does not
  // hold back the next one.
  return hasItems &&
         CleanupReusePolicy::isFresh(date, CleanupReusePolicy::softwareTTL, context_.clock->now());
}

bool SoftwareService::hasFreshInventory() const {
  return isFresh(!apps_.empty(), lastInventoryAt_);
}

bool SoftwareService::hasFreshCLIInventory() const {
  return isFresh(!cliTools_.empty(), lastCLIInventoryAt_);
}

void SoftwareService::flushRefreshWaiters(std::vector<Completion>& waiting,
                                          const Completion& extra) {
  // Takes the queue before calling anything. A completion may request another refresh and append
  // to the queue, which would otherwise invalidate the loop's iterators; such a newcomer waits for
  // the next flush.
  const std::vector<Completion> taken = std::exchange(waiting, {});
  if (extra) {
    extra();
  }
  for (const Completion& completion : taken) {
    // Requests may come without a completion, and calling an empty std::function throws. With A,
    // an empty one and B queued and X as the extra, the calls are X, A, B.
    if (completion) {
      completion();
    }
  }
}

}  // namespace corvane
