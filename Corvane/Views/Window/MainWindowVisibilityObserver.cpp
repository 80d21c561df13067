/*
 * Follows one window at a time and turns its signals and events into visibility reports. Scene
 * changes and creation lead to `attach` on a later event loop turn; it moves the connections and
 * the event filter to the new window and reports at once. After that every trigger goes through
 * `report`, which works the value out afresh instead of remembering it.
 */
#include "Views/Window/MainWindowVisibilityObserver.hpp"

#include <QEvent>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTimer>

namespace corvane {

// The prefix test also matches platform names such as "wayland-egl". Both the flag and the probe
// can be replaced later.
MainWindowVisibilityObserver::MainWindowVisibilityObserver(QQuickItem* parent)
    : QQuickItem(parent),
      minimisationHidden_(QGuiApplication::platformName().startsWith(QStringLiteral("wayland"))),
      exposure_([](const QWindow& window) { return window.isExposed(); }) {}

MainWindowVisibilityObserver::~MainWindowVisibilityObserver() {
  detach();
}

// Changes only how later reports are worked out; it sends no visibility report itself.
void MainWindowVisibilityObserver::setMinimisationHidden(bool hidden) {
  if (hidden == minimisationHidden_) {
    return;
  }
  minimisationHidden_ = hidden;
  Q_EMIT minimisationHiddenChanged();
}

void MainWindowVisibilityObserver::setReportsWithoutWindow(bool reports) {
  if (reports == reportsWithoutWindow_) {
    return;
  }
  reportsWithoutWindow_ = reports;
  Q_EMIT reportsWithoutWindowChanged();
}

// The flag is read here and not in the constructor, because QML has assigned the item's properties
// only by now. With `this` as its context, the timer call is dropped if the item is destroyed
// first.
void MainWindowVisibilityObserver::componentComplete() {
  QQuickItem::componentComplete();
  if (reportsWithoutWindow_) {
    // An item placed in no window gets no scene change to react to.
    QTimer::singleShot(0, this, [this] { attach(window()); });
  }
}

void MainWindowVisibilityObserver::itemChange(ItemChange change, const ItemChangeData& value) {
  QQuickItem::itemChange(change, value);
  if (change != ItemSceneChange) {
    return;
  }
  // On a later turn, once the item has settled in its window (or left it).
  QTimer::singleShot(0, this, [this] { attach(window()); });
}

void MainWindowVisibilityObserver::attach(QWindow* window) {
  if (window_ != nullptr) {
    if (window == nullptr) {
      detach();
      Q_EMIT visibilityReported(false);
      return;
    }
    // Creation and a scene change can each queue an `attach` for the same window; the second one
    // ends here without another report.
    if (window == window_) {
      return;
    }
  } else if (window == nullptr) {
    if (reportsWithoutWindow_) {
      Q_EMIT visibilityReported(false);
    }
    return;
  }
  // Must run before `window_` is overwritten, since it removes the filter from the window stored
  // there.
  detach();
  window_ = window;
  connections_ = {
      connect(window, &QWindow::visibilityChanged, this, &MainWindowVisibilityObserver::report),
      connect(window, &QWindow::windowStateChanged, this, &MainWindowVisibilityObserver::report),
      connect(window, &QWindow::activeChanged, this, &MainWindowVisibilityObserver::report),
  };
  window->installEventFilter(this);
  report();
}

void MainWindowVisibilityObserver::detach() {
  for (const QMetaObject::Connection& connection : connections_) {
    disconnect(connection);
  }
  connections_.clear();
  if (window_ != nullptr) {
    window_->removeEventFilter(this);
  }
  window_ = nullptr;
}

// Only observes: the event is passed on to the base class and not consumed here.
bool MainWindowVisibilityObserver::eventFilter(QObject* watched, QEvent* event) {
  // Qt updates a window's exposure before delivering the event; a close is reported before
  // the window handles it, as the announcement that it will close.
  if (watched == window_ && (event->type() == QEvent::Expose || event->type() == QEvent::Close)) {
    report();
  }
  return QQuickItem::eventFilter(watched, event);
}

void MainWindowVisibilityObserver::report() {
  Q_EMIT visibilityReported(observedWindowIsVisible());
}

// An unexposed window counts as hidden only while `minimisationHidden_` is set. Elsewhere the
// probe is not asked, so a window that is shown, not minimized and merely covered still reports
// true.
bool MainWindowVisibilityObserver::observedWindowIsVisible() const {
  if (window_ == nullptr || !window_->isVisible() ||
      (window_->windowStates() & Qt::WindowMinimized)) {
    return false;
  }
  return !minimisationHidden_ || exposure_(*window_);
}

}  // namespace corvane
