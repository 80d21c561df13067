#include "TaskLimit.hpp"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <unistd.h>

#include <sys/stat.h>

namespace corvane::testing {
namespace {

// Writes `text` into the control file `path` (control files take no atomic replace).
bool writeControl(const std::string& path, const std::string& text) {
  FILE* file = std::fopen(path.c_str(), "we");
  if (file == nullptr) {
    return false;
  }
  const bool written = std::fputs(text.c_str(), file) >= 0;
  return std::fclose(file) == 0 && written;
}

}  // namespace

std::optional<TaskLimit> TaskLimit::create(std::uint64_t maximumTasks) {
  static std::atomic<int> created = 0;
  for (const char* hierarchy : {"/sys/fs/cgroup/pids", "/sys/fs/cgroup"}) {
    const std::string folder = std::string(hierarchy) + "/corvane-test-" +
                               std::to_string(::getpid()) + "-" + std::to_string(created++);
    if (::mkdir(folder.c_str(), 0755) != 0) {
      continue;
    }
    if (writeControl(folder + "/pids.max", std::to_string(maximumTasks) + "\n")) {
      return TaskLimit(folder);
    }
    ::rmdir(folder.c_str());
  }
  return std::nullopt;
}

TaskLimit::~TaskLimit() {
  if (folder_.empty()) {
    return;
  }
  // The group can go once the kernel has let go of the last task that was in it.
  for (int round = 0; round < 200 && ::rmdir(folder_.c_str()) != 0; ++round) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::string TaskLimit::join() const {
  return writeControl(folder_ + "/cgroup.procs", std::to_string(::getpid()) + "\n")
             ? std::string()
             : "cannot join the control group " + folder_;
}

}  // namespace corvane::testing
