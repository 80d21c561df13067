// Starting and ending the test's own bus and keyring.
#include "PrivateSecretService.hpp"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <thread>
#include <unistd.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <PlatformKit/KeyStore.hpp>

namespace corvane::testing {
namespace {

using namespace std::chrono_literals;

// Spawns `arguments` with `environment`, writing `input` to its standard input; -1 on failure.
pid_t spawnWithInput(const std::vector<std::string>& arguments,
                     const std::vector<std::string>& environment, const std::string& input) {
  int pipeEnds[2] = {-1, -1};
  if (::pipe(pipeEnds) != 0) {
    return -1;
  }
  // The child reads the pipe as its standard input. It must not keep the write end, or it would
  // hold a writer to its own input and never see the end of it.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], STDIN_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
  std::vector<char*> argv;
  // The pointers borrow the callers' strings, which stay alive through the spawn call; the new
  // program gets its own copy.
  for (const std::string& argument : arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& variable : environment) {
    envp.push_back(const_cast<char*>(variable.c_str()));
  }
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
    pid = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeEnds[0]);
  // Closing the write end afterwards is what gives the child its end of input.
  if (!input.empty()) {
    (void)!::write(pipeEnds[1], input.data(), input.size());
  }
  ::close(pipeEnds[1]);
  return pid;
}

}  // namespace

std::string PrivateSecretService::firstLine(const std::string& command) {
  FILE* output = ::popen(command.c_str(), "r");
  if (output == nullptr) {
    return {};
  }
  // Takes at most 511 characters, so a longer line is cut. A command that prints nothing gives the
  // same empty result as one that could not be started.
  char buffer[512] = {};
  std::string line = std::fgets(buffer, sizeof buffer, output) != nullptr ? buffer : "";
  ::pclose(output);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
    line.pop_back();
  }
  return line;
}

PrivateSecretService::PrivateSecretService(const TemporaryDirectory& root) {
  const std::string runtime = root / "runtime";
  ::mkdir(runtime.c_str(), 0700);
  const std::string pidFile = root / "bus.pid";
  // The bus comes first because the keyring needs its address. The address goes to standard output
  // and the process id through descriptor 3 to a file, so the two cannot mix. The id has to be
  // asked for because --fork leaves the daemon running as a process that is not a child of this
  // one.
  const std::string address =
      firstLine("dbus-daemon --session --fork --print-address=1 --print-pid=3 3>" + pidFile);
  if (address.empty()) {
    failure_ = "dbus-daemon did not start";
    return;
  }
  const std::string busPid = firstLine("cat " + pidFile);
  busPid_ = busPid.empty() ? -1 : static_cast<pid_t>(std::stol(busPid));
  // The keyring starts with these variables and enter() applies the same ones later, which brings
  // both to the same bus.
  environment_ = {"DBUS_SESSION_BUS_ADDRESS=" + address, "HOME=" + std::string(root / "home"),
                  "XDG_DATA_HOME=" + std::string(root / "data"), "XDG_RUNTIME_DIR=" + runtime,
                  "PATH=/usr/bin:/bin"};
  keyringPid_ =
      spawnWithInput({"gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"},
                     environment_, "pw");
  if (keyringPid_ <= 0) {
    failure_ = "gnome-keyring-daemon did not start";
  }
}

PrivateSecretService::~PrivateSecretService() {
  // The keyring is a direct child and is reaped here, while its bus still runs. The bus detached
  // itself at the start, so it can only be signalled, not waited for.
  if (keyringPid_ > 0) {
    ::kill(keyringPid_, SIGTERM);
    ::waitpid(keyringPid_, nullptr, 0);
  }
  if (busPid_ > 0) {
    ::kill(busPid_, SIGTERM);
  }
}

std::string PrivateSecretService::enter() const {
  // putenv() keeps the pointer instead of copying, so this object must outlive every use of the
  // environment in the child.
  for (const std::string& variable : environment_) {
    ::putenv(const_cast<char*>(variable.c_str()));
  }
  // Wait until our keyring owns its name, asking in a way that never starts a service: a Secret
  // Service request that came first would make the bus start a keyring of its own.
  const std::string ownerQuery =
      "dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
      "org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | "
      "grep -c 'boolean true'";
  // The pauses add up to 15 seconds (150 times 100 ms); the queries take their own time on top.
  for (int attempt = 0; attempt < 150; ++attempt) {
    // grep -c prints the number of matching lines: "1" once the name has an owner, "0" before.
    if (firstLine(ownerQuery) == "1") {
      // Owning the name does not yet prove that keys can be stored, so a trial entry is written
      // and removed again. If either step fails, the loop tries again.
      SecretServiceKeyStore probe;
      if (probe.write("probe", "probe", "ready") == KeyStore::success &&
          probe.remove("probe", "probe") == KeyStore::success) {
        return {};
      }
    }
    std::this_thread::sleep_for(100ms);
  }
  return "the Secret Service did not answer";
}

}  // namespace corvane::testing
