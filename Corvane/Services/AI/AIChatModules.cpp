// The chat's health, cleanup and software modules: each runs its engine as the session's turn,
// keeps the status line current from the engine's progress every 280 ms and appends one answer
// with guarded actions, unless the turn was stopped or overtaken.
#include <CleanupKit/Apps/AppQueryMatcher.hpp>

#include "Foundation/Localization/AppLanguage.hpp"
#include "Foundation/Localization/L10n.hpp"
#include "Foundation/Localization/ScanProgressL10n.hpp"
#include "Services/AI/AIChatViewModel.hpp"
#include "Services/AI/ChatUninstallLookup.hpp"

namespace corvane {

// State of one module turn, shared by the engine's completion and the progress loop. Both work on
// it in tasks of the main queue, so its plain fields need no lock.
struct AIChatViewModel::ModuleRun {
  ChatModuleIntent intent = ChatModuleIntent::diagnostic;
  std::int64_t generation = 0;
  CancellationToken token;
  bool useAI = false;
  // Ends the progress loop; set before the turn reports, so no progress text follows the report.
  bool progressEnded = false;
  // The waiting progress pass, kept so that the end of the run can cancel it.
  MainQueue::Scheduled nextProgress;
};

namespace {

// Treats freeChat like software, as startModuleWork() and moduleProgress() do; the three switches
// have to agree, or the status would describe other work than is running.
const char* statusKey(ChatModuleIntent intent) {
  switch (intent) {
    case ChatModuleIntent::diagnostic:
      return "chat.status.diag";
    case ChatModuleIntent::cleanup:
      return "chat.status.cleanup";
    case ChatModuleIntent::software:
    case ChatModuleIntent::freeChat:
      break;
  }
  return "chat.status.software";
}

}  // namespace

// Shows the first status and begins the turn at once, but starts the engine from a queued task, so
// the caller returns first. From there the run goes through startModuleWork(), the engine and
// moduleCompletion() to finishModule(); the software module puts a refresh and runSoftwareWork()
// in between.
void AIChatViewModel::runModule(ChatModuleIntent intent, MonitorService* monitor,
                                const std::string& userText) {
  setStatus(ScanProgressL10n::withStop(L10n::string(statusKey(intent))));
  auto run = std::make_shared<ModuleRun>();
  run->intent = intent;
  run->useAI = moduleUseAI();
  run->token = beginTurn();
  environment_.mainQueue->post([weak = weak_from_this(), run, monitor, userText] {
    const std::shared_ptr<AIChatViewModel> self = weak.lock();
    if (!self) {
      return;
    }
    // Set before the engine starts, because each way of ending the run passes it on.
    run->generation = self->sendGeneration_;
    // The first pass runs right here and queues the next one itself.
    progressPass(weak, run);
    if (run->token.stop_requested()) {
      run->progressEnded = true;
      run->nextProgress.cancel();
      self->finishCancelled(run->generation);
      return;
    }
    self->startModuleWork(run, monitor, userText);
  });
}

// Picks the engine by intent. A missing one is reported through failUnavailable(), so the turn
// does not stay open with nothing running. The software branch leaves that check to
// runSoftwareWork(), since an uninstall question can be answered without the engine.
void AIChatViewModel::startModuleWork(const std::shared_ptr<ModuleRun>& run,
                                      MonitorService* monitor, const std::string& userText) {
  const AssistantModuleEngines& modules = environment_.modules;
  switch (run->intent) {
    case ChatModuleIntent::diagnostic:
      if (!modules.diagnostic) {
        failUnavailable(run);
        return;
      }
      modules.diagnostic->scan(monitor, run->useAI, false,
                               moduleCompletion(run, "chat.empty_hint.diag"), run->token);
      return;
    case ChatModuleIntent::cleanup:
      if (!modules.cleanup) {
        failUnavailable(run);
        return;
      }
      modules.cleanup->runForChat(run->useAI, moduleCompletion(run, "chat.empty_hint.cleanup"),
                                  run->token);
      return;
    case ChatModuleIntent::software:
    case ChatModuleIntent::freeChat:
      // The refresh comes first because the uninstall lookup searches the service's list. Its
      // completion posts once more, so runSoftwareWork() starts in a task of its own even if the
      // refresh answers at once.
      environment_.refreshSoftware([self = shared_from_this(), run, monitor, userText] {
        self->environment_.mainQueue->post(
            [self, run, monitor, userText] { self->runSoftwareWork(run, monitor, userText); });
      });
      return;
  }
}

void AIChatViewModel::runSoftwareWork(const std::shared_ptr<ModuleRun>& run,
                                      MonitorService* monitor, const std::string& userText) {
  // A stop during the refresh ends here; finishModule() sees the same token and cancels, so the
  // empty result and hint are never shown.
  if (run->token.stop_requested()) {
    finishModule(run, {}, {});
    return;
  }
  // Takes the short way only if the text looks like an uninstall request and a query can be
  // extracted from it. Without a query it falls through to the general software engine.
  if (AppQueryMatcher::looksLikeTargetedUninstall(userText)) {
    if (const std::optional<std::string> query = AppQueryMatcher::extractQuery(userText)) {
      finishModule(run,
                   ChatUninstallLookup::answer(*query, environment_.softwareApps(),
                                               currentAppLanguage() == AppLanguage::english),
                   {});
      return;
    }
  }
  if (!environment_.modules.software) {
    failUnavailable(run);
    return;
  }
  environment_.modules.software->runForChat(
      monitor, run->useAI, moduleCompletion(run, "chat.empty_hint.software"), run->token);
}

// Wraps finishModule() as the callback for an engine and moves it to the main queue, whichever
// thread the engine calls from. The strong pointer keeps the chat alive as long as the engine
// holds the callback. The hint is looked up only when the result arrives.
ModuleCompletion AIChatViewModel::moduleCompletion(const std::shared_ptr<ModuleRun>& run,
                                                   std::string emptyHintKey) {
  return [self = shared_from_this(), run, key = std::move(emptyHintKey)](ModuleChatResult result) {
    self->environment_.mainQueue->post([self, run, key, result = std::move(result)] {
      self->finishModule(run, result, L10n::string(key));
    });
  };
}

void AIChatViewModel::finishModule(const std::shared_ptr<ModuleRun>& run,
                                   const ModuleChatResult& result, const std::string& emptyHint) {
  // The flag and the cancel work together: cancel() withdraws the waiting pass, and the flag makes
  // a pass that still runs return before it writes a status or queues another.
  run->progressEnded = true;
  run->nextProgress.cancel();
  if (run->token.stop_requested()) {
    finishCancelled(run->generation);
    return;
  }
  appendModuleResult(result, emptyHint, run->generation);
}

// Ends the progress loop before reporting, as finishModule() does, so that no later pass
// overwrites the failure.
void AIChatViewModel::failUnavailable(const std::shared_ptr<ModuleRun>& run) {
  run->progressEnded = true;
  run->nextProgress.cancel();
  finishFailed(L10n::string("chat.fail_prefix"), L10n::string("chat.module_unavailable"),
               run->generation);
}

// Null means there is nothing to report at the moment: progressPass() then leaves the last status
// line standing and asks again at its next pass.
std::optional<std::string> AIChatViewModel::moduleProgress(ChatModuleIntent intent) const {
  switch (intent) {
    case ChatModuleIntent::diagnostic: {
      const std::string hint =
          environment_.modules.diagnostic ? environment_.modules.diagnostic->phaseHint() : "";
      return hint.empty() ? std::nullopt : std::optional(ScanProgressL10n::withStop(hint));
    }
    case ChatModuleIntent::cleanup: {
      const CleanupActivity activity = environment_.cleanupActivity();
      // An empty hint falls back to the text of `key`, so the status line is not left with the
      // stop notice alone.
      const auto localizedOr = [](const std::string& hint, const char* key) {
        return hint.empty() ? L10n::string(key) : ScanProgressL10n::localize(hint);
      };
      // Asked before isScanning, so the AI step is the one shown when both flags are set.
      if (activity.isAIEnriching) {
        return ScanProgressL10n::withStop(localizedOr(activity.scanHint, "cleanup.ai_clarify"));
      }
      if (activity.isScanning) {
        return ScanProgressL10n::withStop(
            localizedOr(activity.scanningHint, "chat.status.cleanup"));
      }
      return std::nullopt;
    }
    case ChatModuleIntent::software:
    case ChatModuleIntent::freeChat: {
      const SoftwareActivity activity = environment_.softwareActivity();
      if (activity.isAIEnriching) {
        return ScanProgressL10n::withStop(L10n::string("cleanup.ai_clarify"));
      }
      if (activity.isLoading) {
        return ScanProgressL10n::withStop(L10n::string("chat.status.software"));
      }
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// One step of the progress loop. It carries a weak pointer, so a waiting pass does not keep the
// chat alive, and the loop ends by itself once the chat is gone, the run has ended or a stop was
// requested.
void AIChatViewModel::progressPass(const std::weak_ptr<AIChatViewModel>& weak,
                                   const std::shared_ptr<ModuleRun>& run) {
  const std::shared_ptr<AIChatViewModel> self = weak.lock();
  if (run->progressEnded || run->token.stop_requested() || !self) {
    return;
  }
  if (std::optional<std::string> text = self->moduleProgress(run->intent)) {
    self->setStatus(std::move(*text));
  }
  // Queued only after this pass has done its work, so a run has at most one pass waiting, and the
  // stored handle is the one to cancel.
  run->nextProgress = self->environment_.mainQueue->postAfter(
      progressInterval, [weak, run] { progressPass(weak, run); });
}

}  // namespace corvane
