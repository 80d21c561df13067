#include "Theme/DesktopAppearance.hpp"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace corvane {
namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");
const QString contrastKey = QStringLiteral("contrast");

// Older portals answer Read with the value wrapped in one more variant.
QVariant unwrapped(QVariant value) {
  while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>()) {
    value = value.value<QDBusVariant>().variant();
  }
  return value;
}

}  // namespace

PortalDesktopAppearance::PortalDesktopAppearance(QObject* parent) : DesktopAppearance(parent) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    return;
  }
  // Qt D-Bus refuses a slot whose parameter types are not registered yet.
  qRegisterMetaType<QDBusVariant>();
  bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
              SLOT(onSettingChanged(QString, QString, QDBusVariant)));
  read(colorSchemeKey);
  read(contrastKey);
}

void PortalDesktopAppearance::read(const QString& key) {
  QDBusMessage call =
      QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, "Read");
  call << appearanceNamespace << key;
  auto* watcher =
      new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, 5000), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, key](QDBusPendingCallWatcher* finished) {
            const QDBusPendingReply<QDBusVariant> reply = *finished;
            if (!reply.isError()) {
              apply(key, reply.value().variant());
            }
            finished->deleteLater();
          });
}

void PortalDesktopAppearance::onSettingChanged(const QString& nameSpace, const QString& key,
                                               const QDBusVariant& value) {
  if (nameSpace == appearanceNamespace) {
    apply(key, value.variant());
  }
}

void PortalDesktopAppearance::apply(const QString& key, const QVariant& value) {
  const uint setting = unwrapped(value).toUInt();
  bool* target = nullptr;
  bool next = false;
  if (key == colorSchemeKey) {
    target = &prefersDark_;
    next = setting == 1;
  } else if (key == contrastKey) {
    target = &prefersHighContrast_;
    next = setting == 1;
  }
  if (target != nullptr && *target != next) {
    *target = next;
    Q_EMIT changed();
  }
}

}  // namespace corvane
