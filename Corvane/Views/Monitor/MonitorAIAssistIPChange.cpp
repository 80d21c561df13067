// The public address change notice: finding the newest change, announcing it once (remembered in
// the user defaults so a restart restores it quietly), the notice's rewrite and the refresh.
#include <utility>

#include "Foundation/Localization/L10n.hpp"
#include "Services/AI/AIClient.hpp"
#include "Services/AI/ReplyLanguage.hpp"
#include "Views/Monitor/MonitorAIAssist.hpp"

namespace corvane {

UserDefaults& MonitorAIAssist::defaults() const {
  return environment_.defaults != nullptr ? *environment_.defaults : UserDefaults::standard();
}

// Called with the rule notice when a change is announced and again with the rewritten one, so a
// listener can receive two notifications for one change.
void MonitorAIAssist::postIPChange(const std::string& line, const std::string& to) const {
  NotificationCenter& center = environment_.notifications != nullptr ? *environment_.notifications
                                                                     : NotificationCenter::shared();
  center.post(std::string(ipExitChangedNotification), {{"line", line}, {"to", to}});
}

std::string MonitorAIAssist::ruleIPLine(std::string_view from, std::string_view to,
                                        const std::optional<std::string>& place) {
  if (place && !place->empty()) {
    // The argument order differs between the two forms: for a change from A to B at place P it is
    // B, P, A here, and A, B in the plain form below. An empty place counts as none.
    return L10n::format("monitor.rule.ip_place", {std::string(to), *place, std::string(from)});
  }
  return L10n::format("monitor.rule.ip", {std::string(from), std::string(to)});
}

std::string MonitorAIAssist::ipPolishPrompt(std::string_view from, std::string_view to,
                                            const std::optional<std::string>& place,
                                            std::string_view rule) {
  const std::string placePart = place ? "place=" + *place : "";
  return AIClient::replyLanguageDirective() +
         "\nTask: polish the draft into one natural sentence (≤50 words / ≤50 Chinese "
         "characters).\nKeep from→to; casual tone; VPN/network change is normal.\nForbidden: "
         "hacked/virus/scare/officialese.\nDraft: " +
         std::string(rule) + "\nExtra: from=" + std::string(from) + " to=" + std::string(to) + " " +
         placePart;
}

std::string MonitorAIAssist::ipPolishSystemText() {
  return AIClient::replyLanguageDirective() +
         " Monitor network polish. Output one readable line only. No scare.";
}

std::optional<MonitorAIAssist::IPChange> MonitorAIAssist::currentIPChange() const {
  const std::optional<MonitorSnapshot> snapshot = currentSnapshot();
  if (!snapshot) {
    return std::nullopt;
  }
  // Newest first; a first confirmation (no previous address) is no change.
  for (const IPHistoryEntry& entry : snapshot->networkOverview.ipHistory) {
    if (entry.from && entry.to) {
      std::optional<std::string> place = entry.placeLabel();
      std::string rule = ruleIPLine(*entry.from, *entry.to, place);
      return IPChange{.id = entry.id,
                      .from = *entry.from,
                      .to = *entry.to,
                      .place = std::move(place),
                      .rule = std::move(rule)};
    }
  }
  return std::nullopt;
}

// Compares the newest change with the stored id. An unknown one is presented in full; a known one
// at most restores the notice, unless force asks to present it again.
void MonitorAIAssist::checkIPChange(bool force) {
  const std::optional<IPChange> change = currentIPChange();
  if (!change) {
    return;
  }
  const UserDefaults::Lookup<std::string> announced = defaults().string(announcedChangeIDKey);
  // A lookup without a value counts as not announced, so the first run announces the newest change
  // found in the history.
  if (!announced || *announced != change->id.uuidString()) {
    presentIPChange(*change, force || isConfigured());
    // Returning here keeps a forced check from presenting the change a second time below.
    return;
  }
  // Announced before (in this run or an earlier one): show it again without a word.
  if (!ipTip_ || lastAnnouncedChangeID_ != change->id) {
    // After a restart there is no notice yet, so the rule text comes back without a notification;
    // a notice already on show, perhaps rewritten, is kept.
    if (!ipTip_) {
      ipTip_ = change->rule;
      ipTipUsedAI_ = false;
    }
    // From here on the condition above is false, so later checks of the same change emit nothing.
    lastAnnouncedChangeID_ = change->id;
    changed.emit();
  }
  if (force) {
    presentIPChange(*change, true);
  }
}

// Announces a change. The notice, its id and the defaults are written before the signal and the
// notification go out, so a listener that calls back in sees the new notice; the rewrite starts
// last, with the rule notice already shown.
void MonitorAIAssist::presentIPChange(const IPChange& change, bool preferAI) {
  ipTip_ = change.rule;
  ipTipUsedAI_ = false;
  lastAnnouncedChangeID_ = change.id;
  // A failed write is not reported: the change is then announced again after a restart.
  (void)defaults().set(announcedChangeIDKey, PropertyValue(change.id.uuidString()));
  (void)defaults().set(announcedIPKey, PropertyValue(change.to));
  changed.emit();
  postIPChange(change.rule, change.to);
  if (preferAI) {
    runIPAI(change);
  }
}

void MonitorAIAssist::refreshIPTip(bool preferAI) {
  const std::optional<IPChange> change = currentIPChange();
  if (!change) {
    return;
  }
  if (preferAI && isConfigured()) {
    if (!ipTip_) {
      ipTip_ = change->rule;
    }
    changed.emit();
    runIPAI(*change);
    return;
  }
  ipTip_ = change->rule;
  ipTipUsedAI_ = false;
  changed.emit();
  // The rule notice is shown by now; the check adds the announcement if this change was not
  // announced before.
  checkIPChange(false);
}

void MonitorAIAssist::runIPAI(const IPChange& change) {
  // An earlier rewrite is stopped before emplace below replaces its source; its late reply then
  // fails the token test and cannot overwrite the notice of a newer change.
  if (ipTask_) {
    ipTask_->request_stop();
  }
  isIPLoading_ = true;
  changed.emit();

  AIMessage message;
  message.role = AIMessage::Role::user;
  message.date = environment_.clock->now();
  message.content = ipPolishPrompt(change.from, change.to, change.place, change.rule);
  AIClient::ChatRequest request{.messages = {std::move(message)},
                                .settings = environment_.loadSettings(),
                                .intensity = AIIntensity::light,
                                .systemExtra = ipPolishSystemText(),
                                .rollingSummary = std::nullopt};
  CancellationSource& task = ipTask_.emplace();
  const CancellationToken token = task.get_token();
  const std::weak_ptr<MonitorAIAssist*> weakSelf = self_;
  MainQueue* queue = environment_.mainQueue;
  environment_.chat(
      std::move(request),
      [queue, weakSelf, token, rule = change.rule, to = change.to](AIClient::ChatResult result) {
        queue->post([weakSelf, token, rule, to, result = std::move(result)] {
          const std::shared_ptr<MonitorAIAssist*> self = weakSelf.lock();
          if (!self) {
            return;
          }
          MonitorAIAssist& assist = **self;
          // A cancelled or failed rewrite leaves the shown notice as it is.
          if (!token.stop_requested() && result) {
            std::string line = sanitizeOneLine(result->content);
            // If cleaning leaves nothing, the rule notice is shown instead; it is still marked as
            // rewritten and posted again.
            assist.ipTip_ = line.empty() ? rule : std::move(line);
            assist.ipTipUsedAI_ = true;
            assist.postIPChange(*assist.ipTip_, to);
          }
          assist.isIPLoading_ = false;
          assist.changed.emit();
        });
      },
      token);
}

}  // namespace corvane
