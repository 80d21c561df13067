// The one way back to the main window, used by the window-first menu commands, a second launch
// of the application and the menu bar panel: it finds the main window among the application's
// windows and brings it forward, or, when there is none, asks the registered handler to open a
// new one. Main thread only.
#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QWindow;

namespace corvane::MainWindowRouter {

// The main window's identifier (its object name).
inline const QString mainWindowIdentifier = QStringLiteral("main");

// What the router looks at in a window.
struct WindowFacts {
  QString identifier;
  // Not a popup, tool window or tooltip, and not kept above other windows.
  bool normalLevel = true;
  // Refuses the keyboard focus, as a panel that never activates does.
  bool nonActivating = false;
  // A top-level window of the kind that can become the main window.
  bool canBecomeMain = true;
  QSize size;
};

// The first window, in the given order, that carries the main identifier or is a normal-level,
// activating window that can become main and is at least 400 by 300; nothing when none is.
[[nodiscard]] std::optional<std::size_t> chooseMainWindow(const std::vector<WindowFacts>& windows);

[[nodiscard]] WindowFacts factsOf(const QWindow& window);

// Replaces the action that opens a new main window when none is left.
void setOpenWindowHandler(std::function<void()> handler);

// Activates the application and brings the chosen window forward: shown, restored when
// minimized, raised and asked for the focus, with `activationToken` when a launch brought one.
// Without one, calls the handler when one is set and brings forward the window it opened.
void openMainWindow(const QByteArray& activationToken = {});

}  // namespace corvane::MainWindowRouter
