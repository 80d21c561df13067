/*
 * Waits for page changes to stop, then runs a garbage collection and, in a later turn of the event
 * loop, trims the heap.
 */
#include "App/PageMemoryRelease.hpp"

#include <QQmlEngine>
#include <malloc.h>

#include "Services/Navigation/AppNavigator.hpp"

namespace corvane {

PageMemoryRelease::PageMemoryRelease(AppNavigator& navigator, QQmlEngine& engine,
                                     std::chrono::milliseconds delay, QObject* parent)
    : QObject(parent), engine_(engine) {
  settleTimer_.setSingleShot(true);
  settleTimer_.setInterval(delay);
  connect(&settleTimer_, &QTimer::timeout, this, &PageMemoryRelease::release);
  routeObserver_ = navigator.changed().connect([this](AppNavigator::Property property) {
    if (property == AppNavigator::Property::route) {
      // A timer may only be started from its own thread, hence the queued call. Starting it again
      // restarts the wait: with the default delay, changes at 0, 500 and 900 ms give one release
      // at about 2900 ms.
      QMetaObject::invokeMethod(
          this, [this] { settleTimer_.start(); }, Qt::QueuedConnection);
    }
  });
}

void PageMemoryRelease::release() {
  engine_.collectGarbage();
  // The collected objects are deleted as the event loop comes round; their memory is free after.
  QMetaObject::invokeMethod(this, &PageMemoryRelease::returnHeapPages, Qt::QueuedConnection);
}

void PageMemoryRelease::returnHeapPages() {
  ::malloc_trim(0);
  Q_EMIT released();
}

}  // namespace corvane
