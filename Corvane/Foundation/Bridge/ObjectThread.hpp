// Moving work onto the thread of a QObject: the way engine callbacks (Signals, notifications)
// reach the page models that QML binds to. Page models live on the GUI thread; engines may call
// back from any thread.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/Signal.hpp>

namespace corvane {

// Runs `work` at once when called on `context`'s thread, otherwise queues it there. The caller
// guarantees that `context` is alive during the call; queued work is dropped if it dies first.
template <typename Work>
void runOnObjectThread(QObject& context, Work&& work) {
  if (QThread::currentThread() == context.thread()) {
    std::forward<Work>(work)();
    return;
  }
  QMetaObject::invokeMethod(&context, std::forward<Work>(work), Qt::QueuedConnection);
}

namespace Detail {
// The target of a cross-thread link, cleared under the lock when the link ends, so an emitting
// thread never queues work for an object that is being destroyed.
struct ObjectLink {
  explicit ObjectLink(QObject* target) : target(target) {}
  std::mutex mutex;
  QObject* target;
};
}  // namespace Detail

// Calls `deliver(work)` for an emission: runs `work` on `link`'s target thread, or not at all
// when the link has ended.
template <typename Work>
void deliverThroughLink(const std::shared_ptr<Detail::ObjectLink>& link, Work work) {
  std::unique_lock lock(link->mutex);
  QObject* target = link->target;
  if (target == nullptr) {
    return;
  }
  if (QThread::currentThread() == target->thread()) {
    // Only this thread can destroy the target, so it stays alive without the lock.
    lock.unlock();
    work();
    return;
  }
  QMetaObject::invokeMethod(target, std::move(work), Qt::QueuedConnection);
}

// Connects an engine Signal to `context`: `slot` runs on `context`'s thread with copies of the
// arguments, whichever thread emits. Keep the returned Connection as a member of `context`: the
// link ends with it, and no call reaches `context` afterwards.
template <typename... Args, typename Slot>
[[nodiscard]] Connection connectToObject(Signal<Args...>& signal, QObject& context, Slot slot) {
  auto link = std::make_shared<Detail::ObjectLink>(&context);
  auto inner = std::make_shared<Connection>(
      signal.connect([link, slot = std::move(slot)](const Args&... arguments) {
        deliverThroughLink(link, [slot, arguments...] { slot(arguments...); });
      }));
  return Connection([link, inner] {
    inner->disconnect();
    std::lock_guard lock(link->mutex);
    link->target = nullptr;
  });
}

// Observes the notifications named `name` on `context`'s thread, under the same rules as
// `connectToObject`.
template <typename Slot>
[[nodiscard]] Connection observeOnObject(NotificationCenter& center, std::string name,
                                         QObject& context, Slot slot) {
  auto link = std::make_shared<Detail::ObjectLink>(&context);
  auto inner = std::make_shared<Connection>(center.addObserver(
      std::move(name), [link, slot = std::move(slot)](const Notification& notification) {
        deliverThroughLink(link, [slot, notification] { slot(notification); });
      }));
  return Connection([link, inner] {
    inner->disconnect();
    std::lock_guard lock(link->mutex);
    link->target = nullptr;
  });
}

}  // namespace corvane
