// What the benchmarks that start the application share: a private X server (Xvfb), a child
// process stopped when it goes out of scope, and fresh home, temporary and XDG folders.
#pragma once

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include <sys/wait.h>

extern char** environ;

namespace corvane::bench {

// A run's private home, temporary and XDG folders, removed however the run ends. Declare it
// before the processes that use it, so they are stopped first.
class ScratchFolder {
 public:
  explicit ScratchFolder(std::filesystem::path root) : root_(std::move(root)) {
    std::filesystem::remove_all(root_);
    for (const char* folder : {"home", "tmp", "data", "config", "cache", "runtime"}) {
      std::filesystem::create_directories(root_ / folder);
    }
    std::filesystem::permissions(root_ / "runtime", std::filesystem::perms::owner_all);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  [[nodiscard]] std::string operator/(const char* folder) const {
    return (root_ / folder).string();
  }

 private:
  std::filesystem::path root_;
};

// A child process that is stopped (SIGTERM, then SIGKILL) and reaped when it goes out of scope.
class Child {
 public:
  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() { stop(); }

  // Starts `arguments` with `environment` ("NAME=value" entries); `descriptor`, when not -1,
  // becomes the child's descriptor 3.
  bool start(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
             int descriptor = -1) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
      argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& entry : environment) {
      envp.push_back(const_cast<char*>(entry.c_str()));
    }
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (descriptor >= 0) {
      ::posix_spawn_file_actions_adddup2(&actions, descriptor, 3);
    }
    const int failure = ::posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    ::posix_spawn_file_actions_destroy(&actions);
    if (failure != 0) {
      pid_ = 0;
    }
    return pid_ > 0;
  }

  [[nodiscard]] pid_t pid() const { return pid_; }

  void stop() {
    using namespace std::chrono_literals;
    if (pid_ <= 0) {
      return;
    }
    ::kill(pid_, SIGTERM);
    for (int waited = 0; waited < 50; ++waited) {
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = 0;
        return;
      }
      std::this_thread::sleep_for(100ms);
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }

 private:
  pid_t pid_ = 0;
};

// This process's environment without the variables named.
inline std::vector<std::string> environmentWithout(const std::vector<std::string>& names) {
  std::vector<std::string> kept;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('='));
    if (std::find(names.begin(), names.end(), name) == names.end()) {
      kept.push_back(text);
    }
  }
  return kept;
}

// Starts Xvfb in `server` and gives its display (":N"); empty when it did not start.
inline std::string startXServer(Child& server) {
  int displayPipe[2];
  if (::pipe(displayPipe) != 0) {
    return {};
  }
  const bool started =
      server.start({"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
                   environmentWithout({}), displayPipe[1]);
  ::close(displayPipe[1]);
  std::string display;
  pollfd ready{displayPipe[0], POLLIN, 0};
  char number[32] = {};
  if (started && ::poll(&ready, 1, 10'000) == 1) {
    const ssize_t length = ::read(displayPipe[0], number, sizeof number - 1);
    display = ":" + std::string(number, static_cast<std::size_t>(std::max<ssize_t>(length, 0)));
    display.erase(display.find_last_not_of("\n") + 1);
  }
  ::close(displayPipe[0]);
  return display.size() < 2 ? std::string() : display;
}

// The application's environment on `display` with `scratch`'s folders, before its backend's
// variables.
inline std::vector<std::string> appEnvironment(const std::string& display,
                                               const ScratchFolder& scratch) {
  std::vector<std::string> environment = environmentWithout(
      {"DISPLAY", "WAYLAND_DISPLAY", "HOME", "TMPDIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME",
       "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "QT_QPA_PLATFORM", "QT_QUICK_BACKEND",
       "QSG_RHI_BACKEND", "LIBGL_ALWAYS_SOFTWARE", "DBUS_SESSION_BUS_ADDRESS"});
  environment.insert(environment.end(),
                     {"DISPLAY=" + display, "HOME=" + scratch / "home", "TMPDIR=" + scratch / "tmp",
                      "XDG_DATA_HOME=" + scratch / "data", "XDG_CONFIG_HOME=" + scratch / "config",
                      "XDG_CACHE_HOME=" + scratch / "cache",
                      "XDG_RUNTIME_DIR=" + scratch / "runtime", "QT_QPA_PLATFORM=xcb"});
  return environment;
}

}  // namespace corvane::bench
