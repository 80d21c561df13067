/*
 * Collects geometry changes and writes only the last one. Each change in the normal state records
 * the frame and restarts the timer; flush writes it when the timer ends, the window hides or this
 * object is destroyed.
 */
#include "Views/Window/WindowFrameAutosave.hpp"

#include <QWindow>

#include "Views/Window/WindowChrome.hpp"

namespace corvane {

WindowFrameAutosave::WindowFrameAutosave(QWindow& window, UserDefaults& defaults, bool withOrigin)
    : QObject(&window),
      window_(window),
      defaults_(defaults),
      withOrigin_(withOrigin),
      normalFrame_(window.geometry()),
      settledFrame_(normalFrame_) {
  settleTimer_.setSingleShot(true);
  settleTimer_.setInterval(settleMilliseconds);
  connect(&settleTimer_, &QTimer::timeout, this, &WindowFrameAutosave::flush);
  connect(&window_, &QWindow::xChanged, this, &WindowFrameAutosave::frameChanged);
  connect(&window_, &QWindow::yChanged, this, &WindowFrameAutosave::frameChanged);
  connect(&window_, &QWindow::widthChanged, this, &WindowFrameAutosave::frameChanged);
  connect(&window_, &QWindow::heightChanged, this, &WindowFrameAutosave::frameChanged);
  connect(&window_, &QWindow::windowStateChanged, this, &WindowFrameAutosave::stateChanged);
  connect(&window_, &QWindow::visibleChanged, this, [this](bool visible) {
    if (!visible) {
      flush();
    }
  });
}

WindowFrameAutosave::~WindowFrameAutosave() {
  // The window deletes this child from its own QObject destructor, so flush must work from the
  // stored frame and not ask `window_` for its geometry.
  flush();
}

void WindowFrameAutosave::frameChanged() {
  if (window_.windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) {
    return;
  }
  normalFrame_ = window_.geometry();
  pending_ = true;
  settleTimer_.start();
}

void WindowFrameAutosave::stateChanged(Qt::WindowState state) {
  if (state == Qt::WindowNoState) {
    return;
  }
  // If 960 by 760 was settled and 1920 by 1080 arrives just before the maximized state, the larger
  // frame is dropped here before the timer can write it.
  settleTimer_.stop();
  normalFrame_ = settledFrame_;
  pending_ = false;
}

void WindowFrameAutosave::flush() {
  settleTimer_.stop();
  if (!pending_ || !normalFrame_.isValid()) {
    return;
  }
  pending_ = false;
  settledFrame_ = normalFrame_;
  WindowChrome::saveFrame(defaults_, normalFrame_, withOrigin_);
}

}  // namespace corvane
