/*
 * Runs a check in a forked child, so what it changes in its process does not reach the test. The
 * child does its set-up at once, then blocks on the start pipe until run() sends a byte. Failure
 * text comes back through the report pipe, where an empty string means success, and the exit
 * status tells a failed set-up from a failed body.
 */
#include <cerrno>
#include <csignal>
#include <exception>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <utility>

#include <sys/wait.h>

#include <TestSupport/ForkedCheck.hpp>

namespace corvane::testing {
namespace {

// Kept apart from 0 and 1, with which the child reports the body's result.
constexpr int setUpFailedStatus = 3;
constexpr int neverRunStatus = 4;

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

// Appends what the pipe holds now; false at its end.
bool readAvailable(int descriptor, std::string& text) {
  char buffer[512];
  for (;;) {
    const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
    if (count > 0) {
      text.append(buffer, static_cast<size_t>(count));
    } else if (count < 0 && errno == EINTR) {
      continue;
    } else {
      // EAGAIN means empty for now, with a writer still there; a count of 0 is the end of the
      // pipe.
      return count < 0 && errno == EAGAIN;
    }
  }
}

// Turns a std::exception into failure text, so it does not unwind into the child's copy of the
// test program.
std::string guarded(const std::function<std::string()>& step) {
  try {
    return step();
  } catch (const std::exception& error) {
    return std::string("exception: ") + error.what();
  }
}

}  // namespace

PreparedForkedCheck::PreparedForkedCheck(const std::function<std::string()>& setUp,
                                         const std::function<std::string()>& body) {
  int start[2];
  int report[2];
  if (::pipe2(start, O_CLOEXEC) != 0) {
    return;
  }
  if (::pipe2(report, O_CLOEXEC) != 0) {
    ::close(start[0]);
    ::close(start[1]);
    return;
  }
  child_ = ::fork();
  if (child_ == 0) {
    ::close(start[1]);
    ::close(report[0]);
    if (const std::string failure = guarded(setUp); !failure.empty()) {
      writeAll(report[1], failure);
      ::_exit(setUpFailedStatus);
    }
    char go = 0;
    ssize_t count = 0;
    // End of file instead of a byte means the start pipe was closed without run(), and the body is
    // skipped.
    while ((count = ::read(start[0], &go, 1)) < 0 && errno == EINTR) {
    }
    if (count != 1) {
      ::_exit(neverRunStatus);
    }
    const std::string failure = guarded(body);
    writeAll(report[1], failure);
    ::_exit(failure.empty() ? 0 : 1);
  }
  ::close(start[0]);
  ::close(report[1]);
  start_.reset(start[1]);
  report_.reset(report[0]);
  if (child_ < 0) {
    start_.reset();
    report_.reset();
  }
}

// The source is left with -1, so its destructor does not kill the child that moved here.
PreparedForkedCheck::PreparedForkedCheck(PreparedForkedCheck&& other) noexcept
    : child_(std::exchange(other.child_, -1)),
      start_(std::move(other.start_)),
      report_(std::move(other.report_)) {}

PreparedForkedCheck::~PreparedForkedCheck() {
  if (child_ > 0) {
    ::kill(child_, SIGKILL);
    while (::waitpid(child_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
}

ForkedCheckResult PreparedForkedCheck::run() {
  // An object that has already run, or was moved from, has -1 here as well.
  if (child_ < 0) {
    return {false, false, "fork failed"};
  }
  const char go = 1;
  [[maybe_unused]] const ssize_t started = ::write(start_.get(), &go, 1);
  start_.reset();
  // Children prepared beside this one hold its pipe too, so its end is not waited for: the pipe is
  // read until the child itself has ended.
  ::fcntl(report_.get(), F_SETFL, ::fcntl(report_.get(), F_GETFL) | O_NONBLOCK);
  std::string report;
  int status = 0;
  for (bool open = true;;) {
    pollfd entry{report_.get(), POLLIN, 0};
    if (open && ::poll(&entry, 1, 10) > 0) {
      open = readAvailable(report_.get(), report);
      continue;
    }
    // While the pipe is open this only looks, and poll's 10 ms paces the loop; once the pipe has
    // ended, it blocks until the child exits.
    const pid_t ended = ::waitpid(child_, &status, open ? WNOHANG : 0);
    if (ended == child_) {
      // The child may have written between the last poll and its exit.
      readAvailable(report_.get(), report);
      break;
    }
    if (ended < 0 && errno != EINTR) {
      break;
    }
  }
  // The child has been reaped and its pid may be reused, so the destructor must not signal it.
  child_ = -1;
  report_.reset();
  const bool exited = WIFEXITED(status);
  if (exited && WEXITSTATUS(status) == setUpFailedStatus) {
    return {true, false, report};
  }
  const bool passed = exited && WEXITSTATUS(status) == 0;
  // A child killed by a signal leaves no text, for instance, so the failure gets a message here.
  if (!passed && report.empty()) {
    report = "exited abnormally";
  }
  return {false, passed, report};
}

ForkedCheckResult runForkedCheck(const std::function<std::string()>& setUp,
                                 const std::function<std::string()>& body) {
  return PreparedForkedCheck(setUp, body).run();
}

}  // namespace corvane::testing
