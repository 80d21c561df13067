/*
 * Keeps one subscription in step with the name and the enabled flag: each setter ignores an
 * unchanged value, renews the subscription through observe() and only then announces the change.
 */
#include "Foundation/Bridge/NotificationListener.hpp"

#include "Foundation/Bridge/ObjectThread.hpp"

namespace corvane {

NotificationListener::NotificationListener(QObject* parent)
    : NotificationListener(NotificationCenter::shared(), parent) {}

NotificationListener::NotificationListener(NotificationCenter& center, QObject* parent)
    : QObject(parent), center_(center) {}

void NotificationListener::setName(const QString& name) {
  if (name == name_) {
    return;
  }
  name_ = name;
  observe();
  Q_EMIT nameChanged();
}

void NotificationListener::setEnabled(bool enabled) {
  if (enabled == enabled_) {
    return;
  }
  enabled_ = enabled;
  observe();
  Q_EMIT enabledChanged();
}

void NotificationListener::observe() {
  // The old subscription goes first, so a listener that is disabled or has no name hears nothing.
  observer_.disconnect();
  if (!enabled_ || name_.isEmpty()) {
    return;
  }
  observer_ = observeOnObject(center_, name_.toStdString(), *this,
                              [this](const Notification&) { Q_EMIT posted(); });
}

}  // namespace corvane
