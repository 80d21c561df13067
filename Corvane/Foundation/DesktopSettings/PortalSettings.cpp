/*
 * Reads settings with asynchronous D-Bus calls and brings their replies and the portal's own
 * change announcements together in one `settingChanged` signal. A read passes from `read` to
 * `call`, whose reply handler may call it again with the older method; announcements enter through
 * `onSettingChanged`. Both paths strip variant wrappers, so listeners see the same plain value
 * either way.
 */
#include "Foundation/DesktopSettings/PortalSettings.hpp"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <utility>

namespace corvane {
namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString readOneMethod = QStringLiteral("ReadOne");
const QString readMethod = QStringLiteral("Read");

// Loops because the depth varies: a Read reply still holds a QDBusVariant inside, while a plain
// value passes through untouched.
QVariant unwrapped(QVariant value) {
  while (value.userType() == qMetaTypeId<QDBusVariant>()) {
    value = value.value<QDBusVariant>().variant();
  }
  return value;
}

}  // namespace

PortalSettings::PortalSettings(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {
  if (!bus_.isConnected()) {
    return;
  }
  // Qt D-Bus refuses a slot whose parameter types are not registered yet.
  qRegisterMetaType<QDBusVariant>();
  bus_.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
               SLOT(onSettingChanged(QString, QString, QDBusVariant)));
}

void PortalSettings::read(const QString& nameSpace, const QString& key) {
  if (bus_.isConnected()) {
    call(readOneMethod, nameSpace, key);
  }
}

void PortalSettings::call(const QString& method, const QString& nameSpace, const QString& key) {
  QDBusMessage message =
      QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, method);
  message << nameSpace << key;
  // As a child of this object the watcher dies with it, so a late reply reaches nobody; the wait
  // is 5000 ms at most.
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message, 5000), this);
  connect(
      watcher, &QDBusPendingCallWatcher::finished, this,
      [this, method, nameSpace, key](QDBusPendingCallWatcher* finished) {
        const QDBusPendingReply<QDBusVariant> reply = *finished;
        finished->deleteLater();
        if (!reply.isError()) {
          Q_EMIT settingChanged(nameSpace, key, unwrapped(reply.value().variant()));
        } else if (method == readOneMethod && reply.error().type() == QDBusError::UnknownMethod) {
          // Read fails the method test above, so there is one retry at most; other errors end
          // without a signal.
          call(readMethod, nameSpace, key);
        }
      });
}

void PortalSettings::onSettingChanged(const QString& nameSpace, const QString& key,
                                      const QDBusVariant& value) {
  Q_EMIT settingChanged(nameSpace, key, unwrapped(value.variant()));
}

}  // namespace corvane
