/*
 * Builds the panel's window from QML, places it on the screen and reports when it disappears.
 * `open` wires the window before showing it: a change to hidden goes to `onClosed`, and the
 * window's `navigate` signal goes through a relay that turns two integers into a route and a tab.
 * The wrapper and its window end separately, the window being deleted later by the event loop.
 */
#include "Services/MenuBar/QuickMenuBarPanel.hpp"

#include <QCursor>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QScreen>
#include <QUrl>
#include <algorithm>

namespace corvane {

MenuBarPanelNavigation::MenuBarPanelNavigation(
    std::function<void(AppRoute, std::optional<MonitorTab>)> navigate, QObject* parent)
    : QObject(parent), navigate_(std::move(navigate)) {}

void MenuBarPanelNavigation::relay(int route, int tab) {
  const auto routes = allCases<AppRoute>();
  const auto tabs = allCases<MonitorTab>();
  // The integers are positions in `allCases`. A route outside the list drops the call, while a tab
  // outside it, such as -1, only means that no tab was given.
  if (!navigate_ || route < 0 || static_cast<std::size_t>(route) >= routes.size()) {
    return;
  }
  std::optional<MonitorTab> chosen;
  if (tab >= 0 && static_cast<std::size_t>(tab) < tabs.size()) {
    chosen = tabs[static_cast<std::size_t>(tab)];
  }
  // Copied: navigating drops the panel, and with it this relay.
  auto navigate = navigate_;
  navigate(routes[static_cast<std::size_t>(route)], chosen);
}

std::unique_ptr<MenuBarPanel> QuickMenuBarPanel::open(QQmlEngine& engine,
                                                      MenuBarPanelRequest request) {
  QQmlComponent component(&engine);
  component.setData("import Corvane\nMenuBarPanelWindow {}", QUrl());
  // Held here until the cast succeeds, so a root object that is not a window is destroyed on the
  // early return.
  std::unique_ptr<QObject> object(
      component.createWithInitialProperties({{QStringLiteral("panelHeight"), request.height}}));
  auto* window = qobject_cast<QQuickWindow*>(object.get());
  if (window == nullptr) {
    qWarning("menu bar panel: %s", qPrintable(component.errorString()));
    return nullptr;
  }
  object.release();
  auto panel = std::make_unique<QuickMenuBarPanel>(window);
  // The raw panel pointer stays valid because the wrapper's destructor disconnects the window
  // before it goes.
  QObject::connect(window, &QWindow::visibleChanged, window, [panel = panel.get()](bool shown) {
    if (!shown && panel->onClosed) {
      panel->onClosed();
    }
  });
  auto* relay = new MenuBarPanelNavigation(std::move(request.navigate), window);
  QObject::connect(window, SIGNAL(navigate(int, int)), relay, SLOT(relay(int, int)));

  const QPoint pointer = QCursor::pos();
  // Only selects the screen. For a top right corner it looks 180 points to the left, half the
  // panel's width, so the screen under the panel's middle is taken.
  const QPoint where = request.anchor     ? request.anchor->center()
                       : request.topRight ? *request.topRight - QPoint(180, 0)
                                          : pointer;
  const QScreen* screen = QGuiApplication::screenAt(where);
  const QRect area = screen != nullptr ? screen->availableGeometry() : QRect();
  window->setPosition(
      placement(QSize(360, request.height), request.anchor, pointer, area, request.topRight));
  window->show();
  window->requestActivate();
  return panel;
}

QuickMenuBarPanel::QuickMenuBarPanel(QQuickWindow* window) : window_(window) {}

QuickMenuBarPanel::~QuickMenuBarPanel() {
  if (window_) {
    // Disconnected before hiding, otherwise the hide would call back into a wrapper that is being
    // destroyed.
    window_->disconnect();
    window_->hide();
    // The panel may go from inside one of its window's own handlers.
    window_->deleteLater();
  }
}

bool QuickMenuBarPanel::isShown() const {
  return window_ && window_->isVisible();
}

void QuickMenuBarPanel::close() {
  if (window_) {
    window_->hide();
  }
}

QPoint QuickMenuBarPanel::placement(QSize size, const std::optional<QRect>& anchor, QPoint pointer,
                                    QRect screen, const std::optional<QPoint>& topRight) {
  QPoint origin;
  if (anchor) {
    origin.setX(anchor->center().x() - size.width() / 2);
    // An icon in the screen's lower half, as on a bottom bar, gets the panel above it; otherwise
    // the panel hangs below.
    const bool low = screen.isValid() && anchor->center().y() > screen.center().y();
    origin.setY(low ? anchor->top() - size.height() : anchor->bottom() + 1);
  } else if (topRight) {
    origin = QPoint(topRight->x() - size.width(), topRight->y());
  } else {
    origin = QPoint(pointer.x() - size.width() / 2, pointer.y());
  }
  // On a 1920 by 1080 area, an icon centred at x 1891 asks for x 1711 and is moved to 1560. The
  // inner `std::max` keeps the upper limit from falling under the lower one, so an oversized panel
  // lines up with the left or top edge.
  if (screen.isValid()) {
    origin.setX(std::clamp(origin.x(), screen.left(),
                           std::max(screen.left(), screen.right() + 1 - size.width())));
    origin.setY(std::clamp(origin.y(), screen.top(),
                           std::max(screen.top(), screen.bottom() + 1 - size.height())));
  }
  return origin;
}

}  // namespace corvane
