// A real child process for the live process tests: a copy of the fixture program, started with
// pipes to its standard input and output, waited for until it reports ready, and always killed
// and reaped when the object goes away. Tests signal only processes they started this way.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane::testing {

class LiveProcess {
 public:
  // Copies the fixture program to folder/relative (mode 0755) and returns its path.
  static std::string install(const TemporaryDirectory& folder, std::string_view relative);

  // Starts `program` with `arguments`, as `user` when given (dropping to it needs root), and
  // waits until it is ready. Fails the test (and gives no process) when it does not start.
  static std::optional<LiveProcess> start(const std::string& program,
                                          std::vector<std::string> arguments = {},
                                          std::optional<uid_t> user = std::nullopt);

  LiveProcess(LiveProcess&& other) noexcept;
  LiveProcess& operator=(LiveProcess&&) = delete;
  LiveProcess(const LiveProcess&) = delete;
  LiveProcess& operator=(const LiveProcess&) = delete;
  ~LiveProcess();

  [[nodiscard]] pid_t pid() const { return pid_; }

  // Sends one command line and returns the answer line ("" after 60 seconds or at the end).
  std::string ask(std::string_view command);

  // True while the process has not ended (it is not reaped by this call).
  [[nodiscard]] bool isRunning();
  // Waits for the end and returns the signal that ended it, 0 when it exited, or -1 when it
  // still runs after 60 seconds.
  int waitForEnd();

 private:
  LiveProcess(pid_t pid, int input, int output) : pid_(pid), input_(input), output_(output) {}
  std::string readLine();

  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  bool reaped_ = false;
};

}  // namespace corvane::testing
