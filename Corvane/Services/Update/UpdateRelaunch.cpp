// Settings of the running process's update engine and the relaunch after an installation.
#include <QCoreApplication>
#include <filesystem>
#include <mutex>
#include <spawn.h>

#include <PlatformKit/PlatformContext.hpp>

#include "Services/Update/LinuxUpdateDriver.hpp"
#include "Services/Update/UpdateURLPolicy.hpp"

extern char** environ;

namespace corvane {
namespace {

// The lock guards both the handler and the program path, which is empty while no relaunch is asked
// for.
struct RelaunchState {
  std::mutex lock;
  std::function<void()> quit;
  std::string program;
};

RelaunchState& relaunchState() {
  static RelaunchState state;
  return state;
}

}  // namespace

LinuxUpdateDriver::Settings LinuxUpdateDriver::Settings::standard(std::string host,
                                                                  std::string publicKeyHex) {
  std::error_code error;
  // The link names the running program's file; if it can't be read, the executable path below is
  // left empty.
  const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  const PlatformContext context = PlatformContext::shared();
  return {.feedURL = UpdateURLPolicy::feedURL(host),
          .officialHost = host,
          .publicKeyHex = std::move(publicKeyHex),
          .currentVersion = QCoreApplication::applicationVersion().toStdString(),
          .downloadFolder = context.cacheHome + "/Corvane/updates",
          .executablePath = error ? std::string() : executable.string(),
          .relaunch = [](const std::string& program) { UpdateRelaunch::request(program); },
          .mainQueue = &MainQueue::shared()};
}

void UpdateRelaunch::setQuitHandler(std::function<void()> handler) {
  const std::lock_guard guard(relaunchState().lock);
  relaunchState().quit = std::move(handler);
}

// Records the program for runIfRequested() and then asks the application to quit. Without a
// handler the request just stays recorded.
void UpdateRelaunch::request(const std::string& program) {
  std::function<void()> quit;
  {
    const std::lock_guard guard(relaunchState().lock);
    relaunchState().program = program;
    // The handler is copied under the lock and called after it is released, since a handler that
    // came back to these functions would otherwise block on the same mutex.
    quit = relaunchState().quit;
  }
  if (quit) {
    quit();
  }
}

void UpdateRelaunch::runIfRequested() {
  std::string program;
  {
    const std::lock_guard guard(relaunchState().lock);
    // Taking the path also clears it, so one request starts at most one program.
    program = std::exchange(relaunchState().program, {});
  }
  if (program.empty()) {
    return;
  }
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // The new program gets a session of its own, apart from the session and terminal of the process
  // that is ending.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  // The argument list holds only the program's path and must end with a null pointer.
  char* arguments[] = {program.data(), nullptr};
  pid_t child = 0;
  posix_spawn(&child, program.c_str(), nullptr, &attributes, arguments, environ);
  posix_spawnattr_destroy(&attributes);
}

}  // namespace corvane
