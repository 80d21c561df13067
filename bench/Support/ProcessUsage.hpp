// What a benchmark's own process and a peer tool it runs beside it cost: processor time, peak
// resident memory, and one run of the peer.
#pragma once

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <malloc.h>
#include <optional>
#include <spawn.h>
#include <string>
#include <unistd.h>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace corvane::bench {

// Peak resident memory of this process in KiB since the last reset (VmHWM).
inline std::int64_t peakResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmHWM:")) {
      return std::strtoll(line.c_str() + 6, nullptr, 10);
    }
  }
  return 0;
}

// Hands freed memory back and lowers the peak mark to the current resident size, so the next
// reading covers what runs after it only.
inline void resetPeakResident() {
  ::malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

// One finished run of a peer tool.
struct PeerRun {
  double wallSeconds = 0;
  double cpuSeconds = 0;  // user and system time of the tool
  std::int64_t peakResidentKiB = 0;
  bool succeeded = false;
};

// Runs `command` (the program's path, then its arguments) with its output thrown away and waits for
// it. Nothing when it could not be started.
inline std::optional<PeerRun> runPeer(const std::vector<std::string>& command) {
  std::vector<char*> arguments;
  for (const std::string& argument : command) {
    arguments.push_back(const_cast<char*>(argument.c_str()));
  }
  arguments.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const auto started = std::chrono::steady_clock::now();
  pid_t child = 0;
  const int failure =
      ::posix_spawn(&child, arguments[0], &actions, nullptr, arguments.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  if (failure != 0) {
    return std::nullopt;
  }
  int status = 0;
  rusage usage{};
  while (::wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  const auto seconds = [](const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
  };
  return PeerRun{
      .wallSeconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(),
      .cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime),
      .peakResidentKiB = usage.ru_maxrss,
      .succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

}  // namespace corvane::bench
