// Threads that an owner on the main thread starts for work that must not block it, and that it
// stops and joins when it goes away: its destructor asks every task still running to stop and
// waits for it, so no task outlives what it was started for.
#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <stop_token>
#include <thread>

namespace corvane {

class BackgroundTasks {
 public:
  BackgroundTasks() = default;
  BackgroundTasks(const BackgroundTasks&) = delete;
  BackgroundTasks& operator=(const BackgroundTasks&) = delete;
  ~BackgroundTasks() {
    for (Entry& entry : running_) {
      entry.thread.request_stop();
    }
  }

  // Runs `work` on a thread of its own and returns the source that asks it to stop. Finished
  // threads of earlier calls are joined here. Call from the owner's thread only.
  std::stop_source start(std::function<void(std::stop_token)> work) {
    running_.remove_if([](const Entry& entry) { return entry.finished->load(); });
    auto finished = std::make_shared<std::atomic<bool>>(false);
    Entry& entry = running_.emplace_back(
        Entry{std::jthread([work = std::move(work), finished](std::stop_token stop) {
                work(std::move(stop));
                finished->store(true);
              }),
              finished});
    return entry.thread.get_stop_source();
  }

 private:
  struct Entry {
    std::jthread thread;
    std::shared_ptr<std::atomic<bool>> finished;
  };
  std::list<Entry> running_;
};

}  // namespace corvane
