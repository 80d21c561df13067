/*
 * Watches the application's events for user input and signals when the active state changes. The
 * event filter passes input to `noteInput`, which records the time in the shared state. `check`
 * asks that state how much time is left and arms the single-shot timer for it, or stops the timer
 * when nothing is left.
 */
#include "Services/Input/CVUserActivity.hpp"

#include <QCoreApplication>
#include <QEvent>

namespace corvane {
namespace {

const Clock& systemClock() {
  static const SystemClock clock;
  return clock;
}

bool isInput(const QEvent& event) {
  switch (event.type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TabletMove:
    case QEvent::TabletPress:
      return true;
    default:
      return false;
  }
}

}  // namespace

CVUserActivity::CVUserActivity(QObject* parent) : CVUserActivity(systemClock(), quiet, parent) {}

CVUserActivity::CVUserActivity(const Clock& clock, Clock::Duration quietTime, QObject* parent)
    : QObject(parent), clock_(clock), state_(quietTime, clock.monotonicNow()) {
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &CVUserActivity::check);
  check();
  if (QCoreApplication* application = QCoreApplication::instance()) {
    application->installEventFilter(this);
  }
}

CVUserActivity::~CVUserActivity() {
  if (QCoreApplication* application = QCoreApplication::instance()) {
    application->removeEventFilter(this);
  }
}

bool CVUserActivity::eventFilter(QObject* watched, QEvent* event) {
  // An application-wide filter can see one input several times on its way through nested objects;
  // counting only window objects avoids most repeats.
  if (isInput(*event) && watched->isWindowType()) {
    noteInput();
  }
  // The event is only observed; the base class returns false, so it still reaches its target.
  return QObject::eventFilter(watched, event);
}

void CVUserActivity::noteInput() {
  // The timer is armed once per quiet stretch rather than restarted on every move: when it fires
  // early it checks again for what is left.
  if (state_.noteInput(clock_.monotonicNow())) {
    Q_EMIT activeChanged();
    check();
  }
}

void CVUserActivity::check() {
  // Read first, because the state's own check may change it.
  const bool wasActive = state_.isActive();
  const std::optional<Clock::Duration> left = state_.check(clock_.monotonicNow());
  if (left) {
    // Rounded up: a remainder of 0.4 ms cut to 0 would fire before the time is over.
    timer_.start(std::chrono::ceil<std::chrono::milliseconds>(*left));
  } else {
    timer_.stop();
  }
  if (wasActive != state_.isActive()) {
    Q_EMIT activeChanged();
  }
}

}  // namespace corvane
