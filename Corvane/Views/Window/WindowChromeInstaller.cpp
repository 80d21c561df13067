/*
 * Applies the window chrome when the item enters a window's scene, directly for a hidden window
 * and through a zero timer for a visible one. Both paths end in configure.
 */
#include "Views/Window/WindowChromeInstaller.hpp"

#include <QQuickWindow>
#include <QTimer>

#include "Views/Window/WindowChrome.hpp"

namespace corvane {

WindowChromeInstaller::WindowChromeInstaller(QQuickItem* parent)
    : WindowChromeInstaller(UserDefaults::standard(), parent) {}

WindowChromeInstaller::WindowChromeInstaller(UserDefaults& defaults, QQuickItem* parent)
    : QQuickItem(parent), defaults_(defaults) {}

void WindowChromeInstaller::itemChange(ItemChange change, const ItemChangeData& value) {
  QQuickItem::itemChange(change, value);
  if (change != ItemSceneChange || value.window == nullptr || value.window == configuredWindow_) {
    return;
  }
  if (!value.window->isVisible()) {
    configure(value.window);
    return;
  }
  // The window may be gone or the item moved before this runs, so both are checked again.
  QTimer::singleShot(0, this, [this, window = QPointer<QQuickWindow>(value.window)] {
    if (window != nullptr && this->window() == window && window != configuredWindow_) {
      configure(window);
    }
  });
}

void WindowChromeInstaller::configure(QQuickWindow* window) {
  // Set before apply, so a window that already had its chrome is not tried again.
  configuredWindow_ = window;
  if (WindowChrome::apply(*window, defaults_, WindowChrome::platformRestoresPositions())) {
    Q_EMIT chromeApplied();
  }
}

}  // namespace corvane
