/*
 * Turns the raw record of a run into answers. Output caps are clamped when they are built, success
 * is judged from the exit code and the three flags together, and captured bytes become text on
 * request.
 */
#include <algorithm>
#include <string_view>

#include <PlatformKit/ProcessRunResult.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane {
namespace {

std::string decodedUTF8(const ProcessRunResult::Bytes& bytes) {
  std::string text(bytes.begin(), bytes.end());
  // The check covers the whole buffer, so a single bad byte, such as one left when the output cap
  // cuts a character in half, gives an empty string and not partial text.
  return Text::isValidUTF8(text) ? text : std::string();
}

}  // namespace

ProcessOutputLimits::ProcessOutputLimits(std::ptrdiff_t stdoutBytes, std::ptrdiff_t stderrBytes)
    : stdoutBytes_(std::max<std::ptrdiff_t>(stdoutBytes, 0)),
      stderrBytes_(std::max<std::ptrdiff_t>(stderrBytes, 0)) {}

bool ProcessRunResult::succeeded() const {
  return exitCode == 0 && !timedOut && !wasCancelled && !outputLimitExceeded;
}

std::string ProcessRunResult::stdoutString() const {
  return decodedUTF8(stdout);
}

std::string ProcessRunResult::stderrString() const {
  return decodedUTF8(stderr);
}

ProcessRunnerError ProcessRunnerError::launchFailed(std::string detail) {
  return ProcessRunnerError{Kind::launchFailed, std::move(detail)};
}

ProcessRunnerError ProcessRunnerError::emptyCommand() {
  return ProcessRunnerError{Kind::emptyCommand, {}};
}

std::string ProcessRunnerError::errorDescription() const {
  switch (kind) {
    case Kind::launchFailed:
      return "无法启动子进程：" + detail;
    case Kind::emptyCommand:
      return "没有可执行命令";
  }
  return {};
}

}  // namespace corvane
