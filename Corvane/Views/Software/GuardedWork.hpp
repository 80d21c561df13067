// Work a sheet or panel starts off the main thread: each piece runs on a thread of its own, and
// its value comes back on the main queue only while its owner is alive, so a result that arrives
// after the owner went is dropped without touching it. The owner never waits for its work: the
// work may be waiting for a question answered on the main thread, or for systemctl. Work still
// running when the owner goes is asked to stop and handed to the leftover reaper, which joins it,
// so every thread ends before the process does.
#pragma once

#include <memory>
#include <stop_token>
#include <utility>

#include <PlatformKit/BackgroundTasks.hpp>
#include <PlatformKit/LeftoverReaper.hpp>
#include <PlatformKit/MainQueue.hpp>

namespace corvane {

class GuardedWork {
 public:
  // `queue` must outlive the work.
  explicit GuardedWork(MainQueue& queue) : queue_(queue) {}
  GuardedWork(const GuardedWork&) = delete;
  GuardedWork& operator=(const GuardedWork&) = delete;
  ~GuardedWork() {
    alive_.reset();
    LeftoverReaper::shared().destroy(std::move(tasks_));
  }

  // Runs `work` on a thread of its own and hands the copyable value it returns to `then` on the
  // main queue. Call on the main thread.
  template <typename Work, typename Then>
  void run(Work work, Then then) {
    tasks_->start([work = std::move(work), deliver = deliverer(std::move(then))](
                      const std::stop_token&) { deliver(work()); });
  }

  // A function that hands its argument to `then` on the main queue while this owner is alive.
  // Any thread may call it, also after the owner went.
  template <typename Then>
  [[nodiscard]] auto deliverer(Then then) const {
    return [&queue = queue_, alive = std::weak_ptr<const bool>(alive_),
            then = std::move(then)](auto value) {
      queue.post([alive, value = std::move(value), then] {
        if (alive.lock()) {
          then(value);
        }
      });
    };
  }

 private:
  MainQueue& queue_;
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
  std::unique_ptr<BackgroundTasks> tasks_ = std::make_unique<BackgroundTasks>();
};

}  // namespace corvane
