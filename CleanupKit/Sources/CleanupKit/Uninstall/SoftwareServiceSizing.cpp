// Sizing the listed applications in the background: one application at a time, each under the
// process-wide scan permit so other heavy scans can run between two of them, each record
// replaced in the list right after it was measured, and the scan dump written at the end.
#include <algorithm>
#include <utility>

#include <CleanupKit/Detail/HandOver.hpp>
#include <CleanupKit/Uninstall/SoftwareService.hpp>
#include <PlatformKit/BackgroundTasks.hpp>
#include <PlatformKit/UtilityPriority.hpp>

namespace corvane {
namespace {

// Raises a pass's end flag on every way out of its thread.
class EndOnExit {
 public:
  explicit EndOnExit(std::shared_ptr<Detail::HandOver<bool>> ended) : ended_(std::move(ended)) {}
  EndOnExit(const EndOnExit&) = delete;
  EndOnExit& operator=(const EndOnExit&) = delete;
  ~EndOnExit() { ended_->give(true); }

 private:
  std::shared_ptr<Detail::HandOver<bool>> ended_;
};

// The record that replaces `listed`: the measurement when it is of the same bundle (path,
// identifier and version) and sized; otherwise `listed` as unavailable with no size, as for a
// bundle that vanished or was replaced while it waited.
InstalledApp replacementFor(const InstalledApp& listed,
                            const std::optional<InstalledApp>& measured) {
  if (measured && measured->path == listed.path &&
      measured->bundleIdentifier == listed.bundleIdentifier &&
      measured->version == listed.version && measured->sizeState != AppSizeState::pending) {
    return *measured;
  }
  InstalledApp unavailable = listed;
  unavailable.bytes = 0;
  unavailable.relatedBytes = 0;
  unavailable.sizeState = AppSizeState::unavailable;
  return unavailable;
}

// Waits `SoftwareService::sizingPause` on the main queue's clock, so tests drive it with virtual
// time; false when stopped first.
bool pause(MainQueue& queue, const std::stop_token& stop) {
  auto elapsed = std::make_shared<Detail::HandOver<bool>>();
  const MainQueue::Scheduled timer =
      queue.postAfter(SoftwareService::sizingPause, [elapsed] { elapsed->give(true); });
  if (elapsed->take(stop)) {
    return true;
  }
  timer.cancel();
  return false;
}

}  // namespace

// What the sizing thread needs, taken on the main thread when the pass starts.
struct SoftwareService::SizingPass {
  MainThreadHandle main;
  std::int64_t generation = 0;
  std::vector<InstalledApp> pending;
  // The pass before this one, which may still be ending after a cancellation.
  std::shared_ptr<Ended> previous;
  std::shared_ptr<Ended> ended;
  SizeHandler sizeHandler;
  std::function<std::optional<InstalledApp>(const std::string&, const CancellationCheck&)> loadApp;
  DiskScanCoordinator* permit = nullptr;
};

void SoftwareService::resumeSizeCalculation() {
  if (isLoading_ || isSizingApps_) {
    return;
  }
  std::vector<InstalledApp> pending;
  std::ranges::copy_if(apps_, std::back_inserter(pending), [](const InstalledApp& app) {
    return app.sizeState == AppSizeState::pending;
  });
  if (pending.empty()) {
    finishSizeCalculation();
    return;
  }
  const std::int64_t generation = ++sizeGeneration_;
  std::shared_ptr<Ended> previous = sizeTask_ ? sizeTask_->ended : nullptr;
  assign(isSizingApps_, true, Property::isSizingApps);
  const auto count = static_cast<std::int64_t>(apps_.size());
  updateJourney(appScanJourney_, Property::appScanJourney, [&](ScanJourney& journey) {
    journey.begin(stageIDs(appStages), false, context_.clock->now());
    journey.complete(appStages[0], count, std::nullopt, false);
    journey.start(appStages[1]);
  });

  auto ended = std::make_shared<Ended>();
  SizingPass pass{handle(), generation,       std::move(pending), std::move(previous),
                  ended,    testSizeHandler_, inventory_.loadApp, &scanPermit_};
  std::stop_source stop = tasks_->start([pass = std::move(pass)](std::stop_token token) {
    const EndOnExit end(pass.ended);
    lowerCurrentThreadPriority();
    runSizing(pass, token);
  });
  sizeTask_ = SizeTask{std::move(stop), std::move(ended)};
}

void SoftwareService::runSizing(const SizingPass& pass, const std::stop_token& stop) {
  if (pass.previous && !pass.previous->take(stop)) {
    return;
  }
  const MainThreadHandle main = pass.main;
  const std::int64_t generation = pass.generation;
  for (const InstalledApp& app : pass.pending) {
    if (stop.stop_requested()) {
      return;
    }
    // Asked on the main thread, where the marks change: an application uninstalled during this
    // inventory is not measured and stays pending.
    auto cleaned = std::make_shared<Detail::HandOver<bool>>();
    main.post(
        [cleaned, app](SoftwareService& service) { cleaned->give(service.isAppCleaned(app)); });
    const std::optional<bool> isCleaned = cleaned->take(stop);
    if (!isCleaned) {
      return;
    }
    if (*isCleaned) {
      continue;
    }
    const std::optional<std::optional<InstalledApp>> measured =
        pass.permit->withPermit(false, stop, [&] {
          return pass.sizeHandler ? pass.sizeHandler(app)
                                  : pass.loadApp(app.path, cancellationPoll(stop));
        });
    if (stop.stop_requested()) {
      return;
    }
    main.post([replacement = replacementFor(app, measured ? *measured : std::nullopt),
               generation](SoftwareService& service) mutable {
      service.applySizedApp(std::move(replacement), generation);
    });
    if (!pause(main.queue(), stop)) {
      return;
    }
  }
  main.post([generation](SoftwareService& service) {
    if (generation == service.sizeGeneration_) {
      service.finishSizeCalculation();
    }
  });
}

void SoftwareService::applySizedApp(InstalledApp replacement, std::int64_t generation) {
  if (generation != sizeGeneration_) {
    return;
  }
  const auto entry = std::ranges::find(apps_, replacement.path, &InstalledApp::path);
  if (entry != apps_.end()) {
    *entry = std::move(replacement);
    emit(Property::apps);
  }
}

void SoftwareService::finishSizeCalculation() {
  assign(isSizingApps_, false, Property::isSizingApps);
  const bool partial = std::ranges::any_of(
      apps_, [](const InstalledApp& app) { return app.sizeState != AppSizeState::measured; });
  const auto completed = static_cast<std::int64_t>(completedSizeCount());
  const auto count = static_cast<std::int64_t>(apps_.size());
  updateJourney(appScanJourney_, Property::appScanJourney, [&](ScanJourney& journey) {
    journey.complete(appStages[1], completed, std::nullopt, partial);
    journey.start(appStages[2]);
    journey.complete(appStages[2], count, std::nullopt, false);
    journey.finish(partial);
  });
  if (testInventoryHandler_) {
    return;
  }
  scanStore_.save(apps_, sort_, aiNarrative_, usedAI_, lastAIError_, aiPreviewActions_);
}

}  // namespace corvane
