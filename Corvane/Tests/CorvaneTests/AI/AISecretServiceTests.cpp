// The settings store over a real Secret Service: gnome-keyring on a D-Bus session of the test's
// own. The key storage runs in a forked child, so the test process never binds its D-Bus client
// library to a bus that goes away.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <spawn.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <PlatformKit/KeyStore.hpp>
#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/UserDefaults.hpp>
#include <TestSupport/ForkedCheck.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "AI/AISettingsStore.hpp"

// Checks that an API key saved by the settings store reaches a real keyring, is read back by a new
// store and can be deleted, and that a missing bus is reported as such. The first test starts a
// bus, hands its address to the keyring daemon through the environment, then runs two steps in a
// forked child: one waits for the service, the other exercises the store. Both steps answer with
// an empty string on success and the reason otherwise. The helpers tie each daemon's life to the
// test's scope.
extern char** environ;

namespace corvane {
namespace {

using namespace std::chrono_literals;

// A process of the test's own, ended by its id.
class OwnedProcess {
 public:
  // Spawns the program with exactly the given environment and feeds it `input` as its whole
  // standard input. A failed pipe or spawn leaves pid_ at -1, which started() reports.
  OwnedProcess(const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment, const std::string& input) {
    int pipeEnds[2] = {-1, -1};
    if (::pipe(pipeEnds) != 0) {
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], STDIN_FILENO);
    // The child must not keep the write end: while it held a copy, its own reading of standard
    // input would never reach the end.
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
      argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& variable : environment) {
      envp.push_back(const_cast<char*>(variable.c_str()));
    }
    envp.push_back(nullptr);
    // posix_spawnp returns an error number instead of setting errno, and after a failure the id
    // may hold anything, so it is put back to -1 and the destructor signals nobody.
    if (::posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[0]);
    if (!input.empty()) {
      (void)!::write(pipeEnds[1], input.data(), input.size());
    }
    ::close(pipeEnds[1]);
  }
  // Not copyable, since two owners would signal and reap the same process id.
  OwnedProcess(const OwnedProcess&) = delete;
  OwnedProcess& operator=(const OwnedProcess&) = delete;
  ~OwnedProcess() {
    // kill() takes 0 and negative ids as whole groups of processes, so only a real id gets
    // through. Waiting afterwards reaps the child, so it is gone before the bus and the folder it
    // uses.
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  [[nodiscard]] bool started() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
};

// Reads the first line that `command` prints.
std::string firstLine(const std::string& command) {
  FILE* output = ::popen(command.c_str(), "r");
  if (output == nullptr) {
    return {};
  }
  // A line longer than 511 characters is cut. A command that prints nothing, like one that cannot
  // be run, gives an empty string.
  char buffer[512] = {};
  std::string line = std::fgets(buffer, sizeof buffer, output) != nullptr ? buffer : "";
  ::pclose(output);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
    line.pop_back();
  }
  return line;
}

