// The free-chat turn of the chat session: the whole conversation since the rolling summary, with
// an optional action context, goes to the model; the reply's actions are guarded against the
// applications really installed before it is appended.
#include <algorithm>

#include <PlatformKit/Text.hpp>

#include "Foundation/Localization/FormatText.hpp"
#include "Foundation/Localization/L10n.hpp"
#include "Services/AI/AIChatViewModel.hpp"
#include "Services/AI/TovikActionGuard.hpp"

namespace corvane {

// What a free-chat turn captured when it started.
struct AIChatViewModel::Turn {
  // Read from sendGeneration_ in the queued task of runFreeChat(); receiveReply() appends nothing
  // when the two differ by then.
  std::int64_t generation = 0;
  CancellationToken token;
  std::vector<AIMessage> history;
  AISettings settings;
  AIIntensity intensity = AIIntensity::standard;
  // The summary as it was when the turn started, or null when there was none; a newer one made
  // while packing does not replace it here.
  std::optional<std::string> summary;
  bool withContext = true;
  MonitorSnapshot snapshot;
};

// Builds the text line by line: the monitor snapshot, at most 12 applications, at most 6 processes
// and a closing reminder. Of 40 applications the first 12 in list order are named. An empty list
// loses its heading too, so the model never sees a heading with nothing under it.
std::string AIChatViewModel::buildActionContext(const MonitorSnapshot& snapshot,
                                                const std::vector<InstalledApp>& apps,
                                                Clock::WallTime now) {
  std::vector<std::string> lines = {AIClient::monitorSnapshotTextSync(snapshot, now)};
  if (!apps.empty()) {
    lines.emplace_back("已装应用样本（未计算体积；点名卸载须在软件页全表匹配）：");
    std::for_each(
        apps.begin(),
        apps.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(apps.size(), 12)),
        [&](const InstalledApp& app) {
          lines.push_back("- " + app.name + " | " + app.bundleIdentifier);
        });
  }
  if (!snapshot.topCPU.empty()) {
    lines.emplace_back("高 CPU 进程（quit_process 须用真实 pid）：");
    const std::size_t shown = std::min<std::size_t>(snapshot.topCPU.size(), 6);
    for (std::size_t index = 0; index < shown; ++index) {
      const TopProcess& process = snapshot.topCPU[index];
      lines.push_back("- " + process.name + " pid=" + std::to_string(process.pid) +
                      " cpu=" + FormatText::fill("%.0f", {process.usage}) + "%");
    }
  }
  lines.emplace_back(
      "提醒：cleanup 只打开清理页并预览；uninstall 只打开软件卸载弹窗，均不直接删除。");
  return Text::joined(lines, "\n");
}

// Returns what the rolling summary does not cover yet. With messages a, b, c, d and a summary
// through b, the result is c and d. When no id is set, or the message is no longer in the list,
// the whole list is returned, so that nothing goes missing from the history.
std::vector<AIMessage> AIChatViewModel::messagesAfterSummary() const {
  if (rollingSummaryThroughID_) {
    const auto through = std::find_if(
        messages_.begin(), messages_.end(),
        [&](const AIMessage& message) { return message.id == *rollingSummaryThroughID_; });
    if (through != messages_.end()) {
      return {through + 1, messages_.end()};
    }
  }
  return messages_;
}

void AIChatViewModel::runFreeChat(MonitorService* monitor) {
  setStatus(L10n::string(intensity_ == AIIntensity::deep ? "chat.status.think_deep"
                                                         : "chat.status.think"));
  // Filled now rather than in the queued task, so that later changes to the messages or settings
  // do not reach this turn.
  auto turn = std::make_shared<Turn>();
  turn->history = messagesAfterSummary();
  turn->settings = settings_;
  turn->intensity = intensity_;
  turn->summary = rollingSummary_.empty() ? std::nullopt : std::optional(rollingSummary_);
  turn->withContext = includeMonitorContext_;
  turn->snapshot = environment_.snapshotOf(monitor);
  turn->token = beginTurn();
  // Holds only a weak pointer, so a chat released before the task runs sends nothing.
  environment_.mainQueue->post([weak = weak_from_this(), turn] {
    const std::shared_ptr<AIChatViewModel> self = weak.lock();
    if (!self) {
      return;
    }
    turn->generation = self->sendGeneration_;
    // Catches a stop requested between the send and this task, before any listing or request
    // begins.
    if (turn->token.stop_requested()) {
      self->finishCancelled(turn->generation);
      return;
    }
    if (!turn->withContext) {
      self->requestReply(turn, std::nullopt);
      return;
    }
    // From here on the callbacks hold a strong pointer, which keeps the chat alive until the reply
    // is back. A fresh cache calls this one at once, within apps().
    self->environment_.appsCache->apps(turn->token, [self, turn](std::vector<InstalledApp> apps) {
      self->requestReply(turn,
                         buildActionContext(turn->snapshot, apps, self->environment_.clock->now()));
    });
  });
}

