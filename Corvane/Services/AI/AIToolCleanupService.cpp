/*
 * Holds the lifecycle of a cleanup preview: setting up, cancelling, expiring and dropping it when
 * files change, plus the totals of the selection. A preview can be cleaned only while its scan
 * date is set and recent, no rescan is required and something selectable is selected. Cancelling,
 * expiry and outside changes each break these conditions but keep the candidates, so the page can
 * still show them. Code that changes the selection has to call refreshSelection afterwards,
 * because canClean reads the stored count.
 */
#include "Services/AI/AIToolCleanupService.hpp"

#include <algorithm>
#include <utility>

#include <CleanupKit/AITools/AICleanupSelection.hpp>
#include <CleanupKit/AITools/AIResourceTotals.hpp>
#include <CleanupKit/Execution/CleanupResourceEvents.hpp>
#include <CleanupKit/Execution/ResourceMutationCoordinator.hpp>
#include <CleanupKit/PathRules/PathGate.hpp>
#include <PlatformKit/BackgroundTasks.hpp>

namespace corvane {
namespace {

using namespace std::chrono_literals;

// The expiry waits on continuous time, but the main queue delays on monotonic time, which stops
// while the machine sleeps; so it looks again at least this often.
constexpr Clock::Duration expiryRecheck = 60s;

}  // namespace

AIToolCleanupService::AIToolCleanupService(Collaborators collaborators, MainQueue& mainQueue,
                                           NotificationCenter& notifications)
    : collaborators_(std::move(collaborators)),
      mainQueue_(mainQueue),
      tasks_(std::make_unique<BackgroundTasks>()) {
  for (const AITool tool : allCases<AITool>()) {
    ages_[tool] = AIConversationAge::all;
  }
  // Normalised on the posting thread and queued at once, so the executor's own announcement is
  // always queued before the result of the run that made it.
  resourceObserver_ = notifications.addObserver(
      std::string(CleanupResourceEvents::didChange),
      [main = handle()](const Notification& notification) {
        std::set<std::string> changed;
        for (const std::string& path : CleanupResourceEvents::paths(notification)) {
          changed.insert(PathGate::normalize(path));
        }
        // An empty set is posted too, because touchesPreview takes it to mean that anything may
        // have changed.
        main.post([changed = std::move(changed)](AIToolCleanupService& service) {
          service.handleResourceChange(changed);
        });
      });
}

// The stop request goes out here, before the members are destroyed, so that joining the threads of
// tasks_ does not have to wait for a scan nobody has told to stop.
AIToolCleanupService::~AIToolCleanupService() {
  expiry_.cancel();
  if (task_) {
    task_->request_stop();
  }
}

AIToolCleanupService::MainThreadHandle AIToolCleanupService::handle() {
  return MainThreadHandle(mainQueue_, alive_, *this);
}

const std::vector<std::string>& AIToolCleanupService::scanStages() {
  static const std::vector<std::string> stages{"appData", "cliData",   "conversations",
                                               "models",  "worktrees", "verify"};
  return stages;
}

std::vector<std::string> AIToolCleanupService::scanStageIDs() {
  std::vector<std::string> ids;
  for (const std::string& name : scanStages()) {
    ids.push_back("scan.stage." + name);
  }
  return ids;
}

// The date alone is enough, so a finished scan that found nothing still counts; candidates alone
// are enough after a cancel has cleared the date.
bool AIToolCleanupService::hasPreview() const {
  return scanDate_.has_value() || !candidates_.empty();
}

// The limit is inclusive: a preview exactly 300 seconds old still passes. Without a scan date
// there is nothing valid.
bool AIToolCleanupService::withinValidity() const {
  return scanDate_.has_value() && now() - *scanDate_ <= validity;
}

bool AIToolCleanupService::canClean() const {
  return phase_ == Phase::preview && !requiresRescan_ && withinValidity() && selectedCount_ > 0;
}

// Ages are measured from the scan date, so a conversation does not cross an age limit while the
// preview is on screen.
std::vector<AICleanupCandidate> AIToolCleanupService::visibleCandidates() const {
  return AICleanupSelection::visible(candidates_, ages_, scanDate_.value_or(now()));
}

std::int64_t AIToolCleanupService::lowRiskCount() const {
  const std::vector<AICleanupCandidate> visible = visibleCandidates();
  return std::count_if(visible.begin(), visible.end(), [](const AICleanupCandidate& candidate) {
    return candidate.canSelect() &&
           (candidate.kind == AIDataKind::cache || candidate.kind == AIDataKind::oldVersion);
  });
}

// An id may stay in selectedIDs_ while its candidate is hidden by the age filter or may not be
// selected; it then adds to neither the count nor the bytes.
void AIToolCleanupService::refreshSelection() {
  // The approved candidates are read in place: a copy of each runs on every toggle.
  const Clock::WallTime date = scanDate_.value_or(now());
  std::int64_t count = 0;
  std::vector<AIResource> resources;
  for (const AICleanupCandidate& candidate : candidates_) {
    if (selectedIDs_.contains(candidate.id) && candidate.canSelect() &&
        AICleanupSelection::isVisible(candidate, ages_, date)) {
      ++count;
      resources.insert(resources.end(), candidate.resources.begin(), candidate.resources.end());
    }
  }
  assign(selectedCount_, count, Property::selectedCount);
  assign(selectedBytes_, AIResourceTotals::bytes(resources), Property::selectedBytes);
}

void AIToolCleanupService::cancelScan() {
  if (phase_ == Phase::cleaning) {
    return;
  }
  // Raised even when no scan runs, so a report still on its way under the old number no longer
  // matches.
  ++generation_;
  if (task_) {
    task_->request_stop();
    task_.reset();
  }
  if (phase_ != Phase::scanning) {
    return;
  }
  updateJourney([](ScanJourney& journey) { journey.stop(); });
  setRequiresRescan(true);
  // Cleared before hasPreview is asked, which leaves the decision to the candidates: with some at
  // hand the phase becomes preview, otherwise idle.
  scanDate_.reset();
  setPhase(hasPreview() ? Phase::preview : Phase::idle);
  if (phase_ == Phase::preview) {
    setSelectedIDs({});
    refreshSelection();
  }
}

// The phase stays preview if it was, and the candidates remain, but cleaning is blocked until the
// next scan.
void AIToolCleanupService::invalidate() {
  cancelScan();
  assign(scanJourney_, ScanJourney(), Property::scanJourney);
  setRequiresRescan(true);
  scanDate_.reset();
  setSelectedIDs({});
  refreshSelection();
}

bool AIToolCleanupService::touchesPreview(const std::set<std::string>& changed) const {
  if (changed.empty()) {
    return true;
  }
  for (const AICleanupCandidate& candidate : candidates_) {
    // Cleaned candidates are skipped, so later changes at their paths do not cost the user the
    // rest of the preview.
    if (cleanedIDs_.contains(candidate.id)) {
      continue;
    }
    std::vector<std::string> paths;
    for (const AIResource& resource : candidate.resources) {
      paths.push_back(PathGate::normalize(resource.path));
    }
    // The context path counts as well as the resources, so a change there also drops the preview.
    paths.push_back(PathGate::normalize(candidate.contextPath));
    for (const std::string& path : paths) {
      for (const std::string& other : changed) {
        if (ResourceMutationCoordinator::overlaps(path, other)) {
          return true;
        }
      }
    }
  }
  return false;
}

void AIToolCleanupService::handleResourceChange(const std::set<std::string>& changed) {
  if (phase_ == Phase::cleaning) {
    // Only stored for now; weighing it here would invalidate the preview in the middle of the run.
    changesDuringCleaning_.push_back(changed);
    return;
  }
  // The notice is ignored only if every path in it is one of the service's own. With a and b
  // expected, {a, b} is dropped, while {a, c} is weighed whole and a stays expected.
  if (!changed.empty() && std::all_of(changed.begin(), changed.end(), [this](const auto& path) {
        return ownMutationPaths_.contains(path);
      })) {
    // Each expected path excuses one notice; a second change at the same path is weighed like any
    // other.
    for (const std::string& path : changed) {
      ownMutationPaths_.erase(path);
    }
    return;
  }
  if (touchesPreview(changed)) {
    invalidate();
  }
}

void AIToolCleanupService::scheduleExpiry() {
  expiry_.cancel();
  expiry_ = MainQueue::Scheduled();
  if (!scanDate_) {
    return;
  }
  // Turns the wall-clock age into a deadline on continuous time. A scan dated 40 seconds ago
  // leaves 260 seconds; one older than 300 gives zero and expires at the next turn of the queue.
  const auto remaining =
      std::max(Clock::Duration::zero(),
               std::chrono::duration_cast<Clock::Duration>(*scanDate_ + validity - now()));
  armExpiry(collaborators_.clock->continuousNow() + remaining, *scanDate_);
}

// Waits in steps of at most 60 seconds and rearms itself until the deadline: 260 seconds left
// means four waits of 60 and one of 20. After a sleep, the next wake-up sees that the deadline has
// passed.
void AIToolCleanupService::armExpiry(Clock::Instant deadline, Clock::WallTime scanDate) {
  const Clock::Duration wait = std::clamp(deadline - collaborators_.clock->continuousNow(),
                                          Clock::Duration::zero(), expiryRecheck);
  expiry_ = handle().postAfter(wait, [deadline, scanDate](AIToolCleanupService& service) {
    if (service.collaborators_.clock->continuousNow() < deadline) {
      service.armExpiry(deadline, scanDate);
      return;
    }
    service.expiry_ = MainQueue::Scheduled();
    // invalidate and cancelScan leave the timer armed, so the date is compared: a timer from a
    // dropped or replaced preview finds another date or none and changes nothing.
    if (service.scanDate_ == scanDate && service.phase_ == Phase::preview) {
      service.setRequiresRescan(true);
      service.setSelectedIDs({});
      service.refreshSelection();
    }
  });
}

}  // namespace corvane
