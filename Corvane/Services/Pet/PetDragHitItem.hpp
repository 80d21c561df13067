// The pet's invisible hit area: tells drags from clicks and double clicks, measures a drag's
// translation and smoothed velocity from the events' own timestamps, delays a single click long
// enough to tell it from a double click, and turns Return, Space, Home and the arrows into clicks
// and nudges. Reports are in the layout's orientation (y downward). While disabled, clicks reach
// what lies below and keys go on to the parent.
#pragma once

#include <QPointF>
#include <QQuickItem>
#include <QSizeF>
#include <optional>

#include <QtQml/qqmlregistration.h>

#include <PlatformKit/MainQueue.hpp>

namespace corvane {

class PetDragHitItem : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT

 public:
  static constexpr double dragThreshold = 5;
  static constexpr double clickDelaySeconds = 0.22;
  static constexpr double keyStep = 10;
  static constexpr double shiftKeyStep = 30;

  explicit PetDragHitItem(QQuickItem* parent = nullptr);
  Q_DISABLE_COPY_MOVE(PetDragHitItem)
  ~PetDragHitItem() override;

  // Where the delayed single click waits; the application's main queue unless a test sets one.
  void setQueue(MainQueue& queue) { queue_ = &queue; }

  // A click from outside the pointer (an accessibility press): at once, only while enabled.
  Q_INVOKABLE bool performPress();

 Q_SIGNALS:
  void dragChanged(QSizeF translation, QSizeF velocity);
  // Once per press that became a drag or ended 5 points or more away, and when input is turned
  // off during a drag.
  void dragEnded(QSizeF translation, QSizeF velocity);
  void clicked();
  void doubleClicked();
  void keyboardMoved(QSizeF step);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseUngrabEvent() override;
  void keyPressEvent(QKeyEvent* event) override;
  void itemChange(ItemChange change, const ItemChangeData& value) override;

 private:
  void cancelPendingClick();
  void endInput();
  void countClick(QPointF point, double seconds);

  MainQueue* queue_;
  MainQueue::Scheduled pendingClick_;
  std::optional<QPointF> pressPoint_;
  bool dragging_ = false;
  double lastSampleTime_ = 0;
  QPointF lastSamplePoint_;
  QSizeF smoothedVelocity_;
  QSizeF lastTranslation_;
  int clickCount_ = 0;
  std::optional<double> lastPressTime_;
  QPointF lastPressPoint_;
};

}  // namespace corvane