// Packs the history, stores a new rolling summary if one was made, then sends the request. The
// stop check comes after the packing, so a turn stopped by then still leaves its summary for the
// next one.
void AIChatViewModel::requestReply(std::shared_ptr<Turn> turn,
                                   std::optional<std::string> actionContext) {
  const AIClient::PackedHistory packed =
      AIClient::packHistory(turn->history, turn->settings.keepRecentTurns,
                            turn->settings.historyCharBudget, turn->summary);
  if (packed.didCompress && packed.summary) {
    assign(rollingSummary_, *packed.summary, Property::rollingSummary);
    assign(lastCompressed_, true, Property::lastCompressed);
    // The summary now holds every message before the packed ones; the next turns send only the
    // later ones, so nothing is folded twice.
    std::vector<const AIMessage*> conversation;
    // System messages are left out of the count, so the id stored below is never that of one.
    for (const AIMessage& message : turn->history) {
      if (message.role != AIMessage::Role::system) {
        conversation.push_back(&message);
      }
    }
    if (conversation.size() > packed.recent.size()) {
      // With 10 conversation messages and 4 recent ones the index is 10 - 4 - 1 = 5, the last
      // message before the recent ones. The size check keeps the unsigned subtraction from
      // wrapping; if everything is recent, the id stays as it was.
      rollingSummaryThroughID_ = conversation[conversation.size() - packed.recent.size() - 1]->id;
    }
  }
  if (turn->token.stop_requested()) {
    finishCancelled(turn->generation);
    return;
  }
  // Carries the full history and the earlier summary, not the packed result, which only updates
  // the state for later turns.
  AIClient::ChatRequest request{turn->history, turn->settings, turn->intensity,
                                std::move(actionContext), turn->summary};
  CancellationToken token = turn->token;
  environment_.chat(
      std::move(request),
      [self = shared_from_this(), turn](AIClient::ChatResult result) {
        // The completion may come on another thread, so the chat's state is touched only after
        // this hop.
        self->environment_.mainQueue->post([self, turn, result = std::move(result)]() mutable {
          self->receiveReply(turn, std::move(result));
        });
      },
      std::move(token));
}

// Ends the turn as cancelled, failed or answered. A stop wins over both an error and a reply that
// has already arrived, and a failure or reply from an overtaken turn appends nothing.
void AIChatViewModel::receiveReply(const std::shared_ptr<Turn>& turn, AIClient::ChatResult result) {
  if (!result) {
    // After a stop, an error of whatever kind counts as a cancellation, so no connection failure
    // is shown for it.
    if (result.error().kind == AIClientError::Kind::cancelled || turn->token.stop_requested()) {
      finishCancelled(turn->generation);
    } else if (turn->generation == sendGeneration_) {
      appendMessage(
          assistantMessage(L10n::format("chat.fail_connect", {result.error().errorDescription()})));
      endTurn();
      persistNow();
      setStatus(L10n::string("chat.status.failed"));
    }
    return;
  }
  if (turn->token.stop_requested()) {
    finishCancelled(turn->generation);
    return;
  }
  AIMessage reply = std::move(result).value();
  if (!reply.actions.empty()) {
    // Both the known paths and the quit context are fetched now, not at the turn's start, since
    // applications may have changed while the model was answering.
    reply.actions = TovikActionGuard::sanitizeAll(std::move(reply.actions), knownAppPaths(),
                                                  environment_.quitContext());
  }
  if (turn->generation != sendGeneration_) {
    return;
  }
  // Appended before persistNow(), so that the stored conversation includes the reply.
  appendMessage(std::move(reply));
  endTurn();
  persistNow();
  updateStatusIdle();
}

}  // namespace corvane
