/*
 * Turns raw pointer and key events into clicks, double clicks, drags and nudges. A press records
 * the start point and the click count; moves become a drag once they pass the threshold; the
 * release then reports a drag's end, a double click at once, or a single click after a delay.
 * `pressPoint_` marks a press in progress, and moves and releases without one are ignored.
 * Disabling the item ends whatever is under way.
 */
#include "Services/Pet/PetDragHitItem.hpp"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QStyleHints>
#include <algorithm>
#include <chrono>
#include <cmath>

namespace corvane {
namespace {

// Qt stamps input events in milliseconds; velocities here are per second.
double seconds(const QInputEvent* event) {
  return static_cast<double>(event->timestamp()) / 1000.0;
}

QSizeF difference(QPointF to, QPointF from) {
  return {to.x() - from.x(), to.y() - from.y()};
}

}  // namespace

PetDragHitItem::PetDragHitItem(QQuickItem* parent)
    : QQuickItem(parent), queue_(&MainQueue::shared()) {
  setAcceptedMouseButtons(Qt::LeftButton);
  setFlag(ItemAcceptsInputMethod, false);
}

PetDragHitItem::~PetDragHitItem() {
  pendingClick_.cancel();
}

bool PetDragHitItem::performPress() {
  // The result tells the caller whether a click was emitted. It skips the delay that pointer
  // clicks go through.
  if (!isEnabled()) {
    return false;
  }
  Q_EMIT clicked();
  return true;
}

void PetDragHitItem::cancelPendingClick() {
  pendingClick_.cancel();
  pendingClick_ = {};
}

void PetDragHitItem::countClick(QPointF point, double time) {
  const QStyleHints* hints = QGuiApplication::styleHints();
  const double interval = hints->mouseDoubleClickInterval() / 1000.0;
  const double distance = hints->mouseDoubleClickDistance();
  // A press continues the series if it is close enough to the previous press in both time and
  // place. With limits of 400 ms and 5 points, presses at 10.0 s and 10.2 s, 3 points apart, give
  // a count of 2; one 8 points away starts again at 1.
  const bool continues =
      lastPressTime_.has_value() && time - *lastPressTime_ <= interval &&
      std::hypot(point.x() - lastPressPoint_.x(), point.y() - lastPressPoint_.y()) <= distance;
  clickCount_ = continues ? clickCount_ + 1 : 1;
  lastPressTime_ = time;
  lastPressPoint_ = point;
}

void PetDragHitItem::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  // A second press must stop the first one's delayed click, or a double click would also report a
  // single one.
  cancelPendingClick();
  forceActiveFocus(Qt::MouseFocusReason);
  // Scene coordinates stay comparable when the item itself moves within the scene during the drag.
  const QPointF point = event->scenePosition();
  countClick(point, seconds(event));
  pressPoint_ = point;
  dragging_ = false;
  lastSampleTime_ = seconds(event);
  lastSamplePoint_ = point;
  smoothedVelocity_ = QSizeF(0, 0);
  lastTranslation_ = QSizeF(0, 0);
  event->accept();
}

void PetDragHitItem::mouseDoubleClickEvent(QMouseEvent* event) {
  // Clicks are counted from the presses themselves.
  event->accept();
}

void PetDragHitItem::mouseMoveEvent(QMouseEvent* event) {
  if (!pressPoint_.has_value()) {
    event->ignore();
    return;
  }
  const QPointF point = event->scenePosition();
  const QSizeF translation = difference(point, *pressPoint_);
  if (!dragging_) {
    if (std::hypot(translation.width(), translation.height()) < dragThreshold) {
      // The last sample stays at the press, so the first velocity covers the whole way from there.
      return;
    }
    dragging_ = true;
    cancelPendingClick();
  }
  const double now = seconds(event);
  // The lower bound avoids dividing by zero when two events share a timestamp; the upper one
  // limits how far a pause before a move lowers its velocity.
  const double dt = std::clamp(now - lastSampleTime_, 1.0 / 120, 0.05);
  const QSizeF sample = difference(point, lastSamplePoint_) / dt;
  // Blends the new sample with the earlier value to even out jitter. Moving 6 points in 10 ms
  // gives a sample of 600; from rest the result is 270, and after a second equal step 418.5.
  smoothedVelocity_ = sample * 0.45 + smoothedVelocity_ * 0.55;
  lastSampleTime_ = now;
  lastSamplePoint_ = point;
  lastTranslation_ = translation;
  Q_EMIT dragChanged(translation, smoothedVelocity_);
}

