/*
 * Hands tasks from posting threads to one worker through a queue guarded by the mutex. The
 * destructor sets the stop flag, wakes the worker and joins it.
 */
#include <pthread.h>

#include <PlatformKit/SerialExecutor.hpp>

namespace corvane {

SerialExecutor::SerialExecutor(std::string label) : label_(std::move(label)) {
  worker_ = std::thread([this] { run(); });
  ::pthread_setname_np(worker_.native_handle(), label_.substr(0, 15).c_str());
}

SerialExecutor::~SerialExecutor() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  worker_.join();
}

void SerialExecutor::post(Task task) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
  }
  wake_.notify_one();
}

bool SerialExecutor::isCurrent() const {
  return std::this_thread::get_id() == worker_.get_id();
}

void SerialExecutor::run() {
  for (;;) {
    Task task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // The wait ends with an empty queue only when stopping, so queued tasks run first.
      if (queue_.empty()) {
        return;
      }
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    // Runs without the mutex, so a task may post more work.
    task();
  }
}

}  // namespace corvane
