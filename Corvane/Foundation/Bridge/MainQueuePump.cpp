#include "Foundation/Bridge/MainQueuePump.hpp"

#include <QCoreApplication>
#include <QMetaObject>
#include <atomic>
#include <chrono>
#include <mutex>

namespace corvane {

// Shared with the wake handler, which other threads call: at most one drain is queued at a time,
// and a pump that is gone is never reached.
struct MainQueuePump::WakeState {
  std::mutex mutex;
  MainQueuePump* pump = nullptr;
  std::atomic<bool> drainQueued{false};
};

MainQueuePump::MainQueuePump(MainQueue& queue, QObject* parent)
    : QObject(parent), queue_(queue), wakeState_(std::make_shared<WakeState>()) {
  wakeState_->pump = this;
  delayTimer_.setSingleShot(true);
  delayTimer_.setTimerType(Qt::PreciseTimer);
  connect(&delayTimer_, &QTimer::timeout, this, &MainQueuePump::drain);
  queue_.setWakeHandler([state = wakeState_] {
    if (state->drainQueued.exchange(true)) {
      return;
    }
    std::lock_guard lock(state->mutex);
    if (state->pump != nullptr) {
      QMetaObject::invokeMethod(state->pump, &MainQueuePump::drain, Qt::QueuedConnection);
    }
  });
  QMetaObject::invokeMethod(this, &MainQueuePump::drain, Qt::QueuedConnection);
}

MainQueuePump::~MainQueuePump() {
  queue_.setWakeHandler({});
  std::lock_guard lock(wakeState_->mutex);
  wakeState_->pump = nullptr;
}

void MainQueuePump::drain() {
  // Cleared first: work posted while draining queues another drain rather than being missed.
  wakeState_->drainQueued.store(false);
  queue_.drain();
  scheduleNextDelayedTask();
}

void MainQueuePump::scheduleNextDelayedTask() {
  const std::optional<Clock::Duration> wait = queue_.timeUntilNextTask();
  if (!wait) {
    delayTimer_.stop();
    return;
  }
  // Rounded up so the timer never fires before the task is due.
  const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(*wait);
  delayTimer_.start(milliseconds);
}

}  // namespace corvane
