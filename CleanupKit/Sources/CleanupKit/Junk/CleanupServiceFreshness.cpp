// Keeping the preview honest: its expiry after 600 seconds, the check of its files when the
// cleanup page reappears, and dropping it when a resource change touches what it names.
#include <algorithm>
#include <chrono>
#include <utility>

#include <CleanupKit/Junk/CleanupService.hpp>
#include <CleanupKit/Model/CleanupReusePolicy.hpp>
#include <CleanupKit/PathRules/PathGate.hpp>
#include <CleanupKit/PathRules/PathReclaimDeduper.hpp>
#include <PlatformKit/BackgroundTasks.hpp>
#include <PlatformKit/Cancellation.hpp>

namespace corvane {
namespace {

using namespace std::chrono_literals;

// The expiry waits on continuous time, which keeps counting while the machine sleeps, but the
// main queue delays on monotonic time, which does not; so it looks again at least this often.
constexpr Clock::Duration expiryRecheck = 60s;

}  // namespace

// Replaces whatever expiry was pending with one for the current lastScanCompletedAt_; without a
// completed scan nothing stays armed.
void CleanupService::schedulePreviewExpiry() {
  previewExpiry_.cancel();
  previewExpiry_ = MainQueue::Scheduled();
  if (!lastScanCompletedAt_) {
    return;
  }
  // The age is taken from wall time once and turned into a continuous deadline. A scan completed
  // 240 seconds ago leaves 600 - 240 = 360 seconds; one older than 600 seconds gives zero, not a
  // negative delay.
  const Clock::Duration delay =
      std::max(Clock::Duration::zero(),
               std::chrono::duration_cast<Clock::Duration>(
                   *lastScanCompletedAt_ + CleanupReusePolicy::cleanupTTL - context_.clock->now()));
  armPreviewExpiry(context_.clock->continuousNow() + delay, *lastScanCompletedAt_);
}

// Waits in steps of at most expiryRecheck towards an unchanged deadline: one 150 seconds away is
// looked at after 60, 120 and 150 seconds. After a sleep past the deadline, the next look finds it
// reached.
void CleanupService::armPreviewExpiry(Clock::Instant deadline, Clock::WallTime completedAt) {
  const Clock::Duration wait = std::clamp(deadline - context_.clock->continuousNow(),
                                          Clock::Duration::zero(), expiryRecheck);
  previewExpiry_ = handle().postAfter(wait, [deadline, completedAt](CleanupService& service) {
    if (service.context_.clock->continuousNow() < deadline) {
      service.armPreviewExpiry(deadline, completedAt);
      return;
    }
    // A newer scan changes lastScanCompletedAt_, so a callback armed for an earlier one must not
    // discard the newer preview.
    if (service.lastScanCompletedAt_ == completedAt &&
        service.phase_.as<CleanupPhase::Preview>() != nullptr) {
      service.previewExpiry_ = MainQueue::Scheduled();
      service.discardPreview(CleanupPreparationFailure::expiredPreview);
    }
  });
}

// Answers false at once when there is no idle, non-empty preview or it has expired. Otherwise the
// files are checked on a background task and finishReconcile gives the answer on the main thread.
void CleanupService::reconcilePreviewOnReturn(std::function<void(bool)> completion,
                                              CancellationToken cancellation) {
  // Refers to completion without owning it, so it serves just the early returns, before completion
  // is moved into the task.
  const auto answer = [&completion](bool value) {
    if (completion) {
      completion(value);
    }
  };
  if (phase_.isBusy() || isDestructiveBusy() || phase_.as<CleanupPhase::Preview>() == nullptr ||
      groups_.empty()) {
    answer(false);
    return;
  }
  // A changedTargets reason already recorded is kept, since it tells the user more than expiry
  // would.
  if (!hasFreshPreview()) {
    discardPreview(preparationFailure_ == CleanupPreparationFailure::changedTargets
                       ? CleanupPreparationFailure::changedTargets
                       : CleanupPreparationFailure::expiredPreview);
    answer(false);
    return;
  }
  // The index and generation are copied here because the service's own members may change on the
  // main thread while the check runs.
  tasks_->start([index = previewIndex_, generation = scanGeneration_, main = handle(), cancellation,
                 completion = std::move(completion)](std::stop_token stop) {
    const LinkedCancellation linked(stop, cancellation);
    const bool unchanged = index.hasUnchangedFilesystemTargets(linked.token());
    main.post([unchanged, generation, cancellation, completion](CleanupService& service) {
      service.finishReconcile(unchanged, generation, cancellation, completion);
    });
  });
}

// Repeats the guards of reconcilePreviewOnReturn, since a scan, a cleanup or the expiry may have
// come in while the files were checked.
void CleanupService::finishReconcile(bool unchanged, std::int64_t generation,
                                     const CancellationToken& cancellation,
                                     const std::function<void(bool)>& completion) {
  const auto answer = [&completion](bool value) {
    if (completion) {
      completion(value);
    }
  };
  // Cancellation has to be tested before unchanged is used, or a check cut short could discard a
  // good preview.
  if (cancellation.stop_requested() || generation != scanGeneration_ || phase_.isBusy() ||
      isDestructiveBusy() || phase_.as<CleanupPhase::Preview>() == nullptr) {
    answer(false);
    return;
  }
  if (!hasFreshPreview()) {
    discardPreview(CleanupPreparationFailure::expiredPreview);
    answer(false);
    return;
  }
  if (!unchanged) {
    discardPreview(CleanupPreparationFailure::changedTargets);
  }
  answer(unchanged);
}

// Works out the path keys off the main thread, then applies them under the generation current at
// the call. The completion also runs when there is nothing to do, then before this returns.
void CleanupService::invalidateAfterResourceChange(std::vector<std::string> paths,
                                                   Completion completion) {
  if (paths.empty() || isDestructiveBusy()) {
    if (completion) {
      completion();
    }
    return;
  }
  tasks_->start([paths = std::move(paths), generation = scanGeneration_, main = handle(),
                 completion = std::move(completion)](std::stop_token) {
    // Both forms: the resolved one, and the key a link has as an item of its own.
    std::set<std::string> changed;
    for (const std::string& path : paths) {
      changed.insert(PathGate::normalize(path));
      changed.insert(PathReclaimDeduper::unitKey(path));
    }
    main.post([changed = std::move(changed), generation, completion](CleanupService& service) {
      service.applyResourceChange(changed, generation);
      if (completion) {
        completion();
      }
    });
  });
}

void CleanupService::applyResourceChange(const std::set<std::string>& changed,
                                         std::int64_t generation) {
  // Starting a scan raises scanGeneration_, so paths reported before that scan began are ignored
  // here.
  if (generation != scanGeneration_ || isDestructiveBusy()) {
    return;
  }
  // While scanning there is no finished index to compare with, so the paths are collected for
  // finishScan to test; a published preview is tested right away.
  if (phase_.as<CleanupPhase::Scanning>() != nullptr) {
    resourcesChangedDuringScan_.insert(changed.begin(), changed.end());
  } else if (phase_.as<CleanupPhase::Preview>() != nullptr &&
             previewIndex_.overlapsResources(changed)) {
    discardPreview(CleanupPreparationFailure::changedTargets);
  }
}

}  // namespace corvane
