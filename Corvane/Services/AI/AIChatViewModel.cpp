/*
 * Carries a line from the composer to a saved answer and rebuilds the session from the store at
 * start. `send` appends and saves the question, then either answers at once with setup guidance or
 * advances `sendGeneration_` and hands over to `runFreeChat` or `runModule`. `stop`,
 * `finishCancelled`, `finishFailed` and `appendModuleResult` close a turn and share `endTurn` and
 * `persistNow` for it. After construction, the code here writes each field that has a `Property`
 * through `assign`, so that a write and its signal stay together.
 */
#include "Services/AI/AIChatViewModel.hpp"

#include <memory>

#include <unicode/datefmt.h>
#include <unicode/unistr.h>

#include <PlatformKit/Text.hpp>

#include "Foundation/Localization/L10n.hpp"
#include "Services/AI/AIConversationStore.hpp"
#include "Services/AI/TovikActionGuard.hpp"

namespace corvane {
namespace {

using Kind = TovikAction::Kind;

// Short date and short time in the default locale, as the restored-conversation hint shows them.
std::string shortDateTime(Clock::WallTime date) {
  UErrorCode status = U_ZERO_ERROR;
  // The factory hands ownership to the caller and may return null. A null formatter and a
  // formatting error both give an empty date, so the restore itself goes on.
  const std::unique_ptr<icu::DateFormat> formatter(
      icu::DateFormat::createDateTimeInstance(icu::DateFormat::kShort, icu::DateFormat::kShort));
  if (!formatter) {
    return {};
  }
  icu::UnicodeString text;
  // ICU's `UDate` is a count of milliseconds since the Unix epoch held in a double, so the time is
  // brought to that unit first.
  const auto milliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
  formatter->format(static_cast<UDate>(milliseconds), text, status);
  std::string utf8;
  return U_SUCCESS(status) ? text.toUTF8String(utf8) : std::string();
}

TovikAction guideAction(Kind kind, const char* titleKey, const char* detailKey) {
  return TovikAction{UUID().uuidString(), kind, L10n::string(titleKey), L10n::string(detailKey)};
}

}  // namespace

std::shared_ptr<AIChatViewModel> AIChatViewModel::make(AIChatEnvironment environment) {
  auto model = std::make_shared<AIChatViewModel>(Token{}, std::move(environment));
  if (model->environment_.afterLaunch) {
    // Registered here and not in the constructor, because a weak pointer to the session exists
    // only once `make_shared` has returned. The weak capture lets a session be released before the
    // callback runs, which then does nothing.
    model->environment_.afterLaunch([weak = std::weak_ptr<AIChatViewModel>(model)] {
      if (const std::shared_ptr<AIChatViewModel> self = weak.lock()) {
        self->assign(self->settings_, self->environment_.loadSettings(), Property::settings);
      }
    });
  }
  return model;
}

// With `afterLaunch` set, the settings start as the defaults and `make` arranges for the stored
// ones to follow. This reads `environment_`, not the moved-from parameter, and so relies on
// `environment_` being declared before `settings_`: members are initialised in declaration order.
AIChatViewModel::AIChatViewModel(Token, AIChatEnvironment environment)
    : environment_(std::move(environment)),
      settings_(environment_.afterLaunch ? AISettings::defaults() : environment_.loadSettings()) {
  restoreConversation();
}

AIChatViewModel::~AIChatViewModel() = default;

bool AIChatViewModel::isAIDisabled() const {
  return !settings_.enabled || settings_.mode == AISettings::Mode::off;
}

void AIChatViewModel::setInput(std::string input) {
  assign(input_, std::move(input), Property::input);
}

void AIChatViewModel::setIncludeMonitorContext(bool include) {
  assign(includeMonitorContext_, include, Property::includeMonitorContext);
}

void AIChatViewModel::setThinkingExpanded(const UUID& id, bool expanded) {
  // Works on a copy so that listeners get one signal with the finished set. Adding an id already
  // there or erasing a missing one changes nothing but still signals.
  std::set<UUID> ids = expandedThinkingIDs_;
  if (expanded) {
    ids.insert(id);
  } else {
    ids.erase(id);
  }
  assign(expandedThinkingIDs_, std::move(ids), Property::expandedThinkingIDs);
}

std::vector<TovikAction> AIChatViewModel::setupGuideActions() {
  return {guideAction(Kind::openSettings, "chat.setup_api", "chat.setup_api_detail"),
          guideAction(Kind::openDiagnostic, "chat.guide.diagnostic", "chat.guide.diagnostic_d"),
          guideAction(Kind::cleanup, "chat.guide.cleanup", "chat.guide.cleanup_d"),
          guideAction(Kind::openSoftware, "chat.guide.software", "chat.guide.software_d")};
}

AIMessage AIChatViewModel::assistantMessage(std::string content,
                                            std::vector<TovikAction> actions) const {
  AIMessage message;
  message.role = AIMessage::Role::assistant;
  message.content = std::move(content);
  message.date = environment_.clock->now();
  message.actions = std::move(actions);
  return message;
}

void AIChatViewModel::appendMessage(AIMessage message) {
  std::vector<AIMessage> messages = messages_;
  messages.push_back(std::move(message));
  assign(messages_, std::move(messages), Property::messages);
}

// Marks the session idle but asks for no cancellation itself, so a caller that wants one must call
// `request_stop` first, while `inFlight_` still holds the source.
void AIChatViewModel::endTurn() {
  assign(isSending_, false, Property::isSending);
  inFlight_.reset();
}

// Gives a turn its own cancellation source and returns the token. A source still held is asked to
// stop first, since it can no longer be reached through `inFlight_` after `emplace`.
CancellationToken AIChatViewModel::beginTurn() {
  if (inFlight_) {
    inFlight_->request_stop();
  }
  inFlight_.emplace();
  return inFlight_->get_token();
}

void AIChatViewModel::send(MonitorService* monitor) {
  const std::string line = Text::trimmingWhitespaceAndNewlines(input_);
  if (line.empty() || isSending_) {
    return;
  }
  // Read anew for each line, so the endpoint check below uses the settings as stored now.
  assign(settings_, environment_.loadSettings(), Property::settings);
  const ChatModuleIntent intent = ChatIntentRouter::resolve(line);
  // The empty value is spelled with its full type because `assign` deduces one type from field and
  // value; a bare `std::nullopt` would not compile.
  assign(restoredHint_, std::optional<std::string>(), Property::restoredHint);
  AIMessage question;
  question.role = AIMessage::Role::user;
  question.content = line;
  question.date = environment_.clock->now();
  appendMessage(std::move(question));
  setInput({});
  // Saved before any work starts, so the question is stored even if the turn never reports back.
  persistNow();
  // Only free chat needs an endpoint here; module lines go on without one. The guidance is given
  // before `isSending_` is set, so there is no turn to end.
  if (intent == ChatModuleIntent::freeChat) {
    const bool disabled = isAIDisabled();
    if (disabled || !AIClient::resolveEndpoint(settings_)) {
      appendMessage(assistantMessage(
          L10n::string(disabled ? "chat.ai_off_body" : "chat.no_api_body"), setupGuideActions()));
      setStatus(L10n::string(disabled ? "chat.ai_off" : "chat.need_api"));
      updateStatusIdle();
      persistNow();
      return;
    }
  }
  assign(isSending_, true, Property::isSending);
  // Advanced before the run starts, so the turn works under a new number. From 4, this turn
  // becomes 5; `stop` makes it 6, and a late report carrying 5 is dropped.
  ++sendGeneration_;
  if (intent == ChatModuleIntent::freeChat) {
    runFreeChat(monitor);
  } else {
    runModule(intent, monitor, line);
  }
}

void AIChatViewModel::stop() {
  if (!isSending_) {
    return;
  }
  // Comes before `request_stop`, so that a report set off by the cancellation is already out of
  // date and `finishCancelled` adds no second notice.
  ++sendGeneration_;
  if (inFlight_) {
    inFlight_->request_stop();
  }
  endTurn();
  appendMessage(assistantMessage(L10n::string("chat.stopped")));
  persistNow();
  updateStatusIdle();
}

void AIChatViewModel::clear() {
  // Has to come first: it may append a notice and save it, which the lines below then remove from
  // the list and the store.
  stop();
  assign(messages_, std::vector<AIMessage>(), Property::messages);
  assign(rollingSummary_, std::string(), Property::rollingSummary);
  rollingSummaryThroughID_.reset();
  assign(lastCompressed_, false, Property::lastCompressed);
  assign(expandedThinkingIDs_, std::set<UUID>(), Property::expandedThinkingIDs);
  assign(restoredHint_, std::optional<std::string>(), Property::restoredHint);
  environment_.store->clear();
  updateStatusIdle();
}

void AIChatViewModel::reloadSettings() {
  assign(settings_, environment_.loadSettings(), Property::settings);
  if (messages_.empty()) {
    assign(intensity_, settings_.defaultIntensity, Property::intensity);
  }
  updateStatusIdle();
}

void AIChatViewModel::updateStatusIdle() {
  if (isAIDisabled()) {
    setStatus(L10n::string("chat.ai_off"));
    return;
  }
  const std::optional<AIClient::ResolvedEndpoint> endpoint = AIClient::resolveEndpoint(settings_);
  if (!endpoint) {
    setStatus(L10n::string("chat.need_api"));
    return;
  }
  const char* intensityKey = intensity_ == AIIntensity::light      ? "intensity.light"
                             : intensity_ == AIIntensity::standard ? "intensity.standard"
                                                                   : "intensity.deep";
  // `useLocal` is set only for a loopback server from the local settings, so a model server
  // elsewhere on the LAN is labelled as cloud.
  setStatus(L10n::string(endpoint->useLocal ? "chat.local" : "chat.cloud") + " · " +
            endpoint->model + " · " + L10n::string(intensityKey));
}

void AIChatViewModel::appendNotice(const std::string& text) {
  const std::string notice = Text::trimmingWhitespaceAndNewlines(text);
  // Only the newest message is compared; the same notice is added again once another message has
  // come in between.
  if (notice.empty() ||
      (!messages_.empty() && messages_.back().role == AIMessage::Role::assistant &&
       messages_.back().content == notice)) {
    return;
  }
  appendMessage(assistantMessage(notice));
  schedulePersist();
}

void AIChatViewModel::setIntensity(AIIntensity value) {
  assign(intensity_, value, Property::intensity);
  schedulePersist();
  updateStatusIdle();
}

// Ends a turn that was cancelled without `stop`, which advances the counter and writes the notice
// itself.
void AIChatViewModel::finishCancelled(std::int64_t generation) {
  if (generation != sendGeneration_) {
    return;
  }
  endTurn();
  appendMessage(assistantMessage(L10n::string("chat.stopped")));
  persistNow();
  updateStatusIdle();
}

void AIChatViewModel::finishFailed(const std::string& prefix, const std::string& description,
                                   std::int64_t generation) {
  if (generation != sendGeneration_) {
    return;
  }
  appendMessage(assistantMessage(prefix + "：" + description));
  endTurn();
  persistNow();
  // Set last and without `updateStatusIdle`, which would replace the failure with the idle line.
  setStatus(L10n::string("chat.status.failed"));
}

void AIChatViewModel::persistNow() {
  environment_.store->save(
      {messages_, rollingSummary_, intensity_, includeMonitorContext_, rollingSummaryThroughID_});
}

void AIChatViewModel::schedulePersist() {
  // Each call restarts the pause: changes at 0 ms and 100 ms lead to one save at 350 ms.
  persistTask_.cancel();
  persistTask_ = environment_.mainQueue->postAfter(
      persistDelay, [self = shared_from_this()] { self->persistNow(); });
}

// Writes the fields directly, without signals, because it runs in the constructor before anyone
// can subscribe. `shared_from_this` does not work yet either, so `schedulePersist` must not be
// called from here.
void AIChatViewModel::restoreConversation() {
  const std::optional<AIConversationStore::Snapshot> snapshot = environment_.store->read();
  if (!snapshot) {
    return;
  }
  messages_ = AIConversationStore::toMessages(*snapshot);
  rollingSummary_ = snapshot->rollingSummary;
  // A stored value that matches no intensity leaves the field's default, standard.
  if (const auto intensity = fromRaw<AIIntensity>(snapshot->intensity)) {
    intensity_ = *intensity;
  }
  includeMonitorContext_ = snapshot->includeMonitorContext;
  lastCompressed_ = !rollingSummary_.empty();
  // An id that names none of the restored messages means the summary covers none of them.
  const std::optional<UUID> through = snapshot->rollingSummaryThroughID
                                          ? UUID::fromString(*snapshot->rollingSummaryThroughID)
                                          : std::nullopt;
  if (through && std::any_of(messages_.begin(), messages_.end(),
                             [&](const AIMessage& message) { return message.id == *through; })) {
    rollingSummaryThroughID_ = through;
  }
  if (!messages_.empty()) {
    restoredHint_ = L10n::format(
        "chat.restored",
        {shortDateTime(dateFromReferenceSeconds(snapshot->updatedAt).value_or(referenceDate)),
         static_cast<std::int64_t>(messages_.size())});
  }
}

bool AIChatViewModel::moduleUseAI() const {
  return !isAIDisabled() && AIClient::resolveEndpoint(settings_).has_value();
}

std::set<std::string> AIChatViewModel::knownAppPaths() const {
  std::set<std::string> paths;
  for (const InstalledApp& app : environment_.softwareApps()) {
    paths.insert(app.path);
  }
  return paths;
}

void AIChatViewModel::appendModuleResult(const ModuleChatResult& result,
                                         const std::string& emptyHint, std::int64_t generation) {
  if (generation != sendGeneration_) {
    return;
  }
  std::string text = Text::trimmingWhitespaceAndNewlines(result.summary);
  // A summary that is nothing but an empty pair of brackets, full-width or ASCII, counts as no
  // text.
  if (text == "（）" || text == "()") {
    text.clear();
  }
  // For example, summary "()", hint "Disk unreadable", no actions and not busy: the text is
  // cleared, becomes the hint, and then gets `emptyHint` as a second paragraph. A hint already
  // contained in the summary is not repeated.
  const std::string hint = Text::trimmingWhitespaceAndNewlines(result.errorHint.value_or(""));
  if (!hint.empty()) {
    if (text.empty()) {
      text = hint;
    } else if (text.find(hint) == std::string::npos) {
      text += "\n\n" + hint;
    }
  }
  if (!text.empty()) {
    if (result.actions.empty() && !result.wasBusy && text.find(emptyHint) == std::string::npos) {
      text += "\n\n" + emptyHint;
    }
  } else if (!result.actions.empty()) {
    text = L10n::string("chat.actions_ready");
  } else if (!result.wasBusy) {
    text = emptyHint;
  }
  // The unguarded actions only helped to choose the text; what enters the conversation is the list
  // that `sanitizeAll` returns for the current applications and quit context.
  appendMessage(assistantMessage(
      std::move(text),
      TovikActionGuard::sanitizeAll(result.actions, knownAppPaths(), environment_.quitContext())));
  endTurn();
  persistNow();
  updateStatusIdle();
}

}  // namespace corvane
