// A pids control group of a test's own, so a process placed in it can start only so many tasks
// (processes and threads) before its next fork or thread fails, as under a service's TasksMax.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace corvane::testing {

class TaskLimit {
 public:
  // A fresh group limited to `maximumTasks`, under the pids hierarchy (cgroup v1) or the unified
  // one (v2, with the pids controller enabled); nothing when neither can be written here.
  [[nodiscard]] static std::optional<TaskLimit> create(std::uint64_t maximumTasks);

  TaskLimit(TaskLimit&& other) noexcept : folder_(std::move(other.folder_)) {
    other.folder_.clear();
  }
  TaskLimit(const TaskLimit&) = delete;
  TaskLimit& operator=(const TaskLimit&) = delete;
  TaskLimit& operator=(TaskLimit&&) = delete;
  // Removes the group once the processes placed in it have ended.
  ~TaskLimit();

  // Moves the calling process into the group: an empty text, or what failed.
  [[nodiscard]] std::string join() const;

 private:
  explicit TaskLimit(std::string folder) : folder_(std::move(folder)) {}

  std::string folder_;
};

}  // namespace corvane::testing
