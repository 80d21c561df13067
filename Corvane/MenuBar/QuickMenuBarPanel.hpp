// The menu bar panel in its own frameless window, created from QML for each opening and placed
// under the tray icon (or at the pointer when the tray does not tell where the icon is).
#pragma once

#include <QPointer>
#include <QQuickWindow>
#include <memory>

#include "MenuBar/MenuBarController.hpp"

class QQmlEngine;

namespace corvane {

// Hands the panel window's navigate(route, tab) signal, plain numbers, to the controller.
class MenuBarPanelNavigation : public QObject {
  Q_OBJECT

 public:
  MenuBarPanelNavigation(std::function<void(AppRoute, std::optional<MonitorTab>)> navigate,
                         QObject* parent);

 public Q_SLOTS:
  void relay(int route, int tab);

 private:
  std::function<void(AppRoute, std::optional<MonitorTab>)> navigate_;
};

class QuickMenuBarPanel final : public MenuBarPanel {
 public:
  // A shown panel; null when the window could not be made.
  [[nodiscard]] static std::unique_ptr<MenuBarPanel> open(QQmlEngine& engine,
                                                          MenuBarPanelRequest request);

  explicit QuickMenuBarPanel(QQuickWindow* window);
  ~QuickMenuBarPanel() override;
  QuickMenuBarPanel(const QuickMenuBarPanel&) = delete;
  QuickMenuBarPanel& operator=(const QuickMenuBarPanel&) = delete;

  [[nodiscard]] bool isShown() const override;
  void close() override;

  // Where a panel of `size` goes: centred under `anchor` (above it when the icon sits low on the
  // screen) or at `pointer`, kept inside `screen`.
  [[nodiscard]] static QPoint placement(QSize size, const std::optional<QRect>& anchor,
                                        QPoint pointer, QRect screen);

 private:
  QPointer<QQuickWindow> window_;
};

}  // namespace corvane
