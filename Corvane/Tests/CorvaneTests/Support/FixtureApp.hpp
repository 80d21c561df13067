// A fixture program started as a child that said "ready" on its output; killed and reaped when
// the test ends early.
#pragma once

#include <csignal>
#include <fcntl.h>
#include <optional>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <PlatformKit/FileSystem.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane::testing {

class FixtureApp {
 public:
  explicit FixtureApp(const std::string& program) {
    int output[2];
    if (::pipe2(output, O_CLOEXEC) != 0) {
      return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(output[1], STDOUT_FILENO);
      ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(output[1]);
    std::string line;
    char c = 0;
    while (::read(output[0], &c, 1) == 1 && c != '\n') {
      line += c;
    }
    output_ = output[0];
    ready_ = line == "ready";
  }
  FixtureApp(const FixtureApp&) = delete;
  FixtureApp& operator=(const FixtureApp&) = delete;
  ~FixtureApp() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0) {
      ::close(output_);
    }
  }

  [[nodiscard]] bool ready() const { return ready_; }
  [[nodiscard]] pid_t pid() const { return pid_; }
  // The signal that ended the program, waiting at most a minute; nothing when it did not end so.
  std::optional<int> endingSignal() {
    for (int attempt = 0; attempt < 600; ++attempt) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        return WIFSIGNALED(status) ? std::optional(WTERMSIG(status)) : std::nullopt;
      }
      ::usleep(100'000);
    }
    return std::nullopt;
  }

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  bool ready_ = false;
  bool reaped_ = false;
};

// The bundle `bundle` (a folder path under `folder`) with the identifier `identifier` and the
// monitor's fixture process as its program "Foo"; the program's path, or nothing when the fixture
// program was not built.
inline std::optional<std::string> installFixtureBundle(const TemporaryDirectory& folder,
                                                       const std::string& bundle,
                                                       const std::string& identifier) {
  const Result<std::string> program = FileSystem::readFile(CORVANE_FIXTURE_PROCESS);
  if (!program) {
    return std::nullopt;
  }
  folder.writeFile(bundle + "/Contents/Info.plist",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                   "<key>CFBundleIdentifier</key><string>" +
                       identifier + "</string></dict></plist>\n");
  return folder.writeFile(bundle + "/Contents/MacOS/Foo", *program, 0755);
}

}  // namespace corvane::testing
