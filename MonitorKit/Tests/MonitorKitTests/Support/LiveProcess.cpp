/*
 * Runs a helper program as a real child process and talks to it through two pipes, one line out
 * and one line back. Starting forks, executes the program and waits for its greeting, so a
 * returned object is ready for commands. The object owns the process and both pipe ends. Whether
 * the child has been reaped is remembered, because its number may then belong to another process
 * and must not be signalled again.
 */
#include "LiveProcess.hpp"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <thread>
#include <unistd.h>
#include <utility>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <PlatformKit/FileSystem.hpp>

namespace corvane::testing {
namespace {

// Bounds the wait for each character, not for a whole line.
constexpr int answerTimeoutMilliseconds = 60'000;
constexpr auto endTimeout = std::chrono::seconds(60);

}  // namespace

std::string LiveProcess::install(const TemporaryDirectory& folder, std::string_view relative) {
  const Result<std::string> program = FileSystem::readFile(CORVANE_FIXTURE_PROCESS);
  EXPECT_TRUE(program) << "the fixture program was not built";
  return folder.writeFile(relative, program ? *program : std::string(), 0755);
}

std::optional<LiveProcess> LiveProcess::start(const std::string& program,
                                              std::vector<std::string> arguments,
                                              std::optional<uid_t> user) {
  int input[2];
  int output[2];
  if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << errno;
    return std::nullopt;
  }
  // Built before the fork, because the child may not allocate memory before exec. The entries
  // point into the strings, which stay alive until then.
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (std::string& argument : arguments) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Only async-signal-safe calls until exec.
    ::dup2(input[0], STDIN_FILENO);
    ::dup2(output[1], STDOUT_FILENO);
    // The user comes last: once it is given up, the process may no longer change its groups.
    if (user && (::setgroups(0, nullptr) != 0 || ::setgid(*user) != 0 || ::setuid(*user) != 0)) {
      ::_exit(126);
    }
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(input[0]);
  ::close(output[1]);
  if (pid < 0) {
    ::close(input[1]);
    ::close(output[0]);
    ADD_FAILURE() << "fork: " << errno;
    return std::nullopt;
  }
  // Takes ownership before the greeting is read, so the early return below also kills and reaps
  // the child.
  LiveProcess process(pid, input[1], output[0]);
  const std::string greeting = process.readLine();
  if (greeting != "ready") {
    ADD_FAILURE() << program << " did not start: \"" << greeting << "\"";
    return std::nullopt;
  }
  return process;
}

// Leaves the source without process or pipes, so its destructor does nothing.
LiveProcess::LiveProcess(LiveProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      input_(std::exchange(other.input_, -1)),
      output_(std::exchange(other.output_, -1)),
      reaped_(std::exchange(other.reaped_, true)) {}

LiveProcess::~LiveProcess() {
  if (input_ >= 0) {
    ::close(input_);
  }
  if (output_ >= 0) {
    ::close(output_);
  }
  if (pid_ > 0 && !reaped_) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

std::string LiveProcess::ask(std::string_view command) {
  std::string line(command);
  line += '\n';
  if (::write(input_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
    return {};
  }
  return readLine();
}

// Reads single bytes so that nothing behind the newline is swallowed. On timeout, end of file or
// error it returns what has arrived so far.
std::string LiveProcess::readLine() {
  std::string line;
  for (;;) {
    pollfd ready{output_, POLLIN, 0};
    if (::poll(&ready, 1, answerTimeoutMilliseconds) != 1) {
      return line;
    }
    char character = 0;
    if (::read(output_, &character, 1) != 1 || character == '\n') {
      return line;
    }
    line += character;
  }
}

bool LiveProcess::isRunning() {
  if (reaped_) {
    return false;
  }
  // Asks without reaping, so waitForEnd still sees how it ended.
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == 0;
}

// Gives the signal's number, 0 for an ordinary exit whatever its code, and -1 on error or after 60
// seconds.
int LiveProcess::waitForEnd() {
  const auto deadline = std::chrono::steady_clock::now() + endTimeout;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    const pid_t ended = ::waitpid(pid_, &status, WNOHANG);
    if (ended == pid_) {
      reaped_ = true;
      return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    if (ended < 0 && errno != EINTR) {
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return -1;
}

}  // namespace corvane::testing
