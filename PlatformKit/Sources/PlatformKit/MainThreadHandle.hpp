// Hands work for a service that lives on the main thread to the main queue from any thread. The
// work runs only while the service still exists: the handle holds the service's liveness flag
// weakly, and the service drops the flag when it goes.
//
// The one route from a worker to the interface:
//   worker (a BackgroundTasks thread, a SerialExecutor) → MainThreadHandle::post → MainQueue
//   → pump → page model.
// The service gives its worker a handle; `post` wraps the work in the liveness check and queues
// it on the MainQueue under its lock, which calls the queue's wake handler on the worker's thread.
// In the application that handler belongs to its one MainQueuePump: it queues a single drain onto
// the GUI thread through the Qt event loop, and a timer drains delayed work when it is due. The
// drain runs the work on the GUI thread, where it changes the service's state and fires its
// `changed()` signal; the page model, a QObject connected to that signal, re-emits it as the
// NOTIFY signals QML binds to. Engine tests have no pump: they drain the queue by hand.
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include <PlatformKit/Clock.hpp>
#include <PlatformKit/MainQueue.hpp>

namespace corvane {

template <typename Service>
class MainThreadHandle {
 public:
  using Work = std::function<void(Service&)>;

  MainThreadHandle(MainQueue& queue, std::weak_ptr<const bool> alive, Service& service)
      : queue_(&queue), alive_(std::move(alive)), service_(&service) {}

  void post(Work work) const { queue_->post(guarded(std::move(work))); }

  [[nodiscard]] MainQueue::Scheduled postAfter(Clock::Duration delay, Work work) const {
    return queue_->postAfter(delay, guarded(std::move(work)));
  }

  [[nodiscard]] MainQueue& queue() const { return *queue_; }

 private:
  [[nodiscard]] MainQueue::Task guarded(Work work) const {
    return [alive = alive_, service = service_, work = std::move(work)] {
      if (alive.lock()) {
        work(*service);
      }
    };
  }

  MainQueue* queue_;
  std::weak_ptr<const bool> alive_;
  Service* service_;
};

}  // namespace corvane
