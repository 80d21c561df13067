// Hands work for a service that lives on the main thread to the main queue from any thread. The
// work runs only while the service still exists: the handle holds the service's liveness flag
// weakly, and the service drops the flag when it goes.
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include <PlatformKit/Clock.hpp>
#include <PlatformKit/MainQueue.hpp>

namespace corvane::Detail {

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

}  // namespace corvane::Detail
