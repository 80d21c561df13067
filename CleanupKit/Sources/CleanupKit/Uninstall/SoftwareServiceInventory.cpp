// Listing the installed applications: the refresh protocol with its freshness, queued requests
// and generations, the listing thread, and stopping all inventory work at once.
#include <utility>

#include <CleanupKit/Uninstall/SoftwareService.hpp>
#include <PlatformKit/BackgroundTasks.hpp>

namespace corvane {

// What the listing thread needs, taken on the main thread when the refresh starts.
struct SoftwareService::InventoryRun {
  MainThreadHandle main;
  // Compared with inventoryGeneration_ once results reach the main thread; a mismatch means that a
  // newer refresh or a cancellation has overtaken this run.
  std::int64_t generation = 0;
  Completion completion;
  InventoryHandler handler;
  std::function<std::vector<InstalledApp>(const AppInventory::BatchHandler&,
                                          const CancellationCheck&)>
      fetch;
};

// Ends in one of three ways: a fresh list without force completes at once and only resumes sizing,
// a busy service queues the completion, and otherwise a new listing starts.
void SoftwareService::refresh(bool force, Completion completion) {
  if (!force && hasFreshInventory()) {
    resumeSizeCalculation();
    if (completion) {
      completion();
    }
    return;
  }
  // Force does not restart a running listing; the request just waits for it. Queued completions
  // are flushed by finishInventory, cancelInventoryWork or, after an assistant run,
  // finishAIEnrichment.
  if (isLoading_ || isAIEnriching_) {
    if (completion) {
      pendingRefreshCompletions_.push_back(std::move(completion));
    }
    return;
  }
  // A stop request cannot recall blocks already posted to the main thread, so the raised
  // generation is what makes them drop out.
  const std::int64_t generation = ++inventoryGeneration_;
  if (inventoryTask_) {
    inventoryTask_->request_stop();
  }
  // The running sizing pass measures the old list. Its late replacements are dropped by
  // generation, and since an overtaken pass does not lower isSizingApps_ itself, the flag is
  // lowered here; left up, it would make resumeSizeCalculation return early.
  ++sizeGeneration_;
  if (sizeTask_) {
    sizeTask_->stop.request_stop();
  }
  assign(isSizingApps_, false, Property::isSizingApps);
  // Remembers which run raised isLoading_, so an overtaken run can tell in finishInventory whether
  // the flag is still its own to lower.
  inventoryLoadingGen_ = generation;
  assign(isLoading_, true, Property::isLoading);
  updateJourney(appScanJourney_, Property::appScanJourney, [&](ScanJourney& journey) {
    journey.begin(stageIDs(appStages), false, context_.clock->now());
    journey.start(appStages[0]);
  });
  assign(loadError_, std::optional<std::string>(), Property::loadError);
  setAINarrative(std::nullopt);
  setLastAIError(std::nullopt);
  assign(usedAI_, false, Property::usedAI);
  assign(isAIEnriching_, false, Property::isAIEnriching);
  setAIPreviewActions({});
  assign(cleanedAppPaths_, std::set<std::string>(), Property::cleanedAppPaths);
  assign(lastInventoryAt_, std::optional<Clock::WallTime>(), Property::lastInventoryAt);

  InventoryRun run{handle(), generation, std::move(completion), testInventoryHandler_,
                   inventory_.fetchInstalledApps};
  inventoryTask_ =
      tasks_->start([run = std::move(run)](std::stop_token stop) { runInventory(run, stop); });
}

// Runs on the background thread without a pointer to the service; state is reached only through
// blocks posted to the main thread. A test handler replaces the fetch and delivers no batches.
void SoftwareService::runInventory(const InventoryRun& run, const std::stop_token& stop) {
  const MainThreadHandle main = run.main;
  const std::int64_t generation = run.generation;
  std::vector<InstalledApp> list;
  if (run.handler) {
    list = run.handler();
  } else {
    list = run.fetch(
        [main, generation](const std::vector<InstalledApp>& batch) {
          main.post([batch, generation](SoftwareService& service) {
            service.applyInventoryBatch(batch, generation);
          });
        },
        cancellationPoll(stop));
  }
  // Posted even after a stop request, because finishInventory is also where the completion of an
  // overtaken run gets called.
  main.post([list = std::move(list), generation,
             completion = run.completion](SoftwareService& service) mutable {
    service.finishInventory(std::move(list), generation, completion);
  });
}

void SoftwareService::applyInventoryBatch(std::vector<InstalledApp> batch,
                                          std::int64_t generation) {
  if (generation == inventoryGeneration_ && isLoading_) {
    // Replaces the whole list, so a batch has to hold everything found so far and not just the
    // additions.
    assign(apps_, std::move(batch), Property::apps);
  }
}

void SoftwareService::finishInventory(std::vector<InstalledApp> list, std::int64_t generation,
                                      const Completion& completion) {
  // An overtaken run loses its list but still calls its completion. Example: run 4 is cancelled
  // (generation 5) and a new refresh starts as 6; when 4 reports, inventoryLoadingGen_ is 6, so
  // isLoading_ stays up for run 6.
  if (generation != inventoryGeneration_) {
    if (inventoryLoadingGen_ == generation) {
      assign(isLoading_, false, Property::isLoading);
    }
    if (completion) {
      completion();
    }
    return;
  }
  const auto count = static_cast<std::int64_t>(list.size());
  assign(apps_, std::move(list), Property::apps);
  updateJourney(appScanJourney_, Property::appScanJourney, [&](ScanJourney& journey) {
    journey.complete(appStages[0], count, std::nullopt, false);
  });
  // Must come before resumeSizeCalculation, which returns at once while isLoading_ is set. The
  // waiters are flushed last, so they find the list, its time and the sizing state already
  // updated.
  assign(isLoading_, false, Property::isLoading);
  assign(lastInventoryAt_, std::optional(context_.clock->now()), Property::lastInventoryAt);
  resumeSizeCalculation();
  flushRefreshWaiters(pendingRefreshCompletions_, completion);
}

// Raising the three generations makes blocks already posted by the old threads harmless. The
// completion of a running listing is not in the queue flushed below; it is called when that
// thread's final block arrives.
void SoftwareService::cancelInventoryWork() {
  ++sizeGeneration_;
  if (sizeTask_) {
    sizeTask_->stop.request_stop();
  }
  assign(isSizingApps_, false, Property::isSizingApps);
  updateJourney(appScanJourney_, Property::appScanJourney,
                [](ScanJourney& journey) { journey.stop(); });
  updateJourney(cliScanJourney_, Property::cliScanJourney,
                [](ScanJourney& journey) { journey.stop(); });
  ++inventoryGeneration_;
  if (inventoryTask_) {
    inventoryTask_->request_stop();
  }
  ++cliInventoryGeneration_;
  if (cliInventoryTask_) {
    cliInventoryTask_->request_stop();
  }
  // Lowered before the flush, so a waiter that asks for a list again is not queued behind the work
  // just cancelled.
  assign(isLoading_, false, Property::isLoading);
  assign(isCLILoading_, false, Property::isCLILoading);
  flushRefreshWaiters(pendingRefreshCompletions_, {});
  flushRefreshWaiters(pendingCLIRefreshCompletions_, {});
}

}  // namespace corvane
