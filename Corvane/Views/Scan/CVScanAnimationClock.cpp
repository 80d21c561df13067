/*
 * Exposes a shared scan animation state to Qt objects, passing the clock's current time into each
 * call that depends on it. Owners sync, hold and release the state; stageIDChanged is emitted only
 * when a sync reports a change.
 */
#include "Views/Scan/CVScanAnimationClock.hpp"

namespace corvane {
namespace {

const Clock& systemClock() {
  // Built on first use and kept until the program ends, so it outlives the animation clocks that
  // use it.
  static const SystemClock clock;
  return clock;
}

}  // namespace

CVScanAnimationClock::CVScanAnimationClock(QObject* parent)
    : CVScanAnimationClock(systemClock(), parent) {}

CVScanAnimationClock::CVScanAnimationClock(const Clock& clock, QObject* parent)
    : QObject(parent), clock_(clock) {}

QString CVScanAnimationClock::stageID() const {
  // No stage gives a null string.
  return state_.stageID() ? QString::fromStdString(*state_.stageID()) : QString();
}

void CVScanAnimationClock::sync(const QVariant& journey, bool animating, QObject* owner) {
  if (state_.sync(CVScanJourney::of(journey).value, animating, owner, clock_.now())) {
    Q_EMIT stageIDChanged();
  }
}

void CVScanAnimationClock::release(QObject* owner) {
  state_.release(owner, clock_.now());
}

void CVScanAnimationClock::holdAt(QObject* owner, double time) {
  state_.holdAt(owner, time, clock_.now());
}

double CVScanAnimationClock::time() const {
  return state_.time(clock_.now());
}

bool CVScanAnimationClock::isDrivenBy(QObject* owner) const {
  // Compares identity only; the owner is not dereferenced.
  return state_.activeOwner() == static_cast<ScanAnimationClock::Owner>(owner);
}

}  // namespace corvane
