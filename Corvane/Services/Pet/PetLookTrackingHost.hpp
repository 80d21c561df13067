// The drawn pet's gaze for QML: a PetLookController on the pointer, the host window and the
// application's state, and the invisible item laid over the pet that tells it where the pet's
// centre lies in which window.
#pragma once

#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QWindow>
#include <memory>

#include <QtQml/qqmlregistration.h>

#include "Services/Pet/PetLookController.hpp"

namespace corvane {

class PetLook : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QPointF look READ look NOTIFY lookChanged)
  Q_PROPERTY(bool blink READ blink NOTIFY blinkChanged)
  Q_PROPERTY(bool spark READ spark NOTIFY sparkChanged)

 public:
  explicit PetLook(QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(PetLook)
  ~PetLook() override;

  [[nodiscard]] QPointF look() const { return controller_->look(); }
  [[nodiscard]] bool blink() const { return controller_->blink(); }
  [[nodiscard]] bool spark() const { return controller_->spark(); }

  Q_INVOKABLE void start(bool tracking) { controller_->start(tracking); }
  Q_INVOKABLE void setActive(bool active) { controller_->setActive(active); }
  Q_INVOKABLE void setTracksLook(bool tracks) { controller_->setTracksLook(tracks); }
  Q_INVOKABLE void stop() { controller_->stop(); }

  [[nodiscard]] PetLookController& controller() { return *controller_; }
  void setHostWindow(QWindow* window) { hostWindow_ = window; }

 Q_SIGNALS:
  void lookChanged();
  void blinkChanged();
  void sparkChanged();

 private:
  QPointer<QWindow> hostWindow_;
  std::unique_ptr<PetLookController> controller_;
  Connection changes_;
};

class PetLookTrackingHost : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(corvane::PetLook* lookModel READ lookModel WRITE setLookModel NOTIFY lookModelChanged)
  Q_PROPERTY(bool tracking READ tracking WRITE setTracking NOTIFY trackingChanged)
  Q_PROPERTY(double petSize READ petSize WRITE setPetSize NOTIFY petSizeChanged)

 public:
  explicit PetLookTrackingHost(QQuickItem* parent = nullptr);
  Q_DISABLE_COPY_MOVE(PetLookTrackingHost)
  ~PetLookTrackingHost() override;

  [[nodiscard]] PetLook* lookModel() const { return look_; }
  void setLookModel(PetLook* look);
  [[nodiscard]] bool tracking() const { return tracking_; }
  void setTracking(bool tracking);
  [[nodiscard]] double petSize() const { return petSize_; }
  void setPetSize(double size);

  // Where the window system does not tell the pointer outside the window, its leave and enter
  // events do; set from the platform.
  void setLeaveMeansOutside(bool leave) { leaveMeansOutside_ = leave; }

  [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override;

 Q_SIGNALS:
  void lookModelChanged();
  void trackingChanged();
  void petSizeChanged();

 protected:
  void itemChange(ItemChange change, const ItemChangeData& value) override;
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

 private:
  void publish();
  void watchWindow(QWindow* window);

  QPointer<PetLook> look_;
  QPointer<QWindow> watched_;
  bool tracking_ = false;
  double petSize_ = 92;
  bool leaveMeansOutside_;
};

}  // namespace corvane