TEST(AISecretServiceTests, KeysSurviveAFreshStoreAndCanBeDeleted) {
  const testing::TemporaryDirectory root;
  const std::string runtime = root / "runtime";
  ::mkdir(runtime.c_str(), 0700);
  const std::string pidFile = root / "bus.pid";
  // The address comes back on standard output, which firstLine reads, while descriptor 3 carries
  // the process id into a file. With --fork the command returns once the daemon is in the
  // background, so the id is the only handle left to stop it.
  const std::string address =
      firstLine("dbus-daemon --session --fork --print-address=1 --print-pid=3 3>" + pidFile);
  ASSERT_FALSE(address.empty()) << "dbus-daemon did not start";
  const std::string busPid = firstLine("cat " + pidFile);
  // The forked daemon is no child of this process, so it is signalled but not waited for. Declared
  // before the keyring, the guard is destroyed after it, and the bus outlives its client.
  struct BusGuard {
    pid_t pid;
    ~BusGuard() {
      if (pid > 0) {
        ::kill(pid, SIGTERM);
      }
    }
  } busGuard{static_cast<pid_t>(std::stol(busPid.empty() ? "0" : busPid))};

  const std::vector<std::string> environment = {"DBUS_SESSION_BUS_ADDRESS=" + address,
                                                "HOME=" + std::string(root / "home"),
                                                "XDG_DATA_HOME=" + std::string(root / "data"),
                                                "XDG_RUNTIME_DIR=" + runtime, "PATH=/usr/bin:/bin"};
  const OwnedProcess keyring(
      {"gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"}, environment,
      "pw");
  ASSERT_TRUE(keyring.started());

  const auto result = testing::runForkedCheck(
      [&]() -> std::string {
        for (const std::string& variable : environment) {
          ::putenv(const_cast<char*>(variable.c_str()));
        }
        // Wait until our keyring owns its name, asking in a way that never starts a service: a
        // Secret Service request that came first would make the bus start a keyring of its own.
        const std::string ownerQuery =
            "dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
            "org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | "
            "grep -c 'boolean true'";
        // At most 150 pauses of 100 ms, so about 15 seconds plus the time the queries take.
        for (int attempt = 0; attempt < 150; ++attempt) {
          if (firstLine(ownerQuery) == "1") {
            // Owning the name is not taken as enough: an item must also be written and removed.
            // Each attempt uses a new key store because a store remembers that the service was
            // unavailable.
            SecretServiceKeyStore probe;
            if (probe.write("probe", "probe", "ready") == KeyStore::success &&
                probe.remove("probe", "probe") == KeyStore::success) {
              return {};
            }
          }
          std::this_thread::sleep_for(100ms);
        }
        return "the Secret Service did not answer";
      },
      [&]() -> std::string {
        NotificationCenter notifications;
        UserDefaults defaults(root / "defaults.json", notifications);
        std::string profileID;
        {
          // This scope destroys the first store and its key store, so the key read below cannot
          // come from their memory.
          SecretServiceKeyStore keyStore;
          AISettingsStore store(defaults, keyStore);
          AISettings settings = store.load();
          settings.apiKey = "sk-secret-service";
          profileID = *settings.activeCloudProfileId;
          if (!store.save(settings)) {
            return "save failed";
          }
        }
        SecretServiceKeyStore keyStore;
        AISettingsStore fresh(defaults, keyStore);
        const AISettings reloaded = fresh.load();
        if (reloaded.apiKey != "sk-secret-service") {
          return "a fresh store read \"" + reloaded.apiKey + "\"";
        }
        if (!fresh.deleteAPIKey(profileID, true)) {
          return "delete failed";
        }
        // Another new key store asks the service itself. Only itemNotFound passes, so an
        // unavailable service is not mistaken for a deleted item.
        SecretServiceKeyStore afterDelete;
        if (afterDelete.read(AISettingsStore::keychainService(), "cloudAPIKeys.v2").status !=
            KeyStore::itemNotFound) {
          return "the blob item survived the deletion";
        }
        return {};
      });
  EXPECT_FALSE(result.setUpFailed) << result.report;
  EXPECT_TRUE(result.passed) << result.report;
}

// The failed read sets the remembered state and retry() clears it. Nothing is read after the
// retry, so the flag stays clear although there is still no bus.
TEST(AISecretServiceTests, WithoutAServiceReadsStopAskingUntilARetry) {
  const testing::TemporaryDirectory root;
  const auto result = testing::runForkedCheck(
      [&]() -> std::string {
        const std::string address = "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (root / "no-bus");
        ::putenv(const_cast<char*>(address.c_str()));
        return {};
      },
      []() -> std::string {
        SecretServiceKeyStore store;
        if (store.read("s", "a").status != KeyStore::serviceUnavailable) {
          return "no bus should be unavailable";
        }
        if (!store.isServiceUnavailable()) {
          return "unavailability is not remembered";
        }
        store.retry();
        if (store.isServiceUnavailable()) {
          return "a retry should ask again";
        }
        return {};
      });
  EXPECT_TRUE(result.passed) << result.report;
}

}  // namespace
}  // namespace corvane
