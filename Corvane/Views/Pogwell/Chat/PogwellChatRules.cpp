/*
 * Exposes the chat rules to QML by converting in both directions. Each call turns QString
 * arguments into standard strings, asks the matching rule, and returns its result as a plain
 * value, a map or a submission. No state is kept between calls, so QML must pass in everything an
 * answer depends on. Raw enum texts that do not parse fall back to a fixed value instead of
 * failing.
 */
#include "Views/Pogwell/Chat/PogwellChatRules.hpp"

#include <PlatformKit/UUID.hpp>

#include "Services/AI/TovikAction.hpp"
#include "Views/Pogwell/Chat/ChatActionKindStyle.hpp"
#include "Views/Pogwell/Chat/ChatComposer.hpp"
#include "Views/Pogwell/Chat/ChatEmptyState.hpp"
#include "Views/Pogwell/Chat/ChatMessageLayout.hpp"

namespace corvane {
namespace {

// Passes the length explicitly because a string_view need not end in a null character.
QString qtext(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Copies the composer's texts into QStrings, so the result does not depend on the lifetime of
// `made`.
PogwellChatSubmission submission(const ChatComposer::Submission& made) {
  return {.sends = made.sends, .text = qtext(made.text), .draft = qtext(made.draft)};
}

}  // namespace

PogwellChatRules::PogwellChatRules(QObject* parent) : QObject(parent) {}

PogwellChatRules::~PogwellChatRules() = default;

QVariantMap PogwellChatRules::messageRow(const QString& role, const QString& content,
                                         const QVariant& thinking, bool hasActions) {
  std::optional<std::string> thinkingText;
  // Both undefined and null from QML become an absent optional. An empty string stays present, but
  // the row rule treats it as no thinking too.
  if (thinking.isValid() && !thinking.isNull()) {
    thinkingText = thinking.toString().toStdString();
  }
  const ChatMessageLayout::Row row =
      ChatMessageLayout::row(role.toStdString(), content.toStdString(), thinkingText, hasActions);
  // QML looks these keys up by name, so a renamed key reads as undefined there without a compile
  // error.
  return {{"isUser", row.isUser},
          {"showsAvatar", row.showsAvatar},
          {"showsName", row.showsName},
          {"showsBubble", row.showsBubble},
          {"offersCopyButton", row.offersCopyButton},
          {"showsActions", row.showsActions},
          {"showsThinking", row.showsThinking},
          {"offersCopyThinking", row.offersCopyThinking}};
}

double PogwellChatRules::bubbleMax(double width) {
  return ChatMessageLayout::bubbleMax(width);
}

double PogwellChatRules::loadingBubbleMax(double width) {
  return ChatMessageLayout::loadingBubbleMax(width);
}

QString PogwellChatRules::loadingStatusText(const QString& status, bool english) {
  return qtext(ChatMessageLayout::loadingStatusText(status.toStdString(), english));
}

QVariantMap PogwellChatRules::actionKind(const QString& kind) {
  const auto parsed = fromRaw<TovikAction::Kind>(kind.toStdString());
  // The style is always looked up with a valid kind, so an unknown text still gets a full set of
  // keys.
  const ChatActionKindStyle style =
      ChatActionKindStyle::of(parsed.value_or(TovikAction::Kind::none));
  return {{"symbol", qtext(style.symbol)},
          {"buttonKey", qtext(style.buttonKey)},
          {"fallbackHeadingKey", qtext(style.fallbackHeadingKey)}};
}

QVariantMap PogwellChatRules::emptyState(bool disabled, bool hasEndpoint, const QString& mode) {
  const AISettings::Mode parsed =
      fromRaw<AISettings::Mode>(mode.toStdString()).value_or(AISettings::Mode::off);
  const ChatEmptyState state = ChatEmptyState::of(disabled, hasEndpoint, parsed);
  return {{"greetingKey", qtext(state.greetingKey)},
          {"needsSetup", state.needsSetup},
          {"setupSymbol", qtext(state.setupSymbol)},
          {"setupTitleKey", qtext(state.setupTitleKey)},
          {"identity", qtext(state.identity())}};
}

QVariantList PogwellChatRules::chipRows(const QVariantList& phrases) {
  // The rule works on positions only; `pick` maps them back to the phrases. Three phrases p0, p1,
  // p2 give [[p0, p1], [p2]], and an empty list gives two empty rows.
  const auto [first, second] = ChatEmptyState::chipRows(static_cast<std::size_t>(phrases.size()));
  const auto pick = [&](const std::vector<std::size_t>& positions) {
    QVariantList row;
    for (const std::size_t position : positions) {
      row.push_back(phrases[static_cast<qsizetype>(position)]);
    }
    return row;
  };
  // Each row is wrapped in a QVariant so that it stays one nested element of the outer list.
  return {QVariant(pick(first)), QVariant(pick(second))};
}

QVariantMap PogwellChatRules::composerButton(const QString& draft, bool isSending, bool english) {
  const ChatComposer::Button button = ChatComposer::button(draft.toStdString(), isSending, english);
  return {{"stops", button.stops},
          {"enabled", button.enabled},
          {"symbol", qtext(button.symbol)},
          {"tooltip", qtext(button.tooltip)}};
}

// Takes no sending flag, unlike submit(), so this path cannot take a running reply into account.
PogwellChatSubmission PogwellChatRules::send(const QString& draft) {
  return submission(ChatComposer::send(draft.toStdString()));
}

PogwellChatSubmission PogwellChatRules::submit(const QString& draft, bool isSending) {
  return submission(ChatComposer::submit(draft.toStdString(), isSending));
}

QString PogwellChatRules::placeholder(bool english) {
  return qtext(ChatComposer::placeholder(english));
}

QString PogwellChatRules::newActionID() {
  return qtext(UUID().uuidString());
}

}  // namespace corvane
