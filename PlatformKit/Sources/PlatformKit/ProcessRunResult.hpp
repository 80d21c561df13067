// The value types of one run of an external command: the output caps it runs with, what it
// produced, and the two ways in which starting it can fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace corvane {

// The most bytes of standard output and of standard error that a run keeps. A negative cap counts
// as 0; with a cap of 0 nothing is kept and any output at all marks the result as over its limit.
class ProcessOutputLimits {
 public:
  ProcessOutputLimits(std::ptrdiff_t stdoutBytes, std::ptrdiff_t stderrBytes);

  [[nodiscard]] std::ptrdiff_t stdoutBytes() const { return stdoutBytes_; }
  [[nodiscard]] std::ptrdiff_t stderrBytes() const { return stderrBytes_; }

  friend bool operator==(const ProcessOutputLimits&, const ProcessOutputLimits&) = default;

 private:
  std::ptrdiff_t stdoutBytes_;
  std::ptrdiff_t stderrBytes_;
};

// What one run produced. A time-out or a cancellation is reported here, never as an error.
struct ProcessRunResult {
  using Bytes = std::vector<std::uint8_t>;

  // The exit status of a process that exited by itself; 128 + the signal number for a process
  // that a signal ended, so a caller that accepts status 1 never accepts a process killed by
  // SIGHUP; -1 when the process was still running when the run ended (or its end could not be
  // observed).
  std::int32_t exitCode = -1;
  // The signal that ended the process; 0 when it exited by itself or its end is unknown.
  int terminationSignal = 0;
  // Captured output, each at most its cap, kept as the bytes the command wrote.
  Bytes stdout;
  Bytes stderr;
  // The run was stopped because its time-out passed.
  bool timedOut = false;
  // The run was stopped because the caller cancelled it.
  bool wasCancelled = false;
  // Bytes of either stream were read and thrown away because its cap was reached.
  bool outputLimitExceeded = false;

  // Exit status 0 and none of the three flags.
  [[nodiscard]] bool succeeded() const;
  // The output as UTF-8 text; empty when the bytes are not well-formed UTF-8.
  [[nodiscard]] std::string stdoutString() const;
  [[nodiscard]] std::string stderrString() const;

  friend bool operator==(const ProcessRunResult&, const ProcessRunResult&) = default;
};

// A command that could not be started. Nothing runs when one of these is returned.
struct ProcessRunnerError {
  enum class Kind {
    // The platform refused to start it, or its output pipes could not be set up; `detail` says
    // why.
    launchFailed,
    // The command, or its executable path, is empty.
    emptyCommand,
  };

  Kind kind = Kind::emptyCommand;
  std::string detail;

  [[nodiscard]] static ProcessRunnerError launchFailed(std::string detail);
  [[nodiscard]] static ProcessRunnerError emptyCommand();

  // "无法启动子进程：" followed by the detail, or "没有可执行命令".
  [[nodiscard]] std::string errorDescription() const;

  friend bool operator==(const ProcessRunnerError&, const ProcessRunnerError&) = default;
};

}  // namespace corvane
