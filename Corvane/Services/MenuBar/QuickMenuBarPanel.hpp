// The menu bar panel in its own frameless window, created from QML for each opening and placed
// under the tray icon, at the main window's top right when opened there from the keyboard, or at
// the pointer (a tray that does not tell where the icon is, a click in the main window).
#pragma once

#include <QPointer>
#include <QQuickWindow>
#include <memory>

#include "Services/MenuBar/MenuBarController.hpp"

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
  // screen), else with its top right corner at `topRight`, else at `pointer`; kept inside
  // `screen`.
  [[nodiscard]] static QPoint placement(QSize size, const std::optional<QRect>& anchor,
                                        QPoint pointer, QRect screen,
                                        const std::optional<QPoint>& topRight = std::nullopt);

 private:
  QPointer<QQuickWindow> window_;
};

}  // namespace corvane
