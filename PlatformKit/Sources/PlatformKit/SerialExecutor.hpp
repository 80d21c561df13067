// Runs submitted work one piece at a time, in submission order, on one worker thread of its own.
// Objects whose operations must not overlap own one. Work still queued when the executor is
// destroyed runs first; the destructor then joins the thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>

namespace corvane {

class SerialExecutor {
 public:
  using Task = std::function<void()>;

  // `label` names the worker thread (trimmed to the 15 characters Linux keeps).
  explicit SerialExecutor(std::string label = "corvane.serial");
  SerialExecutor(const SerialExecutor&) = delete;
  SerialExecutor& operator=(const SerialExecutor&) = delete;
  ~SerialExecutor();

  // Queues `task` behind everything already queued.
  void post(Task task);

  // Queues `work` and returns a future of its result (or of the exception it threw).
  template <typename Work>
  auto submit(Work work) -> std::future<std::invoke_result_t<Work>> {
    using Value = std::invoke_result_t<Work>;
    auto packaged = std::make_shared<std::packaged_task<Value()>>(std::move(work));
    std::future<Value> future = packaged->get_future();
    post([packaged] { (*packaged)(); });
    return future;
  }

  // True when called from this executor's worker thread.
  [[nodiscard]] bool isCurrent() const;

  [[nodiscard]] const std::string& label() const { return label_; }

 private:
  void run();

  std::string label_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> queue_;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace corvane
