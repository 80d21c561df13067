// What the benchmarks that start the application share: a private X server (Xvfb), a child
// process stopped when it goes out of scope, fresh home, temporary and XDG folders, what a child
// costs, and a session that drives the application's main window with xdotool.
#pragma once

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include <sys/wait.h>

extern char** environ;

namespace corvane::bench {

// A renderer the application is measured with, by the variables that choose it.
struct Backend {
  const char* name;
  std::vector<std::string> variables;
};

// Qt Quick's software renderer, and OpenGL drawn by Mesa's llvmpipe.
inline const std::vector<Backend>& renderers() {
  static const std::vector<Backend> backends = {
      {"software", {"QT_QUICK_BACKEND=software"}},
      {"softwareOpenGL", {"QSG_RHI_BACKEND=opengl", "LIBGL_ALWAYS_SOFTWARE=1"}},
  };
  return backends;
}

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

// Processor time of a process so far (every thread), in seconds.
inline std::optional<double> processorSeconds(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(file, text)) {
    return std::nullopt;
  }
  // Fields after the command name, which ends at the last ')': state is field 3, utime 14,
  // stime 15.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  for (int number = 3; number <= 15 && fields >> field; ++number) {
    if (number >= 14) {
      ticks += std::strtod(field.c_str(), nullptr);
    }
  }
  return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Resident memory of a process now, in MiB.
inline std::optional<double> residentMiB(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/statm");
  long long size = 0;
  long long resident = 0;
  if (!(file >> size >> resident)) {
    return std::nullopt;
  }
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) /
         (1024.0 * 1024.0);
}

// Runs a command to its end and gives its standard output.
inline std::string output(const std::string& command) {
  std::string text;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
      text += buffer;
    }
    ::pclose(pipe);
  }
  return text;
}

// The application on its own X server with its main window shown and the first-run guide
// skipped. Empty `error()` when it is ready.
class AppSession {
 public:
  // `home` is the application's home folder; `variables` choose the renderer.
  AppSession(const std::string& app, const ScratchFolder& scratch, const std::string& home,
             const std::vector<std::string>& variables) {
    using namespace std::chrono_literals;
    display_ = startXServer(server_);
    if (display_.empty()) {
      error_ = "Xvfb did not start";
      return;
    }
    std::vector<std::string> environment = appEnvironment(display_, scratch);
    std::erase_if(environment, [](const std::string& entry) { return entry.starts_with("HOME="); });
    environment.push_back("HOME=" + home);
    environment.insert(environment.end(), variables.begin(), variables.end());
    if (!app_.start({app}, environment)) {
      error_ = "the application did not start";
      return;
    }
    // A loaded machine can take well over ten seconds to show the first window.
    for (int attempt = 0; attempt < 300 && window_.empty(); ++attempt) {
      std::this_thread::sleep_for(200ms);
      window_ = output(xdotool() + "search --onlyvisible --pid " + std::to_string(app_.pid()) +
                       " 2>/dev/null | head -n 1");
      window_.erase(window_.find_last_not_of("\n") + 1);
    }
    if (window_.empty()) {
      error_ = "the main window did not appear";
      return;
    }
    std::this_thread::sleep_for(2s);
    // A fresh home shows the first-run guide, which holds the page shortcuts back: Escape skips it.
    output(xdotool() + "windowfocus --sync " + window_ + " key --clearmodifiers Escape");
    std::this_thread::sleep_for(1s);
  }

  [[nodiscard]] const std::string& error() const { return error_; }
  [[nodiscard]] pid_t appPid() const { return app_.pid(); }
  [[nodiscard]] pid_t serverPid() const { return server_.pid(); }
  // The private X server's display (":N"), for a peer shown beside the application.
  [[nodiscard]] const std::string& display() const { return display_; }

  // Presses `keys` (xdotool's key names) in the main window, which takes the keyboard back from a
  // dialog (there is no window manager to hand it back).
  void press(const std::string& keys) const {
    output(xdotool() + "windowfocus --sync " + window_ + " key --clearmodifiers " + keys);
  }
  // Presses `keys` in whichever window has the keyboard, such as a dialog just opened.
  void pressInFocused(const std::string& keys) const {
    output(xdotool() + "key --clearmodifiers " + keys);
  }
  // Types `text` into the window that has the keyboard.
  void type(const std::string& text) const {
    output(xdotool() + "type --clearmodifiers '" + text + "'");
  }

 private:
  [[nodiscard]] std::string xdotool() const { return "DISPLAY=" + display_ + " xdotool "; }

  Child server_;
  Child app_;
  std::string display_;
  std::string window_;
  std::string error_;
};

}  // namespace corvane::bench
