#include <cerrno>
#include <exception>
#include <unistd.h>

#include <sys/wait.h>

#include <TestSupport/ForkedCheck.hpp>

namespace corvane::testing {
namespace {

constexpr int setUpFailedStatus = 3;

void writeAll(int descriptor, const std::string& text) {
  size_t offset = 0;
  while (offset < text.size()) {
    const ssize_t written = ::write(descriptor, text.data() + offset, text.size() - offset);
    if (written <= 0) {
      return;
    }
    offset += static_cast<size_t>(written);
  }
}

std::string readAll(int descriptor) {
  std::string text;
  char buffer[512];
  for (;;) {
    const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count <= 0) {
      return text;
    }
    text.append(buffer, static_cast<size_t>(count));
  }
}

std::string guarded(const std::function<std::string()>& step) {
  try {
    return step();
  } catch (const std::exception& error) {
    return std::string("exception: ") + error.what();
  }
}

}  // namespace

ForkedCheckResult runForkedCheck(const std::function<std::string()>& setUp,
                                 const std::function<std::string()>& body) {
  int channel[2];
  if (::pipe(channel) != 0) {
    return {false, false, "pipe failed"};
  }
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(channel[0]);
    ::close(channel[1]);
    return {false, false, "fork failed"};
  }
  if (child == 0) {
    ::close(channel[0]);
    if (const std::string failure = guarded(setUp); !failure.empty()) {
      writeAll(channel[1], failure);
      ::_exit(setUpFailedStatus);
    }
    const std::string failure = guarded(body);
    writeAll(channel[1], failure);
    ::_exit(failure.empty() ? 0 : 1);
  }
  ::close(channel[1]);
  std::string report = readAll(channel[0]);
  ::close(channel[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  const bool exited = WIFEXITED(status);
  if (exited && WEXITSTATUS(status) == setUpFailedStatus) {
    return {true, false, report};
  }
  const bool passed = exited && WEXITSTATUS(status) == 0;
  if (!passed && report.empty()) {
    report = "exited abnormally";
  }
  return {false, passed, report};
}

}  // namespace corvane::testing
