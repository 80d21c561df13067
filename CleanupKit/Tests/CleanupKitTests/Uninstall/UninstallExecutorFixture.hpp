// A fixture machine for uninstall runs: home, system root and freedesktop Trash in a temporary
// folder, an executor with quiet guards, its own lease table and notification centre, a helper
// client that records its requests, and real programs started from inside fixture bundles.
#pragma once

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <CleanupKit/Execution/CleanupResourceEvents.hpp>
#include <CleanupKit/Uninstall/UninstallExecutor.hpp>
#include <CleanupTestSupport/AppFixture.hpp>
#include <PlatformKit/Clock.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane::testing {

// Answers every move with `answer` and keeps the requests.
class RecordingHelperClient final : public UninstallPrivilegedTrash::Client {
 public:
  using Answer = std::function<Expected<UninstallResult, Error>(const UninstallRequest&)>;
  // The request is recorded before it is answered, so refused requests count too. With no answer
  // set, the call fails as an unavailable helper.
  Expected<UninstallResult, Error> move(const UninstallRequest& request,
                                        const std::stop_token&) override {
    requests.push_back(request);
    if (answer) {
      return answer(request);
    }
    return Unexpected(Error(UninstallHelperFailure{"uninstall_helper_unavailable"}));
  }
  // Renames the requested item to `destination`, as the helper running as root would, and
  // answers "moved" there.
  static Expected<UninstallResult, Error> moveTo(const UninstallRequest& request,
                                                 const std::string& destination) {
    // A rename cannot cross file systems, so the destination must lie on the same one as the
    // source. A failed rename fails the test, but the answer still says moved.
    EXPECT_EQ(std::rename(request.sourcePath.c_str(), destination.c_str()), 0);
    UninstallResult result;
    result.disposition = UninstallResult::Disposition::moved;
    result.requestID = request.requestID;
    result.sourcePath = request.sourcePath;
    result.destinationPath = destination;
    return result;
  }

  // Empty by default, which means failure; a test that wants another outcome sets it before the
  // run.
  Answer answer;
  // Has no lock of its own; the tests read it after the run's future has delivered.
  std::vector<UninstallRequest> requests;
};

// The fixture program, running from `executable` (as `uid` when given) until the object goes.
class BundleProcess {
 public:
  // Forks and blocks until the program has written "ready" to its standard output or has ended.
  // Passing a uid needs the privilege to change users.
  BundleProcess(const std::string& executable, bool ignoreTerm, std::optional<uid_t> uid = {}) {
    int pipeEnds[2];
    EXPECT_EQ(::pipe(pipeEnds), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(pipeEnds[1], STDOUT_FILENO);
      // Keeps the program away from the test's own standard input.
      const int devNull = ::open("/dev/null", O_RDONLY);
      ::dup2(devNull, STDIN_FILENO);
      // Groups go first and the user last: after giving up the user id the process may no longer
      // change its groups. On failure the child exits without writing, which the parent sees as
      // not ready.
      if (uid && (::setgroups(0, nullptr) != 0 || ::setresgid(*uid, *uid, *uid) != 0 ||
                  ::setresuid(*uid, *uid, *uid) != 0)) {
        ::_exit(111);
      }
      // Without the option the second entry is already the null pointer that ends the list, so the
      // program gets just its own path.
      const char* arguments[] = {executable.c_str(), ignoreTerm ? "--ignore-term" : nullptr,
                                 nullptr};
      ::execv(executable.c_str(), const_cast<char* const*>(arguments));
      ::_exit(112);
    }
    ::close(pipeEnds[1]);
    // Five bytes for the word and a sixth that stays zero and ends the string. The parent has
    // closed its own write end above; otherwise the read would wait forever for a child that died
    // silently.
    char ready[6] = {};
    ready_ = ::read(pipeEnds[0], ready, 5) == 5 && std::string(ready) == "ready";
    ::close(pipeEnds[0]);
  }
  // Two copies would both kill and reap the same process.
  BundleProcess(const BundleProcess&) = delete;
  BundleProcess& operator=(const BundleProcess&) = delete;
  ~BundleProcess() {
    // The check matters after a failed fork: kill with -1 would signal every process the test may
    // reach. SIGKILL also ends a program that ignores SIGTERM. An ended child remains a zombie
    // until the wait, so its pid cannot belong to another process yet.
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  [[nodiscard]] bool isReady() const { return ready_; }
  [[nodiscard]] pid_t pid() const { return pid_; }
  // Still running (an ended child stays a zombie until the object reaps it).
  [[nodiscard]] bool isRunning() const {
    // WNOWAIT leaves the child unreaped, so the query can be repeated and the destructor can still
    // wait. With WNOHANG a running child gives success and a process id of zero, hence the zeroed
    // structure.
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
  }
  // The signal that ended it, or 0.
  [[nodiscard]] int endingSignal() const {
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
        info.si_pid == 0) {
      return 0;
    }
    // The status is a signal number only for these two codes; after a normal exit it is the exit
    // code. A child ended by SIGTERM gives 15, one that exits with 111 gives 0.
    return info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED ? info.si_status : 0;
  }

