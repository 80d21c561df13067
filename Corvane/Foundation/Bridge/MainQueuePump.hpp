// Drives a MainQueue from the Qt event loop: work that engines post from any thread runs on the
// GUI thread on the next turn of the loop, and delayed work runs when it is due. The application
// and the interface tests create exactly one pump, on the GUI thread, after the application
// object; tests of engines drain their queues by hand instead.
#pragma once

#include <QObject>
#include <QTimer>
#include <memory>

#include <PlatformKit/MainQueue.hpp>

namespace corvane {

class MainQueuePump : public QObject {
  Q_OBJECT

 public:
  // `queue` must outlive the pump. Drains once at the next turn of the loop, in case work was
  // posted before the pump existed.
  explicit MainQueuePump(MainQueue& queue, QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(MainQueuePump)
  ~MainQueuePump() override;

 private:
  struct WakeState;

  void drain();
  void scheduleNextDelayedTask();

  MainQueue& queue_;
  std::shared_ptr<WakeState> wakeState_;
  QTimer delayTimer_;
};

}  // namespace corvane
