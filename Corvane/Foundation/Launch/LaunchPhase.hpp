// The start of the application up to its first frame. Work that the first frame need not wait
// for (launch-time scans, the tray icon, update checks) asks to run after it: once the main
// window's first frame has been swapped and the event loop has come idle. The phase is open
// unless the application holds it, so tests and windows opened later run such work at once.
//
// Main thread only, except that the watched window may swap its frame on its render thread.
#pragma once

#include <QObject>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
class QQuickWindow;

namespace corvane {

class LaunchPhase : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // False from `hold` until the held work has been let go.
  Q_PROPERTY(bool isOver READ isOver NOTIFY over)

 public:
  // How long held work waits for a first frame that does not come (a window that is never
  // exposed, as on a hidden workspace).
  static constexpr std::chrono::milliseconds defaultFrameLimit{3000};

  explicit LaunchPhase(std::chrono::milliseconds frameLimit = defaultFrameLimit,
                       QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(LaunchPhase)
  ~LaunchPhase() override;

  static LaunchPhase& shared();
  // The QML singleton: the shared phase, owned by C++.
  static LaunchPhase* create(QQmlEngine* engine, QJSEngine* scriptEngine);

  // Work asked for from now on waits for `watch`'s window.
  void hold();
  // Ends the phase after `window`'s first swapped frame and the following idle turn of the loop;
  // without a window, at the next idle turn; when the window goes or the frame limit passes
  // first, then.
  void watch(QQuickWindow* window);

  // Runs `work` now when the phase is over, else once it is, in the order asked.
  void afterFirstFrame(std::function<void()> work);

  [[nodiscard]] bool isOver() const { return !held_; }
  // When the first frame was swapped (steady clock), once it was.
  [[nodiscard]] std::optional<std::chrono::steady_clock::time_point> firstFrameTime() const {
    return firstFrame_;
  }

 Q_SIGNALS:
  // The first frame has been swapped; `over` follows on an idle turn.
  void firstFrameSwapped();
  void over();

 private:
  void frameSwapped(std::chrono::steady_clock::time_point when);
  void finishWhenIdle();
  void finish();

  std::chrono::milliseconds frameLimit_;
  bool held_ = false;
  bool finishing_ = false;
  std::atomic_flag swapSeen_;
  std::optional<std::chrono::steady_clock::time_point> firstFrame_;
  std::vector<std::function<void()>> waiting_;
  QMetaObject::Connection swapConnection_;
};

}  // namespace corvane