 private:
  pid_t pid_ = -1;
  bool ready_ = false;
};

// The observer captures this object's address and the configuration points into it, so a fixture
// must stay where it was built and outlive its executors.
struct UninstallFixture {
  explicit UninstallFixture(const TemporaryDirectory& folder) : root(folder), apps(folder) {
    apps.context.clock = std::make_shared<SystemClock>();
    // Stores one path list per notification: the size of the outer list counts notifications, that
    // of an inner one the paths it named.
    observer = notifications.addObserver(
        std::string(CleanupResourceEvents::didChange), [this](const Notification& notification) {
          posted.push_back(CleanupResourceEvents::paths(notification));
        });
  }

  // Held by reference, so the folder has to be declared before the fixture.
  const TemporaryDirectory& root;
  AppFixture apps;
  // Shared with the executor, so a test can take a lease itself and make a run find the path busy.
  ResourceMutationCoordinator leases;
  NotificationCenter notifications;
  Connection observer;
  std::vector<std::vector<std::string>> posted;
  std::shared_ptr<RecordingHelperClient> helper = std::make_shared<RecordingHelperClient>();

  // Built from the context as it is now; a test that replaces the context must do so before asking
  // for the configuration.
  [[nodiscard]] UninstallExecutor::Configuration configuration() const {
    UninstallExecutor::Configuration configuration =
        UninstallExecutor::Configuration::live(apps.context);
    // Answers idle for tools and for paths, so programs running on the test machine cannot hold up
    // a run.
    configuration.aiToolCleanupGuard =
        AIToolCleanupGuard([](AITool) { return AIToolCleanupActivity::idle; },
                           [](const std::string&) { return AIToolCleanupActivity::idle; });
    // Allowed because the tests create their fixtures as non-const objects; the cast merely undoes
    // the const of this method.
    configuration.coordinator = const_cast<ResourceMutationCoordinator*>(&leases);
    configuration.notificationCenter = &notifications;
    // The same object, not a copy, so an answer set later still applies and recorded requests are
    // visible to the test.
    configuration.helperClient = helper;
    return configuration;
  }

  [[nodiscard]] std::string trashFolder() const {
    return apps.home() + "/.local/share/Trash/files";
  }
  // The record keeps the full name of the trashed item: Foo.app has Foo.app.trashinfo.
  [[nodiscard]] std::string trashInfo(const std::string& name) const {
    return apps.home() + "/.local/share/Trash/info/" + name + ".trashinfo";
  }

  // A bundle Foo.app with identifier com.example.foo in `folder` and the fixture program as its
  // executable.
  [[nodiscard]] std::string makeFooApp(const std::string& folder) const {
    const std::string bundle = apps.makeApp(folder, "Foo.app", "com.example.foo");
    copyProgram(bundle);
    return bundle;
  }
  // Copies the program instead of linking to it, so a process started from it has its executable
  // path inside the bundle.
  static std::string copyProgram(const std::string& bundle) {
    const std::string macos = bundle + "/Contents/MacOS";
    EXPECT_TRUE(FileSystem::createDirectories(macos, 0755).hasValue());
    const std::string program = macos + "/Foo";
    std::error_code error;
    std::filesystem::copy_file(CORVANE_FIXTURE_PROCESS, program, error);
    EXPECT_FALSE(error) << error.message();
    // Set explicitly because chmod ignores the umask and the program may be started by another
    // user.
    EXPECT_EQ(::chmod(program.c_str(), 0755), 0);
    return program;
  }
  [[nodiscard]] std::string residual(std::string_view name) const {
    return root.writeFile("home/Library/Application Support/" + std::string(name), "data");
  }
  [[nodiscard]] InstalledApp appAt(const std::string& bundle, const std::string& identifier) const {
    return InstalledApp("Foo", identifier, bundle, "1.0", 100, 0, false, true);
  }
  // Items share one id and name, so tests tell them apart by path. The selection is set after
  // construction and replaces whatever the factory chose.
  [[nodiscard]] CleanableItem item(const std::string& path, std::uint64_t bytes = 10,
                                   bool selected = true) const {
    CleanableItem item =
        CleanableItem::make(CleanableItem::Parameters{.id = "id",
                                                      .name = "n",
                                                      .path = path,
                                                      .bytes = bytes,
                                                      .category = CleanupCategory::temp},
                            apps.context);
    item.isSelected = selected;
    return item;
  }
  // The identity of the application with the residual paths shown.
  [[nodiscard]] UninstallTargetIdentity identity(const std::string& bundle,
                                                 const std::string& identifier,
                                                 const std::vector<std::string>& residuals) const {
    // Takes the identifier as given and does not read the bundle, so a test can confirm one that
    // differs from the disk.
    return UninstallTargetIdentity(appAt(bundle, identifier), residuals);
  }
};

}  // namespace corvane::testing
