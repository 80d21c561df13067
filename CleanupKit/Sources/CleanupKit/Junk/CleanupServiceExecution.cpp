// A confirmed cleanup, stage by stage: on the main thread the guards and the cleaning phase; off
// it the consistency check, the gate and the removal of nested paths; the Trash executor; off the
// main thread again the preview of what remains; and the done phase. Every return to the main
// thread, and every progress report, checks that the run is still the current one.
#include <algorithm>
#include <utility>

#include <CleanupKit/Execution/TrashExecutor.hpp>
#include <CleanupKit/Junk/CleanupService.hpp>
#include <PlatformKit/BackgroundTasks.hpp>
#include <PlatformKit/Cancellation.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane {
namespace {

// The gate's rejected paths appended after the executor's own entries.
void amend(CleanupResult& result, const std::vector<std::string>& rejected) {
  for (const std::string& path : rejected) {
    result.failedPaths.push_back(path);
    result.failures.push_back(
        CleanupFailure{path, Path::lastComponent(path), CleanupFailureKind::changed, {}});
    result.errors.push_back(std::string(TrashExecutor::TrashError::rejectedByGate) + path);
  }
}

}  // namespace

// What every stage of one run carries.
struct CleanupService::TrashRun {
  UUID token;
  std::int64_t generation = 0;
  // Requested only when the run is to be abandoned; nothing in the service does that while it
  // lives.
  CancellationToken cancellation;
};

template <typename Work, typename Apply>
void CleanupService::startRunStage(const TrashRun& run, Work work, Apply apply) {
  tasks_->start(
      [run, work = std::move(work), apply, main = handle()](std::stop_token stop) mutable {
        const LinkedCancellation linked(stop, run.cancellation);
        main.post([run, apply, value = work(linked.token())](CleanupService& service) mutable {
          (service.*apply)(run, std::move(value));
        });
      });
}

void CleanupService::confirmTrash() {
  if (phase_.as<CleanupPhase::Preview>() == nullptr) {
    return;
  }
  if (!hasFreshPreview()) {
    assign(preparationFailure_, std::optional(CleanupPreparationFailure::expiredPreview),
           Property::preparationFailure);
    return;
  }
  if (isDestructiveBusy()) {
    return;
  }
  std::vector<CleanableItem> selected;
  for (CleanableItem& item : allItems()) {
    if (selection_.contains(item.id) && CleanupSelection::isSelectable(item)) {
      selected.push_back(std::move(item));
    }
  }
  if (selected.empty()) {
    return;
  }
  assign(preparationFailure_, std::optional<CleanupPreparationFailure>(),
         Property::preparationFailure);
  ExpectedTargets expected;
  for (const auto& [id, identity] : previewIndex_.identities()) {
    expected.emplace(id, identity.paths);
  }
  trashOperationToken_ = UUID();
  if (scanTask_) {
    scanTask_->request_stop();
    scanTask_.reset();
  }
  dropAIEnrichment();
  const std::int64_t generation = ++scanGeneration_;
  trashTask_ = std::stop_source();
  setPhase(CleanupPhase::Cleaning{0});

  const TrashRun run{*trashOperationToken_, generation, trashTask_->get_token()};
  startRunStage(
      run,
      [selected = std::move(selected), expected = std::move(expected), preview = previewIndex_,
       context = context_](const CancellationToken& cancellation) {
        return gateWork(selected, expected, preview, context, cancellation);
      },
      &CleanupService::finishGate);
}

bool CleanupService::isCurrentRun(const TrashRun& run) const {
  return trashOperationToken_ == run.token && scanGeneration_ == run.generation;
}

void CleanupService::endRun() {
  trashOperationToken_.reset();
  trashTask_.reset();
}

void CleanupService::finishGate(const TrashRun& run, std::optional<GateOutcome> outcome) {
  if (!isCurrentRun(run)) {
    return;
  }
  const bool cancelled = run.cancellation.stop_requested();
  if (!outcome || outcome->items.empty() || cancelled) {
    endRun();
    setPhase(CleanupPhase::Preview{});
    if (!outcome) {
      setLastScanCompletedAt(std::nullopt);
      clearAllSelection();
      if (!cancelled) {
        assign(preparationFailure_, std::optional(CleanupPreparationFailure::changedTargets),
               Property::preparationFailure);
      }
    } else if (!cancelled) {
      assign(preparationFailure_, std::optional(CleanupPreparationFailure::noEligibleItems),
             Property::preparationFailure);
      setLastScanCompletedAt(std::nullopt);
    }
    return;
  }

  const MainThreadHandle main = handle();
  TrashExecutor::ProgressHandler onProgress = [main, run](double fraction) {
    main.post([run, fraction](CleanupService& service) {
      if (service.isCurrentRun(run)) {
        service.setPhase(CleanupPhase::Cleaning{fraction});
      }
    });
  };
  // The executor's result is awaited on a thread of the run's own, never on the main thread.
  startRunStage(
      run,
      [executor = executor_.get(), items = std::move(outcome->items),
       rejected = std::move(outcome->rejected),
       onProgress = std::move(onProgress)](const CancellationToken& cancellation) mutable {
        CleanupResult result =
            executor->trash(std::move(items), std::move(onProgress), cancellation).get();
        amend(result, rejected);
        return result;
      },
      &CleanupService::finishTrash);
}

void CleanupService::finishTrash(const TrashRun& run, CleanupResult result) {
  if (!isCurrentRun(run)) {
    return;
  }
  startRunStage(
      run,
      [groups = groups_, result](const CancellationToken& cancellation) {
        return std::make_pair(result, remainingPreview(groups, result, cancellation));
      },
      &CleanupService::finishRun);
}

void CleanupService::finishRun(const TrashRun& run, RunOutcome outcome) {
  if (!isCurrentRun(run)) {
    return;
  }
  auto& [result, remaining] = outcome;
  const CleanupPhase::Done done{result.freedBytes, result.cleanedCount, result.errors};
  assign(lastResult_, std::optional(std::move(result)), Property::lastResult);
  if (remaining) {
    previewIndex_ = std::move(remaining->index);
    setGroups(std::move(remaining->groups));
  }
  refreshByteSummaries();
  setPhase(done);
  endRun();
}

void CleanupService::reviewFailedItems() {
  if (!groups_.empty() && lastResult_ && !lastResult_->failedPaths.empty()) {
    setPhase(CleanupPhase::Preview{});
  }
}

void CleanupService::finishSummary() {
  if (!groups_.empty() && hasFreshPreview()) {
    setPhase(CleanupPhase::Preview{});
  } else {
    reset();
  }
}

void CleanupService::revealInFinder(const std::string& path) const {
  if (reveal_) {
    reveal_(path);
  }
}

}  // namespace corvane
