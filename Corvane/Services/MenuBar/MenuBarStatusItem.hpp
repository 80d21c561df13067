// The item in the desktop's tray as the controller sees it; the application's is a
// `QSystemTrayIcon` (shown through the StatusNotifierItem service or the X tray), tests use
// their own.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>

namespace corvane {

class MenuBarStatusItem {
 public:
  MenuBarStatusItem() = default;
  MenuBarStatusItem(const MenuBarStatusItem&) = delete;
  MenuBarStatusItem& operator=(const MenuBarStatusItem&) = delete;
  // Taking the item away removes it from the tray.
  virtual ~MenuBarStatusItem() = default;

  // `image` is the black drawing; the item shows it as the tray needs.
  virtual void setImage(const QImage& image) = 0;
  virtual void setToolTip(const QString& text) = 0;
  // The icon's place on the screen, when the tray tells it.
  [[nodiscard]] virtual std::optional<QRect> geometry() const = 0;

  // Called when the user clicks the item.
  std::function<void()> onActivated;
};

// The open panel as the controller sees it.
class MenuBarPanel {
 public:
  MenuBarPanel() = default;
  MenuBarPanel(const MenuBarPanel&) = delete;
  MenuBarPanel& operator=(const MenuBarPanel&) = delete;
  // The controller may drop the panel from inside the panel's own callbacks (its navigate action,
  // `onClosed`), so an implementation releases its window later.
  virtual ~MenuBarPanel() = default;

  [[nodiscard]] virtual bool isShown() const = 0;
  // Closes the panel; `onClosed` is not called for it.
  virtual void close() = 0;

  // Called when the panel closes by itself (it lost the activation).
  std::function<void()> onClosed;
};

}  // namespace corvane
