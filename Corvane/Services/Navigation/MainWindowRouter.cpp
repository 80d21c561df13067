/*
 * Finds the main window by reducing each top-level window to a few facts and choosing among those,
 * which keeps the choice itself free of real windows. When none fits, the registered handler is
 * called and the search is repeated. The window found is then made visible, raised and activated,
 * in that order.
 */
#include "Services/Navigation/MainWindowRouter.hpp"

#include <QGuiApplication>
#include <QWindow>

#include "Services/DesktopIntegration/WindowActivation.hpp"

namespace corvane::MainWindowRouter {
namespace {

// A function-local static is constructed on first use, so the handler can be set at any point of
// the program's start.
std::function<void()>& openWindowHandler() {
  static std::function<void()> handler;
  return handler;
}

// The window `chooseMainWindow` picks among the application's top-level windows, or null.
QWindow* findMainWindow() {
  const QWindowList windows = QGuiApplication::topLevelWindows();
  std::vector<WindowFacts> facts;
  facts.reserve(static_cast<std::size_t>(windows.size()));
  for (const QWindow* window : windows) {
    facts.push_back(factsOf(*window));
  }
  // `facts` has one entry for each window in the same order, so the chosen index is valid for
  // `windows` as well.
  const std::optional<std::size_t> chosen = chooseMainWindow(facts);
  return chosen ? windows.at(static_cast<qsizetype>(*chosen)) : nullptr;
}

}  // namespace

std::optional<std::size_t> chooseMainWindow(const std::vector<WindowFacts>& windows) {
  for (std::size_t index = 0; index < windows.size(); ++index) {
    const WindowFacts& window = windows[index];
    const bool qualifies = window.normalLevel && !window.nonActivating && window.canBecomeMain &&
                           window.size.width() >= 400 && window.size.height() >= 300;
    // The identifier alone is enough, whatever the window's flags or size. Other windows must pass
    // every test, with the limits included: 400 by 300 passes, 399 by 300 does not.
    if (window.identifier == mainWindowIdentifier || qualifies) {
      return index;
    }
  }
  return std::nullopt;
}

WindowFacts factsOf(const QWindow& window) {
  const Qt::WindowFlags flags = window.flags();
  const Qt::WindowType type = window.type();
  const bool floating = type == Qt::Popup || type == Qt::Tool || type == Qt::ToolTip ||
                        type == Qt::SplashScreen || type == Qt::Drawer;
  return {.identifier = window.objectName(),
          .normalLevel = !floating && !flags.testFlag(Qt::WindowStaysOnTopHint),
          .nonActivating = flags.testFlag(Qt::WindowDoesNotAcceptFocus),
          .canBecomeMain = window.isTopLevel() && (type == Qt::Window || type == Qt::Dialog),
          .size = window.size()};
}

void setOpenWindowHandler(std::function<void()> handler) {
  openWindowHandler() = std::move(handler);
}

void openMainWindow(const QByteArray& activationToken) {
  QWindow* window = findMainWindow();
  if (window == nullptr && openWindowHandler()) {
    openWindowHandler()();
    // The handler returns no window, so the list is searched again. If it opened none by the time
    // it returned, the call ends without effect.
    window = findMainWindow();
  }
  if (window == nullptr) {
    return;
  }
  // Tested before visibility, because a minimized window can still count as visible and would then
  // not be restored.
  if (window->visibility() == QWindow::Minimized) {
    window->showNormal();
  } else if (!window->isVisible()) {
    window->show();
  }
  window->raise();
  WindowActivation::requestActivation(*window, activationToken);
}

}  // namespace corvane::MainWindowRouter
