// What the desktop asks of the application's look: a dark or light colour scheme and increased
// contrast. The portal implementation reads the freedesktop settings portal and follows its
// changes live; tests substitute their own.
#pragma once

#include <QDBusVariant>
#include <QObject>
#include <QString>

namespace corvane {

class DesktopAppearance : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  [[nodiscard]] virtual bool prefersDark() const = 0;
  [[nodiscard]] virtual bool prefersHighContrast() const = 0;

 Q_SIGNALS:
  // Either preference changed.
  void changed();
};

// org.freedesktop.portal.Settings on the session bus: "color-scheme" (1 = prefer dark) and
// "contrast" (1 = high) of the "org.freedesktop.appearance" namespace. Without a portal both
// stay false (light, normal contrast). Reads asynchronously, so a slow or missing portal never
// holds up start-up.
class PortalDesktopAppearance final : public DesktopAppearance {
  Q_OBJECT

 public:
  explicit PortalDesktopAppearance(QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(PortalDesktopAppearance)

  [[nodiscard]] bool prefersDark() const override { return prefersDark_; }
  [[nodiscard]] bool prefersHighContrast() const override { return prefersHighContrast_; }

 private Q_SLOTS:
  void onSettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);

 private:
  void read(const QString& key);
  void apply(const QString& key, const QVariant& value);

  bool prefersDark_ = false;
  bool prefersHighContrast_ = false;
};

}  // namespace corvane
