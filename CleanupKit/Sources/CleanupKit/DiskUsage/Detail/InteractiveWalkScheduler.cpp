#include <algorithm>

#include <CleanupKit/DiskUsage/Detail/InteractiveWalkScheduler.hpp>

namespace corvane::Detail {
namespace {

// Rounds of looking for work before an idle worker sleeps, and pauses between two rounds: a few
// tens of microseconds, about the time one folder takes to list.
constexpr int idleRoundsBeforeSleep = 64;
constexpr int pausesPerIdleRound = 32;

// Tells the processor that the thread is spinning.
void spinPause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

}  // namespace

InteractiveWalkScheduler::InteractiveWalkScheduler(std::size_t workerCount, DirTask root,
                                                   std::function<bool()> isCancelled)
    : workerCount_(std::max<std::size_t>(workerCount, 1)),
      isCancelled_(std::move(isCancelled)),
      queues_(std::make_unique<WorkerQueue[]>(workerCount_)) {
  queues_[0].shallow.push_back(std::move(root));
  queues_[0].size.store(1);
}

std::optional<DirTask> InteractiveWalkScheduler::nextTask(std::size_t worker) {
  bool poll = true;
  for (int idleRounds = 0;;) {
    if (poll && isCancelled_ && isCancelled_()) {
      stop(true);
      return std::nullopt;
    }
    poll = false;
    if (stopped_.load(std::memory_order_acquire)) {
      return std::nullopt;
    }
    if (std::optional<DirTask> task = takeOwn(worker)) {
      return task;
    }
    if (std::optional<DirTask> task = takeFromOthers(worker)) {
      return task;
    }
    if (pending_.load(std::memory_order_acquire) == 0) {
      stop(false);
      return std::nullopt;
    }
    if (++idleRounds < idleRoundsBeforeSleep) {
      for (int pause = 0; pause < pausesPerIdleRound; ++pause) {
        spinPause();
      }
      continue;
    }
    sleep();
    idleRounds = 0;
    poll = true;
  }
}

void InteractiveWalkScheduler::finishTask(std::size_t worker, std::vector<DirTask>& madeTasks) {
  const std::size_t made = madeTasks.size();
  if (made > 0) {
    // Counted before they can be taken: a worker that takes one and finishes it first must not
    // see the walk as done.
    pending_.fetch_add(static_cast<std::int64_t>(made), std::memory_order_acq_rel);
    WorkerQueue& queue = queues_[worker];
    const std::lock_guard lock(queue.lock);
    for (DirTask& task : madeTasks) {
      (task.depth <= shallowQueueDepth ? queue.shallow : queue.deep).push_back(std::move(task));
    }
    queue.size.store(queue.shallow.size() + queue.deep.size());
  }
  madeTasks.clear();
  if (pending_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    stop(false);
  } else if (made > 1) {
    // The worker lists one of them itself.
    wakeSleepers(made - 1);
  }
}

std::optional<DirTask> InteractiveWalkScheduler::takeOwn(std::size_t worker) {
  WorkerQueue& queue = queues_[worker];
  if (queue.size.load(std::memory_order_relaxed) == 0) {
    return std::nullopt;
  }
  const std::lock_guard lock(queue.lock);
  std::optional<DirTask> task;
  if (!queue.shallow.empty()) {
    task = std::move(queue.shallow.front());
    queue.shallow.pop_front();
  } else if (!queue.deep.empty()) {
    task = std::move(queue.deep.back());
    queue.deep.pop_back();
  }
  queue.size.store(queue.shallow.size() + queue.deep.size());
  return task;
}

std::optional<DirTask> InteractiveWalkScheduler::takeFromOthers(std::size_t worker) {
  for (std::size_t offset = 1; offset < workerCount_; ++offset) {
    WorkerQueue& victim = queues_[(worker + offset) % workerCount_];
    if (victim.size.load(std::memory_order_relaxed) == 0 || !victim.lock.try_lock()) {
      continue;
    }
    std::vector<DirTask> taken;
    {
      const std::lock_guard lock(victim.lock, std::adopt_lock);
      // Half of the victim's tasks, oldest first: the folders nearest the root, with the most
      // below them. Taking many at once keeps idle workers from queueing up at one busy queue.
      std::size_t wanted = (victim.shallow.size() + victim.deep.size() + 1) / 2;
      for (std::deque<DirTask>* tasks : {&victim.shallow, &victim.deep}) {
        for (; wanted > 0 && !tasks->empty(); --wanted) {
          taken.push_back(std::move(tasks->front()));
          tasks->pop_front();
        }
      }
      victim.size.store(victim.shallow.size() + victim.deep.size());
    }
    if (taken.empty()) {
      continue;
    }
    DirTask first = std::move(taken.front());
    if (taken.size() > 1) {
      WorkerQueue& own = queues_[worker];
      const std::lock_guard lock(own.lock);
      for (auto task = taken.begin() + 1; task != taken.end(); ++task) {
        (task->depth <= shallowQueueDepth ? own.shallow : own.deep).push_back(std::move(*task));
      }
      own.size.store(own.shallow.size() + own.deep.size());
    }
    return first;
  }
  return std::nullopt;
}

bool InteractiveWalkScheduler::anyQueued() const {
  for (std::size_t worker = 0; worker < workerCount_; ++worker) {
    if (queues_[worker].size.load() != 0) {
      return true;
    }
  }
  return false;
}

void InteractiveWalkScheduler::sleep() {
  std::unique_lock lock(sleepLock_);
  // Counted before looking at the queues: a worker that queues a task after this look sees the
  // count and wakes a sleeper.
  sleepers_.fetch_add(1);
  if (!stopped_.load() && !anyQueued()) {
    const std::uint64_t generation = wakeGeneration_;
    wake_.wait(lock, [&] { return stopped_.load() || wakeGeneration_ != generation; });
  }
  sleepers_.fetch_sub(1);
}

void InteractiveWalkScheduler::wakeSleepers(std::size_t count) {
  if (sleepers_.load() == 0) {
    return;
  }
  std::size_t woken = 0;
  {
    const std::lock_guard lock(sleepLock_);
    woken = std::min(count, sleepers_.load());
    wakeGeneration_ += 1;
  }
  for (std::size_t index = 0; index < woken; ++index) {
    wake_.notify_one();
  }
}

void InteractiveWalkScheduler::stop(bool cancelled) {
  {
    const std::lock_guard lock(sleepLock_);
    if (cancelled) {
      cancelled_.store(true);
    }
    stopped_.store(true);
  }
  wake_.notify_all();
}

}  // namespace corvane::Detail
