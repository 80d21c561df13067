// A one-shot gate for tests: work waits on it until the test opens it, so "slow" replies and
// held-up steps never depend on a sleep. Waiting gives up after a minute so a broken test ends.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace corvane::testing {

class Gate {
 public:
  void open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    changed_.notify_all();
  }
  void wait() {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::minutes(1), [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

}  // namespace corvane::testing
