/*
 * Fills the menu bar's environment with the application's real services and with Qt versions of
 * its timer, screen and window functions. The menu bar code reaches these through the function
 * members, so the Qt calls stay here.
 */
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "Services/MenuBar/MenuBarController.hpp"
#include "Services/MenuBar/TrayStatusItem.hpp"
#include "Services/Navigation/AppNavigator.hpp"
#include "Services/Navigation/MainWindowRouter.hpp"

namespace corvane {
namespace {

// The returned connection's closure shares ownership of the timer, which would otherwise be
// destroyed on return and never fire.
Connection repeatWithQtTimer(std::chrono::seconds interval, std::function<void()> action) {
  auto timer = std::make_shared<QTimer>();
  timer->setTimerType(Qt::PreciseTimer);
  QObject::connect(timer.get(), &QTimer::timeout, timer.get(), std::move(action));
  timer->start(interval);
  return Connection([timer] { timer->stop(); });
}

// Without an anchor the pointer picks the screen. The height leaves out reserved desktop panels,
// so a 1080-high screen with a reported 40-high panel gives 1040; a point on no screen gives
// nothing.
std::optional<double> screenHeightAt(std::optional<QRect> anchor) {
  const QPoint point = anchor ? anchor->center() : QCursor::pos();
  const QScreen* screen = QGuiApplication::screenAt(point);
  if (screen == nullptr) {
    return std::nullopt;
  }
  return screen->availableGeometry().height();
}

// The navigator is set before the window opens, so it comes up on the requested page. Without a
// `tab`, the monitor tab stays as it was.
void showPageInMainWindow(AppRoute route, std::optional<MonitorTab> tab) {
  AppNavigator& navigator = AppNavigator::shared();
  navigator.setRoute(route);
  navigator.setAssistantPanelOpen(false);
  if (tab) {
    navigator.setMonitorTab(*tab);
  }
  MainWindowRouter::openMainWindow();
}

std::optional<QRect> shownMainWindowFrame() {
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    // A minimised window can still report itself visible, hence the separate test.
    if (window->objectName() == MainWindowRouter::mainWindowIdentifier && window->isVisible() &&
        window->visibility() != QWindow::Minimized) {
      return window->frameGeometry();
    }
  }
  return std::nullopt;
}

}  // namespace

MenuBarEnvironment MenuBarEnvironment::application() {
  MenuBarEnvironment environment;
  environment.defaults = &UserDefaults::standard();
  environment.clock = std::make_shared<SystemClock>();
  environment.monitor = MenuBarMonitor::service();
  // Trays do not recolour the drawing; white suits the dark panels of the stock desktops.
  environment.makeItem = [] { return TrayStatusItem::make(Qt::white); };
  environment.repeat = repeatWithQtTimer;
  environment.availableScreenHeight = screenHeightAt;
  environment.showPage = showPageInMainWindow;
  environment.mainWindowFrame = shownMainWindowFrame;
  return environment;
}

}  // namespace corvane
