/*
 * Filters the key presses of whichever window the scope is in and hands Tab to
 * FocusPlacement::cycle while the scope is visible and holds the focus. The filter moves along
 * when the scope or its window changes.
 */
#include "FocusTrap.hpp"

#include <QKeyEvent>

namespace corvane {

FocusTrap::FocusTrap(QObject* parent) : QObject(parent) {}

FocusTrap::~FocusTrap() {
  watchWindow(nullptr);
}

void FocusTrap::setScope(QQuickItem* scope) {
  if (scope_ == scope) {
    return;
  }
  // Otherwise the old scope's window changes would still move the filter.
  if (scope_ != nullptr) {
    disconnect(windowConnection_);
  }
  scope_ = scope;
  if (scope_ != nullptr) {
    windowConnection_ = connect(scope_, &QQuickItem::windowChanged, this,
                                [this](QQuickWindow* window) { watchWindow(window); });
  }
  // The signal tells only of later changes, so the present window is taken up here.
  watchWindow(scope_ != nullptr ? scope_->window() : nullptr);
  Q_EMIT scopeChanged();
}

void FocusTrap::setEnabled(bool enabled) {
  if (enabled_ != enabled) {
    enabled_ = enabled;
    Q_EMIT enabledChanged();
  }
}

void FocusTrap::watchWindow(QQuickWindow* window) {
  if (window_ == window) {
    return;
  }
  if (window_ != nullptr) {
    window_->removeEventFilter(this);
  }
  window_ = window;
  if (window_ != nullptr) {
    window_->installEventFilter(this);
  }
}

bool FocusTrap::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !enabled_ || scope_ == nullptr || !scope_->isVisible() ||
      !placement_.holdsFocus(scope_)) {
    return QObject::eventFilter(watched, event);
  }
  const auto* key = static_cast<QKeyEvent*>(event);
  const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
  if (!tab || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) != 0) {
    return QObject::eventFilter(watched, event);
  }
  // Shift+Tab may come as Key_Backtab or as Key_Tab with Shift.
  const bool backwards = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
  placement_.cycle(scope_, !backwards);
  // Swallowed even when cycle finds no other stop, so a scope with a single control keeps the
  // focus.
  return true;
}

}  // namespace corvane
