/*
 * Connects the gaze controller to Qt. PetLook supplies the cursor, host window and application
 * state, and turns the controller's changes into QML signals. PetLookTrackingHost watches its own
 * window, size and properties, and publish() pushes them all into the model's controller whenever
 * one changes. The controller then polls by itself, so the item takes no part in the single ticks.
 */
#include "Services/Pet/PetLookTrackingHost.hpp"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QQuickWindow>

namespace corvane {

PetLook::PetLook(QObject* parent) : QObject(parent) {
  controller_ = std::make_unique<PetLookController>(PetLookEnvironment{
      MainQueue::shared(), RandomSource::system(),
      [] { return std::optional<QPointF>(QCursor::pos()); },
      [this]() -> std::optional<QRectF> {
        if (hostWindow_ == nullptr) {
          return std::nullopt;
        }
        // QWindow's geometry excludes the window decoration, so its top-left corner matches the
        // origin of scene coordinates, which the pet's centre uses.
        return QRectF(hostWindow_->geometry());
      },
      [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; }});
  changes_ = controller_->changed().connect([this](PetLookController::Property property) {
    switch (property) {
      case PetLookController::Property::look:
        Q_EMIT lookChanged();
        break;
      case PetLookController::Property::blink:
        Q_EMIT blinkChanged();
        break;
      case PetLookController::Property::spark:
        Q_EMIT sparkChanged();
        break;
      // No QML property depends on this one.
      case PetLookController::Property::mouseInsideWindow:
        break;
    }
  });
}

PetLook::~PetLook() {
  // Cuts the link first, so no signal is emitted from a partly destroyed object.
  changes_.disconnect();
}

PetLookTrackingHost::PetLookTrackingHost(QQuickItem* parent)
    : QQuickItem(parent),
      leaveMeansOutside_(QGuiApplication::platformName().startsWith(QStringLiteral("wayland"))) {}

PetLookTrackingHost::~PetLookTrackingHost() {
  // The window can outlive the item, so the event filter is taken off here.
  watchWindow(nullptr);
}

void PetLookTrackingHost::setLookModel(PetLook* look) {
  if (look == look_) {
    return;
  }
  look_ = look;
  Q_EMIT lookModelChanged();
  publish();
}

void PetLookTrackingHost::setTracking(bool tracking) {
  if (tracking == tracking_) {
    return;
  }
  tracking_ = tracking;
  Q_EMIT trackingChanged();
  publish();
}

void PetLookTrackingHost::setPetSize(double size) {
  if (size == petSize_) {
    return;
  }
  petSize_ = size;
  Q_EMIT petSizeChanged();
  publish();
}

void PetLookTrackingHost::itemChange(ItemChange change, const ItemChangeData& value) {
  QQuickItem::itemChange(change, value);
  // The window is null when the item leaves its scene; the filter then comes off and publish()
  // clears the host window, which makes the controller's ticks return early.
  if (change == ItemSceneChange) {
    watchWindow(value.window);
    publish();
  }
}

void PetLookTrackingHost::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickItem::geometryChange(newGeometry, oldGeometry);
  publish();
}

void PetLookTrackingHost::watchWindow(QWindow* window) {
  // Scene changes within the same window must not install the filter anew. `watched_` is a
  // QPointer and turns null if the window is destroyed first.
  if (watched_ == window) {
    return;
  }
  if (watched_ != nullptr) {
    watched_->removeEventFilter(this);
  }
  watched_ = window;
  if (watched_ != nullptr) {
    watched_->installEventFilter(this);
  }
}

bool PetLookTrackingHost::eventFilter(QObject* watched, QEvent* event) {
  // Elsewhere the cursor position itself tells that the pointer is outside. The events are only
  // observed and go on to the base class.
  if (leaveMeansOutside_ && look_ != nullptr && watched == watched_) {
    if (event->type() == QEvent::Leave) {
      look_->controller().setPointerLeftWindow(true);
    } else if (event->type() == QEvent::Enter) {
      look_->controller().setPointerLeftWindow(false);
    }
  }
  return QQuickItem::eventFilter(watched, event);
}

void PetLookTrackingHost::publish() {
  if (look_ == nullptr) {
    return;
  }
  PetLookController& controller = look_->controller();
  look_->setHostWindow(window());
  // Without a window there is no scene position to give, so the last centre and size stay.
  if (window() != nullptr) {
    controller.setPetCenterInWindow(mapToScene(QPointF(width() / 2, height() / 2)));
    controller.setPetSize(petSize_);
  }
  // Comes last, so a loop started here finds the window, centre and size in place. Repeating the
  // same value while active changes nothing.
  controller.setTracksLook(tracking_);
}

}  // namespace corvane
