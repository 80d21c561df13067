#include "Foundation/Launch/LaunchPhase.hpp"

#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>

namespace corvane {

LaunchPhase::LaunchPhase(std::chrono::milliseconds frameLimit, QObject* parent)
    : QObject(parent), frameLimit_(frameLimit) {}

LaunchPhase::~LaunchPhase() {
  QObject::disconnect(swapConnection_);
}

LaunchPhase& LaunchPhase::shared() {
  static LaunchPhase phase;
  return phase;
}

LaunchPhase* LaunchPhase::create(QQmlEngine* /*engine*/, QJSEngine* /*scriptEngine*/) {
  LaunchPhase* phase = &shared();
  QQmlEngine::setObjectOwnership(phase, QQmlEngine::CppOwnership);
  return phase;
}

void LaunchPhase::hold() {
  held_ = true;
}

void LaunchPhase::watch(QQuickWindow* window) {
  if (!held_ || swapConnection_) {
    return;
  }
  if (window == nullptr) {
    finishWhenIdle();
    return;
  }
  // The threaded render loop swaps on its own thread: the moment is taken there, the rest is
  // done on this thread.
  swapConnection_ = connect(
      window, &QQuickWindow::frameSwapped, this,
      [this] {
        if (swapSeen_.test_and_set()) {
          return;
        }
        const auto when = std::chrono::steady_clock::now();
        QMetaObject::invokeMethod(
            this, [this, when] { frameSwapped(when); }, Qt::QueuedConnection);
      },
      Qt::DirectConnection);
  connect(window, &QObject::destroyed, this, &LaunchPhase::finishWhenIdle);
  QTimer::singleShot(frameLimit_, this, &LaunchPhase::finishWhenIdle);
}

void LaunchPhase::afterFirstFrame(std::function<void()> work) {
  if (held_) {
    waiting_.push_back(std::move(work));
  } else {
    work();
  }
}

void LaunchPhase::frameSwapped(std::chrono::steady_clock::time_point when) {
  QObject::disconnect(swapConnection_);
  firstFrame_ = when;
  Q_EMIT firstFrameSwapped();
  finishWhenIdle();
}

void LaunchPhase::finishWhenIdle() {
  if (finishing_) {
    return;
  }
  finishing_ = true;
  // A zero timer fires once the events already queued (input, the next frame's polish) are done.
  QTimer::singleShot(0, this, &LaunchPhase::finish);
}

void LaunchPhase::finish() {
  QObject::disconnect(swapConnection_);
  held_ = false;
  // Work may ask for more work as it runs; that runs at once.
  std::vector<std::function<void()>> waiting = std::move(waiting_);
  waiting_.clear();
  for (std::function<void()>& work : waiting) {
    work();
  }
  Q_EMIT over();
}

}  // namespace corvane
