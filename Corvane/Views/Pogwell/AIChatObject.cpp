/*
 * Adapts an `AIChatViewModel` session to QML: getters convert the session's values to Qt types on
 * each read, and setters and operations pass straight to the session. Changes come back by one
 * path, the session's `changed()` signal, which `relay` translates into the matching Qt signal.
 * The setters therefore emit nothing themselves.
 */
#include "Views/Pogwell/AIChatObject.hpp"

#include <MonitorKit/Service/MonitorService.hpp>

#include "Services/Navigation/AppNavigator.hpp"

namespace corvane {
namespace {

QString qtext(const std::string& text) {
  return QString::fromStdString(text);
}

}  // namespace

// The delegated constructor has created the session by the time the notice handler, which uses it,
// is connected.
AIChatObject::AIChatObject(QObject* parent)
    : AIChatObject(AIChatEnvironment::application(), &MonitorService::shared(), parent) {
  // A quit the user confirmed from one of this chat's buttons but that was not carried out.
  notices_ = AppNavigator::shared().assistantNotice().connect(
      [this](const std::string& text) { session_->appendNotice(text); });
}

AIChatObject::AIChatObject(AIChatEnvironment environment, MonitorService* monitor, QObject* parent)
    : QObject(parent), session_(AIChatViewModel::make(std::move(environment))), monitor_(monitor) {
  changes_ =
      session_->changed().connect([this](AIChatViewModel::Property property) { relay(property); });
}

// Members are destroyed in reverse order of declaration, so both connections go before this
// object's share of the session, which a running turn may keep alive longer.
AIChatObject::~AIChatObject() = default;

void AIChatObject::relay(AIChatViewModel::Property property) {
  using Property = AIChatViewModel::Property;
  switch (property) {
    // Whether a message's thinking is expanded is a field of the message value QML receives, so a
    // change there must make it read the whole list again.
    case Property::messages:
    case Property::expandedThinkingIDs:
      Q_EMIT messagesChanged();
      break;
    case Property::input:
      Q_EMIT inputChanged();
      break;
    case Property::isSending:
      Q_EMIT isSendingChanged();
      break;
    case Property::status:
      Q_EMIT statusChanged();
      break;
    case Property::includeMonitorContext:
      Q_EMIT includeMonitorContextChanged();
      break;
    case Property::intensity:
      Q_EMIT intensityChanged();
      break;
    case Property::lastCompressed:
      Q_EMIT lastCompressedChanged();
      break;
    case Property::restoredHint:
      Q_EMIT restoredHintChanged();
      break;
    // One signal covers `isAIDisabled`, `hasEndpoint` and `settingsMode`, which are all derived
    // from the settings.
    case Property::settings:
      Q_EMIT settingsChanged();
      break;
    // No QML property shows the summary, so there is nothing to announce.
    case Property::rollingSummary:
      break;
  }
}

// Builds a complete copy on every read, so a caller should keep the result rather than call this
// in a loop. `hasThinking` tells a message without thinking from one whose thinking is empty, as
// both give an empty `thinking` string.
QList<PogwellChatMessage> AIChatObject::messages() const {
  QList<PogwellChatMessage> list;
  for (const AIMessage& message : session_->messages()) {
    QList<PogwellChatAction> actions;
    for (const TovikAction& action : message.actions) {
      actions.push_back({.action = action, .label = qtext(action.buttonLabel())});
    }
    list.push_back({.id = qtext(message.id.uuidString()),
                    .role = qtext(std::string(rawValue(message.role))),
                    .content = qtext(message.content),
                    .hasThinking = message.thinking.has_value(),
                    .thinking = qtext(message.thinking.value_or("")),
                    .thinkingExpanded = session_->expandedThinkingIDs().contains(message.id),
                    .actions = std::move(actions)});
  }
  return list;
}

QString AIChatObject::input() const {
  return qtext(session_->input());
}

void AIChatObject::setInput(const QString& input) {
  // Keeps a text field bound in both directions from sending an unchanged line back to the
  // session.
  if (input != this->input()) {
    session_->setInput(input.toStdString());
  }
}

QString AIChatObject::status() const {
  return qtext(session_->status());
}

QString AIChatObject::intensity() const {
  return qtext(std::string(rawValue(session_->intensity())));
}

void AIChatObject::setIntensity(const QString& intensity) {
  // Text that is no raw value of `AIIntensity` leaves the current intensity in place.
  if (const auto value = fromRaw<AIIntensity>(intensity.toStdString())) {
    session_->setIntensity(*value);
  }
}

bool AIChatObject::hasEndpoint() const {
  return AIClient::resolveEndpoint(session_->settings()).has_value();
}

QString AIChatObject::settingsMode() const {
  return qtext(std::string(rawValue(session_->settings().mode)));
}

QString AIChatObject::restoredHint() const {
  // A missing hint and an empty one look the same to QML.
  return qtext(session_->restoredHint().value_or(""));
}

QList<PogwellExamplePhrase> AIChatObject::examplePhrases() {
  QList<PogwellExamplePhrase> list;
  for (const ChatIntentRouter::ExamplePhrase& phrase : ChatIntentRouter::examplePhrases()) {
    list.push_back({.label = qtext(phrase.label), .text = qtext(phrase.text)});
  }
  return list;
}

// Takes no text: the line must already have reached the session through `setInput`. The monitor
// may be null.
void AIChatObject::send() {
  session_->send(monitor_);
}

void AIChatObject::appendNotice(const QString& text) {
  session_->appendNotice(text.toStdString());
}

void AIChatObject::setThinkingExpanded(const QString& messageID, bool expanded) {
  // Expects the id in the form `messages()` gives out; text that does not parse as a UUID is
  // ignored.
  if (const std::optional<UUID> id = UUID::fromString(messageID.toStdString())) {
    session_->setThinkingExpanded(*id, expanded);
  }
}

}  // namespace corvane
