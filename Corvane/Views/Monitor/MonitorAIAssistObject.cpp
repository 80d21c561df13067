/*
 * Passes an assistant's texts and flags to QML, converting them to QString on each read and
 * caching nothing here. One changed() signal therefore serves all the properties, and bindings
 * read them again from the assistant. The feed function runs only when start() finds the assistant
 * not yet started.
 */
#include "Views/Monitor/MonitorAIAssistObject.hpp"

#include <utility>

#include <MonitorKit/Service/MonitorService.hpp>

#include "Foundation/Bridge/ObjectThread.hpp"

namespace corvane {

MonitorAIAssistObject::MonitorAIAssistObject(MonitorAIAssist& assist, FeedSource feed,
                                             QObject* parent)
    : QObject(parent), assist_(assist), feed_(std::move(feed)) {
  changes_ = connectToObject(assist_.changed, *this, [this] { Q_EMIT changed(); });
}

MonitorAIAssistObject* MonitorAIAssistObject::create(QQmlEngine*, QJSEngine*) {
  return new MonitorAIAssistObject(MonitorAIAssist::shared(), [] {
    // The static builds the feed on the first call and hands the same one to later callers.
    static const std::shared_ptr<MonitorAIAssist::Feed> feed =
        MonitorAIAssist::Feed::of(MonitorService::shared());
    return feed;
  });
}

QString MonitorAIAssistObject::dashLine() const {
  return QString::fromStdString(assist_.dashLine());
}

QString MonitorAIAssistObject::dashStaleNote() const {
  // No note and an empty note both reach QML as an empty string.
  return QString::fromStdString(assist_.dashStaleNote().value_or(""));
}

QString MonitorAIAssistObject::ipTip() const {
  return QString::fromStdString(assist_.ipTip().value_or(""));
}

void MonitorAIAssistObject::start() {
  if (!assist_.isStarted()) {
    assist_.start(feed_());
  }
}

void MonitorAIAssistObject::refreshDashboard(bool preferAI, bool force) {
  assist_.refreshDashboard(preferAI, force);
}

void MonitorAIAssistObject::languageChanged() {
  assist_.languageChanged();
}

void MonitorAIAssistObject::refreshIPTip(bool preferAI) {
  assist_.refreshIPTip(preferAI);
}

}  // namespace corvane
