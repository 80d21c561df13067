// Work a sheet or panel starts off the main thread: it runs on a thread of its own, and its value
// comes back on the main queue only while the owner's token is alive, so a result that arrives
// after the owner went is dropped without touching it.
#pragma once

#include <memory>
#include <thread>
#include <utility>

#include <PlatformKit/MainQueue.hpp>

namespace corvane::GuardedWork {

// `queue` must outlive the work. `work` returns a copyable value; `then` takes it.
template <typename Work, typename Then>
void run(MainQueue& queue, std::weak_ptr<const bool> alive, Work work, Then then) {
  std::thread([&queue, alive = std::move(alive), work = std::move(work),
               then = std::move(then)]() mutable {
    auto value = work();
    queue.post([alive = std::move(alive), value = std::move(value), then = std::move(then)] {
      if (alive.lock()) {
        then(value);
      }
    });
  }).detach();
}

}  // namespace corvane::GuardedWork
