// Listing the command-line tools: the same request protocol as the application list, with its
// own generation and waiting completions, the stages the inventory announces, and no sizing pass
// or assistant state.
#include <utility>

#include <CleanupKit/Uninstall/SoftwareService.hpp>
#include <PlatformKit/BackgroundTasks.hpp>

namespace corvane {

// What the tool inventory thread needs, taken on the main thread when the refresh starts.
struct SoftwareService::ToolRun {
  MainThreadHandle main;
  std::int64_t generation = 0;
  Completion completion;
  std::function<std::vector<CliTool>(const CliToolInventory::StageHandler&,
                                     const CliToolInventory::BatchHandler&,
                                     const CancellationCheck&)>
      fetch;
};

// Follows refresh, but a fresh list has no sizing to resume, and an assistant run does not hold
// the request back. A request made during a listing waits for that listing, even when forced.
void SoftwareService::refreshCLI(bool force, Completion completion) {
  if (!force && hasFreshCLIInventory()) {
    if (completion) {
      completion();
    }
    return;
  }
  if (isCLILoading_) {
    if (completion) {
      pendingCLIRefreshCompletions_.push_back(std::move(completion));
    }
    return;
  }
  // The new generation makes reports still on their way from an earlier run fail
  // acceptsToolReport, whether or not its thread has noticed the stop request.
  const std::int64_t generation = ++cliInventoryGeneration_;
  if (cliInventoryTask_) {
    cliInventoryTask_->request_stop();
  }
  assign(isCLILoading_, true, Property::isCLILoading);
  updateJourney(cliScanJourney_, Property::cliScanJourney, [&](ScanJourney& journey) {
    journey.begin(stageIDs(cliStages), false, context_.clock->now());
  });
  assign(cliLoadError_, std::optional<std::string>(), Property::cliLoadError);
  // Without force the old rows stay visible until the first batch or the final list replaces them.
  // A forced refresh starts from an empty list and forgets which tools were marked as cleaned.
  if (force) {
    assign(cliTools_, std::vector<CliTool>(), Property::cliTools);
    assign(cleanedCLIToolIDs_, std::set<std::string>(), Property::cleanedCLIToolIDs);
    assign(lastCLIInventoryAt_, std::optional<Clock::WallTime>(), Property::lastCLIInventoryAt);
  }
  ToolRun run{handle(), generation, std::move(completion), inventory_.fetchTools};
  cliInventoryTask_ =
      tasks_->start([run = std::move(run)](std::stop_token stop) { runTools(run, stop); });
}

// Works like runInventory: no pointer to the service is held, and the stage reports, the batches
// and the final list are each posted to the main thread with the run's generation.
void SoftwareService::runTools(const ToolRun& run, const std::stop_token& stop) {
  const MainThreadHandle main = run.main;
  const std::int64_t generation = run.generation;
  std::vector<CliTool> tools = run.fetch(
      [main, generation](std::string_view stage) {
        // The stage is copied into a string because the block runs later, when the text behind the
        // view may be gone.
        main.post([stage = std::string(stage), generation](SoftwareService& service) {
          if (service.acceptsToolReport(generation)) {
            service.updateJourney(service.cliScanJourney_, Property::cliScanJourney,
                                  [&](ScanJourney& journey) { journey.advance(stage); });
          }
        });
      },
      [main, generation](const std::vector<CliTool>& batch) {
        main.post([batch, generation](SoftwareService& service) {
          if (service.acceptsToolReport(generation)) {
            // Replaces the list, so each batch has to be the full list so far.
            service.assign(service.cliTools_, batch, Property::cliTools);
          }
        });
      },
      cancellationPoll(stop));
  main.post([tools = std::move(tools), generation,
             completion = run.completion](SoftwareService& service) mutable {
    service.finishTools(std::move(tools), generation, completion);
  });
}

// The generation turns away an overtaken run, and the flag turns away reports that arrive once
// loading has ended.
bool SoftwareService::acceptsToolReport(std::int64_t generation) const {
  return generation == cliInventoryGeneration_ && isCLILoading_;
}

void SoftwareService::finishTools(std::vector<CliTool> tools, std::int64_t generation,
                                  const Completion& completion) {
  // Unlike finishInventory, this leaves the loading flag alone: cancelInventoryWork has lowered it
  // already, and if it is up again it belongs to a newer run. Example: run 7 is cancelled (8), a
  // refresh starts as 9, and the late result of 7 only calls its own completion.
  if (generation != cliInventoryGeneration_) {
    if (completion) {
      completion();
    }
    return;
  }
  const auto count = static_cast<std::int64_t>(tools.size());
  assign(cliTools_, std::move(tools), Property::cliTools);
  updateJourney(cliScanJourney_, Property::cliScanJourney, [&](ScanJourney& journey) {
    // A copy, so that completing a stage cannot disturb the loop over the stages.
    const std::vector<ScanJourney::Stage> stages = journey.stages();
    for (const ScanJourney::Stage& stage : stages) {
      // Only the verify stage carries the number of tools; the others complete without a count,
      // including ones the inventory did not announce.
      const bool isVerify = stage.id == CliToolInventory::stageVerify;
      journey.complete(stage.id, isVerify ? std::optional(count) : std::nullopt, std::nullopt,
                       false);
    }
    journey.finish(false);
  });
  // Lowered before the waiters run, so one that forces another refresh starts a new listing
  // instead of joining the queue.
  assign(isCLILoading_, false, Property::isCLILoading);
  assign(lastCLIInventoryAt_, std::optional(context_.clock->now()), Property::lastCLIInventoryAt);
  flushRefreshWaiters(pendingCLIRefreshCompletions_, completion);
}

}  // namespace corvane
