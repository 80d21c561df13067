// Hands the interactive scan's folders to its workers. Each worker keeps its own queue, taking
// folders near the root first in, first out and deeper ones last in, first out, so one worker
// alone lists them breadth first near the root and depth first below; a worker whose queue is
// empty takes the older half of another's. A worker that finds nothing spins briefly, then
// sleeps until a folder is queued: one sleeper is woken per folder queued beyond the one its
// maker lists next. The walk ends when every folder handed out has been booked, or at once when
// the scan is cancelled.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <CleanupKit/DiskUsage/FileIdentity.hpp>

namespace corvane::Detail {

// One directory waiting for a worker.
struct DirTask {
  std::int64_t recordIndex = 0;
  std::string path;
  std::int64_t depth = 0;
  // What the directory must still be when it is opened.
  std::optional<FileIdentity> expectedIdentity;
};

class InteractiveWalkScheduler {
 public:
  // Directories down to this depth are listed first in, first out; deeper ones last in, first
  // out.
  static constexpr std::int64_t shallowQueueDepth = 4;

  // Workers are numbered from 0 to `workerCount` − 1; `root` is worker 0's first task.
  InteractiveWalkScheduler(std::size_t workerCount, DirTask root,
                           std::function<bool()> isCancelled);
  InteractiveWalkScheduler(const InteractiveWalkScheduler&) = delete;
  InteractiveWalkScheduler& operator=(const InteractiveWalkScheduler&) = delete;

  // The next directory for `worker`; none ends the worker: the walk is complete or cancelled.
  [[nodiscard]] std::optional<DirTask> nextTask(std::size_t worker);

  // `worker` has booked the task it was given and found `madeTasks`, which join its queue (the
  // vector is left empty).
  void finishTask(std::size_t worker, std::vector<DirTask>& madeTasks);

  // Set once a worker has seen the cancellation; no task is handed out after it.
  [[nodiscard]] bool wasCancelled() const { return cancelled_.load(std::memory_order_acquire); }

 private:
  struct alignas(64) WorkerQueue {
    std::mutex lock;
    std::deque<DirTask> shallow;
    // The owner takes from the back, other workers from the front.
    std::deque<DirTask> deep;
    std::atomic<std::size_t> size = 0;
  };

  [[nodiscard]] std::optional<DirTask> takeOwn(std::size_t worker);
  [[nodiscard]] std::optional<DirTask> takeFromOthers(std::size_t worker);
  [[nodiscard]] bool anyQueued() const;
  void sleep();
  void wakeSleepers(std::size_t count);
  void stop(bool cancelled);

  const std::size_t workerCount_;
  const std::function<bool()> isCancelled_;
  std::unique_ptr<WorkerQueue[]> queues_;
  // Tasks queued or handed out and not yet finished.
  std::atomic<std::int64_t> pending_ = 1;
  std::atomic<bool> stopped_ = false;
  std::atomic<bool> cancelled_ = false;
  std::atomic<std::size_t> sleepers_ = 0;

  // Guards the wake generation; the sleepers wait on `wake_`.
  std::mutex sleepLock_;
  std::condition_variable wake_;
  std::uint64_t wakeGeneration_ = 0;
};

}  // namespace corvane::Detail
