// The window button layout the desktop publishes, followed live: on KDE its own setting in
// kwinrc ([org.kde.kdecoration2] ButtonsOnLeft / ButtonsOnRight), elsewhere GNOME's
// "button-layout" of "org.gnome.desktop.wm.preferences" through the settings portal, which the
// GNOME portals serve and other desktops may. Until an answer comes, and whenever the desktop's
// value cannot be read, the layout is `WindowButtonLayout::standard()`.
#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <memory>

#include "Foundation/DesktopSettings/ConfigFileWatcher.hpp"
#include "Foundation/DesktopSettings/PortalSettings.hpp"
#include "Views/Window/WindowButtonLayout.hpp"

namespace corvane {

class DesktopButtonLayout : public QObject {
  Q_OBJECT

 public:
  enum class Source { portal, kwinrc };

  // KDE's file when `currentDesktop` (XDG_CURRENT_DESKTOP, a colon list) names KDE, else the
  // portal.
  [[nodiscard]] static Source sourceFor(const QByteArray& currentDesktop);

  // Reads from `source`: the portal on `bus`, or the file `kwinrc` (by default
  // $XDG_CONFIG_HOME/kwinrc, ~/.config/kwinrc).
  DesktopButtonLayout(Source source, QDBusConnection bus, QString kwinrc = {},
                      QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(DesktopButtonLayout)

  // This session's desktop, on the session bus.
  [[nodiscard]] static std::unique_ptr<DesktopButtonLayout> forThisSession();

  [[nodiscard]] const WindowButtonLayout& layout() const { return layout_; }

 Q_SIGNALS:
  void changed();

 private:
  void readKwinrc();
  void applyPortal(const QString& nameSpace, const QString& key, const QVariant& value);
  void set(WindowButtonLayout layout);

  // The one of the two that `Source` names.
  std::unique_ptr<ConfigFileWatcher> kwinrc_;
  std::unique_ptr<PortalSettings> portal_;
  WindowButtonLayout layout_ = WindowButtonLayout::standard();
};

}  // namespace corvane
