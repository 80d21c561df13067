// What the desktop asks of the application's look: a dark or light colour scheme, increased
// contrast and reduced motion. The portal implementation reads the freedesktop settings portal
// (and KDE's kdeglobals for motion) and follows their changes live; tests substitute their own.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include "Foundation/DesktopSettings/ConfigFileWatcher.hpp"
#include "Foundation/DesktopSettings/PortalSettings.hpp"

namespace corvane {

class DesktopAppearance : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  [[nodiscard]] virtual bool prefersDark() const = 0;
  [[nodiscard]] virtual bool prefersHighContrast() const = 0;
  [[nodiscard]] virtual bool prefersReducedMotion() const { return false; }

 Q_SIGNALS:
  // A preference changed.
  void changed();
};

// org.freedesktop.portal.Settings on the session bus: "color-scheme" (1 = prefer dark) and
// "contrast" (1 = high) of the "org.freedesktop.appearance" namespace. Without a portal both
// stay false (light, normal contrast). Reduced motion: the portal's "enable-animations" of
// "org.gnome.desktop.interface" being false, or an AnimationDurationFactor of 0 in the [KDE]
// group of `kdeglobals` (the user's configuration folder, watched for changes). Reads the portal
// asynchronously, so a slow or missing portal never holds up start-up.
class PortalDesktopAppearance final : public DesktopAppearance {
  Q_OBJECT

 public:
  // `kdeglobals`: the file to read KDE's animation speed from; by default
  // $XDG_CONFIG_HOME/kdeglobals (~/.config/kdeglobals).
  explicit PortalDesktopAppearance(QObject* parent = nullptr, QString kdeglobals = {});
  Q_DISABLE_COPY_MOVE(PortalDesktopAppearance)

  [[nodiscard]] bool prefersDark() const override { return prefersDark_; }
  [[nodiscard]] bool prefersHighContrast() const override { return prefersHighContrast_; }
  [[nodiscard]] bool prefersReducedMotion() const override {
    return !animationsEnabled_ || kdeStopsAnimations_;
  }

 private:
  void apply(const QString& nameSpace, const QString& key, const QVariant& value);
  void readKdeGlobals();

  ConfigFileWatcher kdeglobals_;
  PortalSettings portal_;
  bool prefersDark_ = false;
  bool prefersHighContrast_ = false;
  bool animationsEnabled_ = true;
  bool kdeStopsAnimations_ = false;
};

}  // namespace corvane
