/*
 * Tracks the desktop's colour scheme, contrast and animation settings from two sources: the
 * settings portal on the session bus and KDE's kdeglobals file. The file is read and watched from
 * the constructor on; the portal is asked asynchronously, and both its answers and its change
 * signals end in apply(). The KDE file has a flag of its own, so neither source overwrites the
 * other. changed() is emitted only when a flag really flips.
 */
#include "Theme/DesktopAppearance.hpp"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <utility>

namespace corvane {
namespace {

// The same constants build the requests and are compared in apply(), so a setting that is asked
// for is also recognised when its value arrives.
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");
const QString contrastKey = QStringLiteral("contrast");
const QString interfaceNamespace = QStringLiteral("org.gnome.desktop.interface");
const QString animationsKey = QStringLiteral("enable-animations");

// Older portals answer Read with the value wrapped in one more variant.
QVariant unwrapped(QVariant value) {
  // Takes off as many layers as there are and stops at the first value that is no D-Bus variant; a
  // plain value comes back as it is.
  while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>()) {
    value = value.value<QDBusVariant>().variant();
  }
  return value;
}

}  // namespace

PortalDesktopAppearance::PortalDesktopAppearance(QObject* parent, QString kdeglobals)
    : DesktopAppearance(parent),
      kdeglobals_(kdeglobals.isEmpty()
                      ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                            QStringLiteral("/kdeglobals")
                      : std::move(kdeglobals)) {
  // Done before the bus is looked at, so the KDE setting works without a session bus too.
  readKdeGlobals();
  watchKdeGlobals();
  // QFileSystemWatcher drops a file once it is removed or renamed away, so each event has to add
  // the path again or later edits would go unseen.
  connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] {
    readKdeGlobals();
    watchKdeGlobals();
  });
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
    readKdeGlobals();
    watchKdeGlobals();
  });

  QDBusConnection bus = QDBusConnection::sessionBus();
  // Without a session bus the portal flags keep their initial values.
  if (!bus.isConnected()) {
    return;
  }
  // Qt D-Bus refuses a slot whose parameter types are not registered yet.
  qRegisterMetaType<QDBusVariant>();
  // Subscribed before the first reads go out, so a change made while they are under way still
  // arrives.
  bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
              SLOT(onSettingChanged(QString, QString, QDBusVariant)));
  read(appearanceNamespace, colorSchemeKey);
  read(appearanceNamespace, contrastKey);
  read(interfaceNamespace, animationsKey);
}

void PortalDesktopAppearance::readKdeGlobals() {
  // Only a factor of exactly 0 turns KDE's animations off; a missing file or key leaves them on.
  const QSettings settings(kdeglobals_, QSettings::IniFormat);
  bool readable = false;
  // A missing key also converts to 0, so the number alone would switch animations off for everyone
  // without the setting; `readable` tells the two apart. "0" stops them, "0.5" or no value does
  // not.
  const double factor =
      settings.value(QStringLiteral("KDE/AnimationDurationFactor")).toDouble(&readable);
  const bool stops = readable && factor == 0.0;
  if (stops != kdeStopsAnimations_) {
    kdeStopsAnimations_ = stops;
    Q_EMIT changed();
  }
}

// Editors replace the file rather than write it in place, and it may not exist yet: the folder is
// watched for its arrival, the file for its changes.
void PortalDesktopAppearance::watchKdeGlobals() {
  // Runs again after every event, hence the checks: a path must exist to be watched, and one
  // already watched is not added twice.
  const QString folder = QFileInfo(kdeglobals_).absolutePath();
  if (QFileInfo::exists(folder) && !watcher_.directories().contains(folder)) {
    watcher_.addPath(folder);
  }
  if (QFileInfo::exists(kdeglobals_) && !watcher_.files().contains(kdeglobals_)) {
    watcher_.addPath(kdeglobals_);
  }
}

void PortalDesktopAppearance::read(const QString& nameSpace, const QString& key) {
  QDBusMessage call =
      QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, "Read");
  call << nameSpace << key;
  // Owned by this object, so calls still open when it is destroyed take their watchers with them.
  // A portal that doesn't answer within 5000 ms ends as an error.
  auto* watcher =
      new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, 5000), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, nameSpace, key](QDBusPendingCallWatcher* finished) {
            const QDBusPendingReply<QDBusVariant> reply = *finished;
            // An error, which includes an answer of another type, leaves the flag as it was.
            if (!reply.isError()) {
              apply(nameSpace, key, reply.value().variant());
            }
            // The watcher is the sender of the signal being handled, so it must not be deleted on
            // the spot.
            finished->deleteLater();
          });
}

void PortalDesktopAppearance::onSettingChanged(const QString& nameSpace, const QString& key,
                                               const QDBusVariant& value) {
  apply(nameSpace, key, value.variant());
}

void PortalDesktopAppearance::apply(const QString& nameSpace, const QString& key,
                                    const QVariant& value) {
  const QVariant setting = unwrapped(value);
  // Stays null for a setting not handled here; change signals arrive for every namespace the
  // portal reports, and those are ignored.
  bool* target = nullptr;
  bool next = false;
  if (nameSpace == appearanceNamespace && key == colorSchemeKey) {
    target = &prefersDark_;
    // Only 1 means dark. Other numbers, and values that don't convert (read as 0), count as no
    // dark preference.
    next = setting.toUInt() == 1;
  } else if (nameSpace == appearanceNamespace && key == contrastKey) {
    target = &prefersHighContrast_;
    next = setting.toUInt() == 1;
  } else if (nameSpace == interfaceNamespace && key == animationsKey) {
    target = &animationsEnabled_;
    next = setting.toBool();
  }
  // A read that confirms the present value, or a repeated signal, announces nothing.
  if (target != nullptr && *target != next) {
    *target = next;
    Q_EMIT changed();
  }
}

}  // namespace corvane
