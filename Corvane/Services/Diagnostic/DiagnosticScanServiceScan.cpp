// The life of a health scan: the fresh-result answer, the junk and Trash measurement, the
// application listing, the wait for fresh samples, the report and its completion, with the
// checkpoints at which an overtaken or stopped scan answers early.
#include <algorithm>
#include <utility>

#include <PlatformKit/BackgroundTasks.hpp>

#include "Foundation/Localization/ScanProgressL10n.hpp"
#include "Services/Diagnostic/DiagnosticChatRules.hpp"
#include "Services/Diagnostic/DiagnosticScanEngine.hpp"
#include "Services/Diagnostic/DiagnosticScanRun.hpp"
#include "Services/Diagnostic/DiagnosticScanService.hpp"

namespace corvane {

// A full scan passes through startJunk, afterJunk, afterApps and afterSettle to complete, with
// runAssistant and afterReply before complete when the assistant is asked. The shared run carries
// the evidence, the sampling hold and the completion from step to step, and each path ends in
// finish.
void DiagnosticScanService::scan(bool useAI, bool force, CancellationToken token,
                                 Completion completion) {
  auto run = std::make_shared<Run>(monitor_, useAI, std::move(token), std::move(completion));
  // Dropping expired entries on each call keeps the list from growing with every scan.
  std::erase_if(runs_, [](const std::weak_ptr<Run>& entry) { return entry.expired(); });
  runs_.push_back(run);
  // A fresh answer takes no generation and leaves isScanning alone, so it does not overtake a scan
  // that is running.
  if (!force && hasFreshResult()) {
    answerFresh(run);
    return;
  }
  // From here on older runs fail isCurrent, before listeners hear of the new scan.
  run->generation = ++scanGeneration_;
  assign(isScanning_, true, Property::isScanning);
  assign(lastAIError_, std::optional<AIClientError>(), Property::lastError);
  assign(lastAICompletedAt_, std::optional<Clock::WallTime>(), Property::lastAICompletedAt);
  setPhase(textKey("diag.phase.monitor"));
  setPhase(textKey("diag.phase.junk"));
  startJunk(run);
}

void DiagnosticScanService::setPhase(std::string_view key, bool isProgressToken) {
  // Set before the assignment, because assign announces at once and a listener reading phaseHint
  // needs both values to match.
  phaseIsProgressToken_ = isProgressToken;
  assign(phase_, std::string(key), Property::phaseHint);
}

std::optional<std::string> DiagnosticScanService::lastError() const {
  if (!lastAIError_) {
    return std::nullopt;
  }
  return environment_.localizer.format("diag.ai_failed", {lastAIError_->errorDescription()});
}

std::string DiagnosticScanService::phaseHint() const {
  if (phase_.empty()) {
    return {};
  }
  return phaseIsProgressToken_ ? ScanProgressL10n::localize(phase_, environment_.localizer)
                               : environment_.localizer.string(phase_);
}

// Call this only for the current run; an overtaken one would switch off the state of the newer
// scan.
void DiagnosticScanService::clearScanning() {
  setPhase({});
  assign(isScanning_, false, Property::isScanning);
}

bool DiagnosticScanService::isCurrent(const Run& run) const {
  // The counter only rises, so an overtaken run never becomes current again: once scan 4 starts,
  // run 3 fails here for good.
  return run.generation == scanGeneration_;
}

// Keeps the order of the findings and skips those that map to no action, so the list may be empty.
// It is not capped here.
std::vector<TovikAction> DiagnosticScanService::actionList(const DiagnosticReport& report) const {
  std::vector<TovikAction> actions;
  for (const DiagnosticFinding& finding : report.findings) {
    if (std::optional<TovikAction> action = DiagnosticChatRules::tovikAction(finding)) {
      actions.push_back(std::move(*action));
    }
  }
  return actions;
}

DiagnosticChatResult DiagnosticScanService::plainResult(std::vector<TovikAction> actions) const {
  return {DiagnosticChatRules::chatSummary(report_, environment_.localizer), std::move(actions),
          report_, std::nullopt, false};
}

DiagnosticChatResult DiagnosticScanService::stoppedResult() const {
  return {environment_.localizer.string("chat.stopped"), {}, report_, std::nullopt, false};
}

void DiagnosticScanService::finish(const std::shared_ptr<Run>& run, DiagnosticChatResult result) {
  // Sampling demand ends before the caller's code runs.
  run->hold.release();
  // Emptying the member first means a repeated or nested finish calls nothing, which keeps the
  // completion to one run.
  if (Completion completion = std::exchange(run->completion, {})) {
    completion(std::move(result));
  }
}

void DiagnosticScanService::answerFresh(const std::shared_ptr<Run>& run) {
  // A stopped token only shortens the wait; the answer is still given. The refresh must come
  // first, since the actions and the summary are both taken from report_.
  waitForCoreSamples(run->token, [this, run] {
    refreshCachedReport();
    std::vector<TovikAction> actions = actionList(report_);
    if (actions.empty()) {
      actions =
          DiagnosticChatRules::defaultNavigationActions(report_.junkBytes, environment_.localizer);
    }
    // Cuts from the end: of nine actions the first six stay.
    if (actions.size() > actionLimit) {
      actions.resize(actionLimit);
    }
    finish(run, plainResult(std::move(actions)));
  });
}

void DiagnosticScanService::startJunk(const std::shared_ptr<Run>& run) {
  const MainThreadHandle main = handle();
  const std::int64_t generation = run->generation;
  const CancellationToken token = run->token;
  // The thread works on its own copies of the function, generation and token and reaches the
  // service only through main.
  tasks_->start([scan = scan_, main, generation, token, run](std::stop_token stop) mutable {
    // The junk scan stops when the caller stops the scan or the service goes.
    CancellationSource cancellation;
    // Either source can trigger the one cancellation the scan sees, and a stop requested earlier
    // fires on construction. The source is declared first so that it outlives both callbacks.
    const std::stop_callback onServiceGone(stop, [&] { cancellation.request_stop(); });
    const std::stop_callback onStopped(token, [&] { cancellation.request_stop(); });
    std::vector<CleanupCategoryGroup> groups = scan(
        JunkScanProfile::diagnosticLite, {}, {},
        [main, generation](double, std::string progressToken) {
          // Carries the generation instead of the run, so queued progress does not keep a run
          // alive.
          main.post([generation,
                     progressToken = std::move(progressToken)](DiagnosticScanService& service) {
            service.applyProgress(progressToken, generation);
          });
        },
        cancellation.get_token());
    // The run goes back to the main thread, which alone gives its sampling token back.
    main.post([run = std::move(run), groups = std::move(groups)](DiagnosticScanService& service) {
      // Posted after a stop too, with whatever groups the scan returned; afterJunk handles the
      // stop.
      service.afterJunk(run, groups);
    });
  });
}

void DiagnosticScanService::applyProgress(const std::string& token, std::int64_t generation) {
  // Late progress of an overtaken scan must not overwrite the newer scan's phase.
  if (generation != scanGeneration_) {
    return;
  }
  // An empty key would clear the phase in the middle of a scan, so the general junk text stands
  // in.
  if (token.empty()) {
    setPhase(textKey("diag.phase.junk"));
  } else {
    setPhase(token, true);
  }
}

void DiagnosticScanService::afterJunk(const std::shared_ptr<Run>& run,
                                      const std::vector<CleanupCategoryGroup>& groups) {
  // Tested before the stop, as an overtaken run must leave the scanning state to its successor.
  if (!isCurrent(*run)) {
    finish(run, plainResult(actionList(report_)));
    return;
  }
  for (const CleanupCategoryGroup& group : groups) {
    // The Trash counts in both totals, large application data in neither. With 200 MB in the
    // Trash, 300 MB in another category and 900 MB of large application data, junkBytes is 500 MB
    // and trashBytes 200 MB.
    if (group.category != CleanupCategory::largeAppData) {
      run->junkBytes += group.totalBytes();
    }
    if (group.category == CleanupCategory::trash) {
      run->trashBytes += group.totalBytes();
    }
    // One partial group marks the whole measurement partial, even a group left out of the totals,
    // and afterSettle then skips the assistant.
    run->cleanupIsPartial = run->cleanupIsPartial || group.isPartial;
  }
  if (run->token.stop_requested()) {
    clearScanning();
    finish(run, stoppedResult());
    return;
  }
  setPhase(textKey("diag.phase.apps"));
  const MainThreadHandle main = handle();
  // The listing does not watch the caller's token; a stop made meanwhile takes effect in
  // afterApps.
  tasks_->start([inventory = inventory_, main, run](std::stop_token stop) mutable {
    std::vector<InstalledApp> apps = inventory([&stop] { return stop.stop_requested(); });
    main.post(
        [run = std::move(run), apps = std::move(apps)](DiagnosticScanService& service) mutable {
          service.afterApps(run, std::move(apps));
        });
  });
}

void DiagnosticScanService::afterApps(const std::shared_ptr<Run>& run,
                                      std::vector<InstalledApp> apps) {
  if (!isCurrent(*run)) {
    finish(run, plainResult(actionList(report_)));
    return;
  }
  if (run->token.stop_requested()) {
    clearScanning();
    finish(run, stoppedResult());
    return;
  }
  run->apps = std::move(apps);
  setPhase(textKey("diag.phase.pack"));
  waitForCoreSamples(run->token, [this, run] { afterSettle(run); });
}

void DiagnosticScanService::waitForCoreSamples(const CancellationToken& token,
                                               std::function<void()> done) {
  // A monotonic deadline keeps changes of the wall clock from stretching or cutting the wait.
  pollCoreSamples(environment_.clock.monotonicNow() + sampleWaitLimit, token, done);
}

void DiagnosticScanService::pollCoreSamples(Clock::Instant deadline, const CancellationToken& token,
                                            const std::function<void()>& done) {
  // The callback also runs on a stop or a timeout, possibly before waitForCoreSamples returns, so
  // it cannot assume fresh samples and must test for a stop itself.
  if (token.stop_requested() || environment_.clock.monotonicNow() >= deadline) {
    done();
    return;
  }
  // Each test reads the snapshot and the time afresh, as a sample may land between them.
  const auto fresh = [this](bool (MonitorSnapshot::*test)(Clock::WallTime) const) {
    return (monitor_->snapshot().*test)(environment_.clock.now());
  };
  // All three must be fresh in the same look; one stale reading leads to another poll.
  if (fresh(&MonitorSnapshot::cpuIsFresh) && fresh(&MonitorSnapshot::ramIsFresh) &&
      fresh(&MonitorSnapshot::systemDiskIsFresh)) {
    done();
    return;
  }
  (void)handle().postAfter(samplePollInterval,
                           [deadline, token, done](DiagnosticScanService& service) {
                             // Passes the original deadline on, so the limit covers the whole wait
                             // and not each poll.
                             service.pollCoreSamples(deadline, token, done);
                           });
}

void DiagnosticScanService::afterSettle(const std::shared_ptr<Run>& run) {
  if (!isCurrent(*run) || run->token.stop_requested()) {
    // The run may be here because it was overtaken, and then the scanning state is not its own to
    // clear.
    if (isCurrent(*run)) {
      clearScanning();
    }
    finish(run, plainResult({}));
    return;
  }
  // The rules and the assistant get the same snapshot, so the prompt matches the findings.
  const MonitorSnapshot snapshot = monitor_->snapshot();
  DiagnosticReport working = DiagnosticScanEngine::buildReport(
      snapshot, run->junkBytes, run->trashBytes, run->apps, false, run->cleanupIsPartial,
      environment_.clock.now(), environment_);
  // Incomplete monitor evidence or a partial cleanup measurement goes straight to complete, even
  // when the caller asked for the assistant.
  if (run->useAI && working.monitorEvidenceIsComplete && !working.cleanupIsPartial) {
    runAssistant(run, std::move(working), snapshot);
    return;
  }
  complete(run, std::move(working), {});
}

void DiagnosticScanService::complete(const std::shared_ptr<Run>& run, DiagnosticReport working,
                                     Assisted assisted) {
  Localizer& localizer = environment_.localizer;
  // An overtaken run answers with its own report but publishes and stores nothing. The actions and
  // summary are taken before working is moved into the result.
  if (!isCurrent(*run)) {
    std::vector<TovikAction> actions =
        assisted.actions.empty() ? actionList(working) : std::move(assisted.actions);
    std::string summary = DiagnosticChatRules::chatSummary(working, localizer);
    finish(run, {std::move(summary), std::move(actions), std::move(working), std::nullopt, false});
    return;
  }
  // Samples may have moved on while the assistant was answering, so the report is derived again
  // from the current snapshot, keeping the assistant's work where it still holds.
  DiagnosticReport refreshed = DiagnosticScanEngine::refreshReport(
      working, monitor_->snapshot(), run->apps, true, environment_.clock.now(), environment_);
  const auto hasAssistantFinding = [](const DiagnosticReport& report) {
    return std::any_of(
        report.findings.begin(), report.findings.end(), [](const DiagnosticFinding& finding) {
          return finding.id.starts_with(DiagnosticScanEngine::assistantFindingPrefix);
        });
  };
  // If the refresh dropped the narrative or the last assistant finding, the reply no longer fits
  // the report. Its completion time and actions go, and the rules' actions take over below. Losing
  // one of two assistant findings does not trigger this.
  if ((working.aiNarrative && !refreshed.aiNarrative) ||
      (hasAssistantFinding(working) && !hasAssistantFinding(refreshed))) {
    assign(lastAICompletedAt_, std::optional<Clock::WallTime>(), Property::lastAICompletedAt);
    assisted.actions.clear();
  }

  std::vector<TovikAction> actions =
      assisted.actions.empty() ? actionList(refreshed) : std::move(assisted.actions);
  if (actions.empty()) {
    actions = DiagnosticChatRules::defaultNavigationActions(run->junkBytes, localizer);
  }
  if (actions.size() > actionLimit) {
    actions.resize(actionLimit);
  }
  assign(report_, std::move(refreshed), Property::report);
  // Together with reportLanguage_, this is what refreshCachedReport works from until the next scan
  // completes.
  lastScanApps_ = run->apps;
  reportLanguage_ = localizer.language().current();
  store_.save(report_, run->useAI, lastError(), assisted.rawReply, std::nullopt, localizer);
  // Must precede finish: the completion may start another scan, whose scanning state would
  // otherwise be cleared here.
  clearScanning();
  finish(run, {DiagnosticChatRules::chatSummary(report_, localizer), std::move(actions), report_,
               lastError(), false});
}

}  // namespace corvane
