/*
 * Keeps four flags in step with two sources: portal settings arrive in apply(), and the KDE file
 * is read again by readKdeGlobals() whenever its watcher reports a change. Both compare the new
 * value with the stored one and emit changed() only when it differs. The two motion flags stay
 * separate because either source alone can ask for reduced motion; the getter combines them.
 */
#include "Foundation/Theme/DesktopAppearance.hpp"

#include <QDBusConnection>
#include <QSettings>
#include <QStandardPaths>
#include <utility>

namespace corvane {
namespace {

const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");
const QString contrastKey = QStringLiteral("contrast");
const QString interfaceNamespace = QStringLiteral("org.gnome.desktop.interface");
const QString animationsKey = QStringLiteral("enable-animations");

QString defaultKdeGlobals() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/kdeglobals");
}

}  // namespace

PortalDesktopAppearance::PortalDesktopAppearance(QObject* parent, QString kdeglobals)
    : DesktopAppearance(parent),
      kdeglobals_(kdeglobals.isEmpty() ? defaultKdeGlobals() : std::move(kdeglobals)),
      portal_(QDBusConnection::sessionBus()) {
  // A changed() emitted here reaches nobody, as no one can have connected yet; users take the
  // first values from the getters.
  readKdeGlobals();
  connect(&kdeglobals_, &ConfigFileWatcher::changed, this, [this] { readKdeGlobals(); });
  // Connected before the reads below, so that no answer can arrive without a receiver.
  connect(&portal_, &PortalSettings::settingChanged, this, &PortalDesktopAppearance::apply);
  portal_.read(appearanceNamespace, colorSchemeKey);
  portal_.read(appearanceNamespace, contrastKey);
  portal_.read(interfaceNamespace, animationsKey);
}

void PortalDesktopAppearance::readKdeGlobals() {
  // Only a factor of exactly 0 turns KDE's animations off; a missing file or key leaves them on.
  const QSettings settings(kdeglobals_.file(), QSettings::IniFormat);
  bool readable = false;
  const double factor =
      settings.value(QStringLiteral("KDE/AnimationDurationFactor")).toDouble(&readable);
  const bool stops = readable && factor == 0.0;
  if (stops != kdeStopsAnimations_) {
    kdeStopsAnimations_ = stops;
    Q_EMIT changed();
  }
}

void PortalDesktopAppearance::apply(const QString& nameSpace, const QString& key,
                                    const QVariant& setting) {
  // Stays null for a setting other than the three below, which is then ignored.
  bool* target = nullptr;
  bool next = false;
  if (nameSpace == appearanceNamespace && key == colorSchemeKey) {
    target = &prefersDark_;
    next = setting.toUInt() == 1;
  } else if (nameSpace == appearanceNamespace && key == contrastKey) {
    target = &prefersHighContrast_;
    next = setting.toUInt() == 1;
  } else if (nameSpace == interfaceNamespace && key == animationsKey) {
    target = &animationsEnabled_;
    next = setting.toBool();
  }
  if (target != nullptr && *target != next) {
    *target = next;
    Q_EMIT changed();
  }
}

}  // namespace corvane
