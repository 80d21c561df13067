// What one piece of measured work cost: wall time, processor time, context switches and peak
// resident memory, for work done in this process or by a child command, so a peer tool can be
// measured the same way in the same run.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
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

struct ResourceUsage {
  double wallSeconds = 0;
  double userSeconds = 0;
  double systemSeconds = 0;
  long voluntarySwitches = 0;
  long involuntarySwitches = 0;
  // Pages touched for the first time (minor faults), which a virtual machine may make costly.
  long minorFaults = 0;
  double peakResidentMiB = 0;

  [[nodiscard]] double cpuSeconds() const { return userSeconds + systemSeconds; }
  [[nodiscard]] long contextSwitches() const { return voluntarySwitches + involuntarySwitches; }
};

namespace Detail {

inline double seconds(const timeval& time) {
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

// The difference of two readings of every thread of this process, or a child's own figures.
inline ResourceUsage usageBetween(const rusage& before, const rusage& after) {
  return {.userSeconds = seconds(after.ru_utime) - seconds(before.ru_utime),
          .systemSeconds = seconds(after.ru_stime) - seconds(before.ru_stime),
          .voluntarySwitches = after.ru_nvcsw - before.ru_nvcsw,
          .involuntarySwitches = after.ru_nivcsw - before.ru_nivcsw,
          .minorFaults = after.ru_minflt - before.ru_minflt};
}

// Peak resident memory of this process in KiB since the last reset (VmHWM).
inline long peakResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmHWM:")) {
      return std::strtol(line.c_str() + 6, nullptr, 10);
    }
  }
  return 0;
}

}  // namespace Detail

// Runs `work` here. Freed memory is handed back and the peak mark lowered to the current resident
// size first, so the peak covers this work only; the processor time covers every thread of the
// process, threads that ended during the work included.
inline ResourceUsage measureHere(const std::function<void()>& work) {
  ::malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
  rusage before{};
  ::getrusage(RUSAGE_SELF, &before);
  const auto started = std::chrono::steady_clock::now();
  work();
  const auto ended = std::chrono::steady_clock::now();
  rusage after{};
  ::getrusage(RUSAGE_SELF, &after);
  ResourceUsage usage = Detail::usageBetween(before, after);
  usage.wallSeconds = std::chrono::duration<double>(ended - started).count();
  usage.peakResidentMiB = static_cast<double>(Detail::peakResidentKiB()) / 1024.0;
  return usage;
}

// Runs the command `arguments` (looked up in PATH) with its output discarded and waits for it;
// nothing when it cannot be started or does not exit with 0. A child started from this process
// inherits this process's peak memory in its own figures, so the child's peak is taken from GNU
// time (/usr/bin/time, Debian package "time"), which starts the command from its own small
// process; without it the peak is left at 0.
inline std::optional<ResourceUsage> runCommand(const std::vector<std::string>& arguments) {
  std::vector<std::string> command;
  char report[] = "/tmp/corvane-bench-time-XXXXXX";
  const int reportFile = ::access("/usr/bin/time", X_OK) == 0 ? ::mkstemp(report) : -1;
  if (reportFile >= 0) {
    ::close(reportFile);
    command = {"/usr/bin/time", "--format=%M", "--output=" + std::string(report)};
  }
  command.insert(command.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : command) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const auto started = std::chrono::steady_clock::now();
  pid_t child = 0;
  const int failure = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  rusage usage{};
  const bool exited = failure == 0 && ::wait4(child, &status, 0, &usage) == child;
  const auto ended = std::chrono::steady_clock::now();
  std::optional<ResourceUsage> result;
  if (exited && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    // The figures of the whole child tree; GNU time's own share is a millisecond or two.
    result = Detail::usageBetween(rusage{}, usage);
    result->wallSeconds = std::chrono::duration<double>(ended - started).count();
    if (reportFile >= 0) {
      std::ifstream(report) >> result->peakResidentMiB;
      result->peakResidentMiB /= 1024.0;
    }
  }
  if (reportFile >= 0) {
    ::unlink(report);
  }
  return result;
}

// The median of `values` (0 when empty).
inline double median(std::vector<double> values) {
  if (values.empty()) {
    return 0;
  }
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace corvane::bench