void PetDragHitItem::mouseReleaseEvent(QMouseEvent* event) {
  if (!pressPoint_.has_value()) {
    dragging_ = false;
    smoothedVelocity_ = QSizeF(0, 0);
    event->ignore();
    return;
  }
  const QSizeF translation = difference(event->scenePosition(), *pressPoint_);
  // The velocity is copied and the press state cleared before any signal goes out, so a handler
  // finds the item at rest.
  const QSizeF velocity = smoothedVelocity_;
  smoothedVelocity_ = QSizeF(0, 0);
  const bool wasDragging = std::exchange(dragging_, false);
  pressPoint_.reset();
  // The distance is checked again because a release can lie past the threshold without a move
  // event before it.
  if (wasDragging || std::hypot(translation.width(), translation.height()) >= dragThreshold) {
    Q_EMIT dragEnded(translation, velocity);
    return;
  }
  cancelPendingClick();
  if (clickCount_ >= 2) {
    Q_EMIT doubleClicked();
    return;
  }
  const auto delay =
      std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(clickDelaySeconds));
  // The guarded pointer makes the task do nothing if the item is gone when it runs.
  pendingClick_ = queue_->postAfter(delay, [item = QPointer<PetDragHitItem>(this)] {
    if (item != nullptr) {
      Q_EMIT item->clicked();
    }
  });
}

void PetDragHitItem::mouseUngrabEvent() {
  // Another item took the pointer: the press is over without a release.
  if (!isEnabled()) {
    endInput();
  }
}

void PetDragHitItem::keyPressEvent(QKeyEvent* event) {
  if (!isEnabled()) {
    event->ignore();
    return;
  }
  // Up and left are negative, as y grows downward: Shift with Up reports (0, -30).
  const double step = event->modifiers().testFlag(Qt::ShiftModifier) ? shiftKeyStep : keyStep;
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Space:
      Q_EMIT clicked();
      break;
    case Qt::Key_Home:
      Q_EMIT doubleClicked();
      break;
    case Qt::Key_Left:
      Q_EMIT keyboardMoved(QSizeF(-step, 0));
      break;
    case Qt::Key_Right:
      Q_EMIT keyboardMoved(QSizeF(step, 0));
      break;
    case Qt::Key_Down:
      Q_EMIT keyboardMoved(QSizeF(0, step));
      break;
    case Qt::Key_Up:
      Q_EMIT keyboardMoved(QSizeF(0, -step));
      break;
    default:
      // Ignored keys travel on to the parent item.
      event->ignore();
      return;
  }
  event->accept();
}

void PetDragHitItem::itemChange(ItemChange change, const ItemChangeData& value) {
  QQuickItem::itemChange(change, value);
  if (change == ItemEnabledHasChanged && !value.boolValue) {
    endInput();
  }
}

// Does nothing harmful when repeated: `dragging_` is cleared before the report, so one drag gets
// one end, and a release arriving later finds no press point and is ignored.
void PetDragHitItem::endInput() {
  cancelPendingClick();
  if (hasActiveFocus()) {
    setFocus(false);
  }
  const bool wasDragging = std::exchange(dragging_, false);
  pressPoint_.reset();
  if (wasDragging) {
    // The owner learns that the drag is over, with its last report's values.
    Q_EMIT dragEnded(lastTranslation_, smoothedVelocity_);
  }
  smoothedVelocity_ = QSizeF(0, 0);
}

}  // namespace corvane
