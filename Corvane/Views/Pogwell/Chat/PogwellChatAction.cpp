/*
 * Reads a proposed action's fields as Qt texts for its card and packs them into a map for the
 * handover. The getters flatten an absent metric to an empty text, while the map keeps the
 * difference by omitting the key.
 */
#include "Views/Pogwell/Chat/PogwellChatAction.hpp"

#include <optional>
#include <string>

namespace corvane {
namespace {

QString qtext(const std::string& text) {
  return QString::fromStdString(text);
}

// Tests for presence, not emptiness: a present but empty text is still inserted, and only an
// absent one leaves the key out.
void insertText(QVariantMap& map, const char* key, const std::optional<std::string>& text) {
  if (text) {
    map.insert(QString::fromLatin1(key), qtext(*text));
  }
}

}  // namespace

QString PogwellChatAction::id() const {
  return qtext(action.id);
}

QString PogwellChatAction::kind() const {
  return qtext(std::string(rawValue(action.kind)));
}

QString PogwellChatAction::title() const {
  return qtext(action.title);
}

QString PogwellChatAction::detail() const {
  return qtext(action.detail);
}

QString PogwellChatAction::metric() const {
  return qtext(action.metric.value_or(""));
}

QVariantMap PogwellChatAction::handover() const {
  QVariantMap map{{"id", id()}, {"kind", kind()}, {"title", title()}, {"detail", detail()}};
  insertText(map, "appName", action.appName);
  insertText(map, "bundleID", action.bundleID);
  insertText(map, "appPath", action.appPath);
  if (action.processPID) {
    // The cast fixes the type held in the QVariant, whatever integer type the action uses.
    map.insert(QStringLiteral("processPID"), static_cast<qlonglong>(*action.processPID));
  }
  insertText(map, "processName", action.processName);
  insertText(map, "metric", action.metric);
  return map;
}

}  // namespace corvane
