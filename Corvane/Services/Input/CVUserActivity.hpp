// "The user is at the window", for QML as the `CVUserActivity` singleton: an application-wide
// event filter notes each pointer move, press, wheel turn, touch or key sent to a window and
// `active` turns false after five seconds without one. Synthetic hover events, which Qt Quick
// sends to items when they move under a still pointer, go to items rather than windows and do
// not count. Main thread only.
#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>

#include <QtQml/qqmlregistration.h>

#include <PlatformKit/Clock.hpp>

#include "Services/Input/UserActivity.hpp"

namespace corvane {

class CVUserActivity : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(CVUserActivity)
  QML_SINGLETON
  Q_PROPERTY(bool active READ active NOTIFY activeChanged)

 public:
  static constexpr std::chrono::seconds quiet{5};

  // Watches the application's events on the machine's clock.
  explicit CVUserActivity(QObject* parent = nullptr);
  // On `clock`, which must outlive this object, idle after `quietTime` (tests).
  CVUserActivity(const Clock& clock, Clock::Duration quietTime, QObject* parent);
  Q_DISABLE_COPY_MOVE(CVUserActivity)
  ~CVUserActivity() override;

  [[nodiscard]] bool active() const { return state_.isActive(); }
  // Brings `active` up to the clock now, as the timer does when it fires.
  void check();

 Q_SIGNALS:
  void activeChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void noteInput();

  const Clock& clock_;
  UserActivity state_;
  QTimer timer_;
};

}  // namespace corvane
