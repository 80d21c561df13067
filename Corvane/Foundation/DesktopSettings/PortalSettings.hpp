// The freedesktop settings portal (org.freedesktop.portal.Settings) on one bus: reads a setting
// without waiting for the answer, and passes on every change the portal announces. Portals of
// version 2 answer ReadOne; older ones only Read, whose value comes wrapped in one more variant.
// Without a portal nothing is ever reported.
#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QString>
#include <QVariant>

namespace corvane {

class PortalSettings : public QObject {
  Q_OBJECT

 public:
  explicit PortalSettings(QDBusConnection bus, QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(PortalSettings)

  // Asks for `key` of `nameSpace`; `settingChanged` follows when the portal has a value.
  void read(const QString& nameSpace, const QString& key);

 Q_SIGNALS:
  // A value read or announced, unwrapped.
  void settingChanged(const QString& nameSpace, const QString& key, const QVariant& value);

 private Q_SLOTS:
  void onSettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);

 private:
  void call(const QString& method, const QString& nameSpace, const QString& key);

  QDBusConnection bus_;
};

}  // namespace corvane
