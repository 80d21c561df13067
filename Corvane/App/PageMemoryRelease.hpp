// Gives back the memory a page held once the user has left it and the next page has settled:
// the QML engine collects the left page's objects, and the C library returns the free pages of
// every thread's heap to the system (it keeps them for reuse otherwise, so the resident size
// only grows as pages come and go). Nothing visible changes.
//
// Main thread only; route changes heard on another thread are handled on the main thread.
#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>

#include <PlatformKit/Signal.hpp>

class QQmlEngine;

namespace corvane {

class AppNavigator;

class PageMemoryRelease : public QObject {
  Q_OBJECT

 public:
  // How long after the last change of page: a page builds and draws its first frames in that
  // time, and a quick walk through the tabs releases once at its end.
  static constexpr std::chrono::milliseconds settleDelay{2000};

  // `navigator` and `engine` must outlive the object.
  PageMemoryRelease(AppNavigator& navigator, QQmlEngine& engine,
                    std::chrono::milliseconds delay = settleDelay, QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(PageMemoryRelease)

  // Collects the engine's garbage now and returns the freed heap pages right after.
  void release();

 Q_SIGNALS:
  // The heap pages were returned after a release.
  void released();

 private:
  void returnHeapPages();

  QQmlEngine& engine_;
  QTimer settleTimer_;
  Connection routeObserver_;
};

}  // namespace corvane
