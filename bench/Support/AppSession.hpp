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

// Qt Quick's software renderer, and OpenGL drawn by Mesa's llvmpipe. Named, as the application
// left to itself takes the software renderer on a machine without a graphics device (as this
// one) and OpenGL where it has one.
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
  // becomes the child's descriptor 3; its standard error goes to `errors` when one is named.
  bool start(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
             int descriptor = -1, const std::string& errors = {}) {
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
    ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO,
                                       errors.empty() ? "/dev/null" : errors.c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0600);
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

  // How the child ended ("exit status 1", "signal 11") once it has; nothing while it runs.
  std::optional<std::string> ended() {
    int status = 0;
    if (pid_ <= 0 || ::waitpid(pid_, &status, WNOHANG) != pid_) {
      return std::nullopt;
    }
    pid_ = 0;
    return WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                               : "exit status " + std::to_string(WEXITSTATUS(status));
  }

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
inline std::string startXServer(Child& server, const std::string& errors = {}) {
  int displayPipe[2];
  if (::pipe2(displayPipe, O_CLOEXEC) != 0) {
    return {};
  }
  const bool started =
      server.start({"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
                   environmentWithout({}), displayPipe[1], errors);
  ::close(displayPipe[1]);
  // The server writes the number and its newline separately, and dies when the newline finds
  // the pipe closed: read up to the newline.
  std::string number;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point limit = Clock::now() + std::chrono::seconds(10);
  while (started && !number.ends_with('\n') && Clock::now() < limit) {
    pollfd ready{displayPipe[0], POLLIN, 0};
    if (::poll(&ready, 1, 100) != 1) {
      continue;
    }
    char buffer[32];
    const ssize_t length = ::read(displayPipe[0], buffer, sizeof buffer);
    if (length <= 0) {
      break;
    }
    number.append(buffer, static_cast<std::size_t>(length));
  }
  ::close(displayPipe[0]);
  if (!number.ends_with('\n') || number.size() < 2) {
    return {};
  }
  number.pop_back();
  return ":" + number;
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

// The first visible window of `pid` on `display`, as xdotool names it; empty when it shows none.
inline std::string visibleWindow(const std::string& display, pid_t pid) {
  std::string window = output("DISPLAY=" + display + " xdotool search --onlyvisible --pid " +
                              std::to_string(pid) + " 2>/dev/null | head -n 1");
  window.erase(window.find_last_not_of("\n") + 1);
  return window;
}

// The last `count` lines of a text file, joined by " | ".
inline std::string lastLines(const std::string& path, std::size_t count) {
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) {
    lines.push_back(line);
  }
  std::string text;
  for (std::size_t index = lines.size() > count ? lines.size() - count : 0; index < lines.size();
       ++index) {
    text += (text.empty() ? "" : " | ") + lines[index];
  }
  return text;
}

// Where a process that shows no window waits: its threads' stacks, written by gdb to a file that
// outlives the run; gives the file's path.
inline std::string threadStacks(pid_t pid) {
  const std::string file =
      (std::filesystem::temp_directory_path() / ("corvane-stacks-" + std::to_string(pid) + ".txt"))
          .string();
  output("gdb -p " + std::to_string(pid) + " -batch -ex 'thread apply all bt 20' > " + file +
         " 2>&1");
  return file;
}

// The application on its own X server with its main window shown and the first-run guide
// skipped. Empty `error()` when it is ready.
class AppSession {
 public:
  // `home` is the application's home folder; `variables` choose the renderer.
  AppSession(const std::string& app, const ScratchFolder& scratch, const std::string& home,
             const std::vector<std::string>& variables) {
    using namespace std::chrono_literals;
    const std::string serverErrors = scratch / "tmp" + "/server-error";
    display_ = startXServer(server_, serverErrors);
    if (display_.empty()) {
      error_ = "Xvfb did not start";
      return;
    }
    std::vector<std::string> environment = appEnvironment(display_, scratch);
    std::erase_if(environment, [](const std::string& entry) { return entry.starts_with("HOME="); });
    environment.push_back("HOME=" + home);
    environment.insert(environment.end(), variables.begin(), variables.end());
    const std::string errors = scratch / "tmp" + "/standard-error";
    if (!app_.start({app}, environment, -1, errors)) {
      error_ = "the application did not start";
      return;
    }
    const pid_t pid = app_.pid();
    // A loaded machine can take well over ten seconds to show the first window.
    for (int attempt = 0; attempt < 300 && window_.empty(); ++attempt) {
      std::this_thread::sleep_for(200ms);
      if (const std::optional<std::string> end = app_.ended()) {
        error_ = "the application ended (" + *end +
                 ") before its main window appeared: " + lastLines(errors, 3);
        if (server_.ended()) {
          error_ += "; the X server had ended: " + lastLines(serverErrors, 3);
        }
        return;
      }
      window_ = visibleWindow(display_, pid);
    }
    if (window_.empty()) {
      error_ = "the main window did not appear; its threads: " + threadStacks(pid);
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
  // Puts the pointer in the screen's far corner, beyond the main window (which is smaller than
  // the screen), so that nothing under it answers to hovering.
  void movePointerAway() const { output(xdotool() + "mousemove --sync 1279 1023"); }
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
