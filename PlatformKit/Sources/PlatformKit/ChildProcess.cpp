/*
 * Starts a program with posix_spawn, observes its end and cleans up after it. spawn either passes
 * the request to the supervised path or spawns directly, and later calls tell the two apart by
 * supervisor_.pid. isRunning, termination and waitForExit go through observeEnd, which stores the
 * end in termination_ once it is seen. A directly spawned child stays a zombie until the
 * destructor reaps it, so its pid can still be signalled in the meantime.
 */
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <thread>
#include <unistd.h>
#include <utility>

#include <sys/wait.h>

#include <PlatformKit/ChildProcess.hpp>
#include <PlatformKit/Detail/ExecArrays.hpp>
#include <PlatformKit/LeftoverReaper.hpp>
#include <PlatformKit/ProcessDescriptor.hpp>

namespace corvane {
namespace {

using namespace std::chrono_literals;

// posix_spawn's attribute and file-action objects, destroyed on every path.
class SpawnSetup {
 public:
  SpawnSetup() {
    ::posix_spawnattr_init(&attributes_);
    ::posix_spawn_file_actions_init(&actions_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
  ~SpawnSetup() {
    ::posix_spawn_file_actions_destroy(&actions_);
    ::posix_spawnattr_destroy(&attributes_);
  }

  // Returns 0 or the errno value of the first step that failed.
  int configure(const ChildProcess::Request& request, bool newProcessGroup) {
    // Blocked and ignored signals are inherited across exec, so the child is given an empty mask
    // and the default action for each signal, whatever the calling thread had set.
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    // The group id of 0 set below means "the child's own pid", which makes the child a group
    // leader. Without this flag that value is ignored and the child stays in the caller's group.
    if (newProcessGroup) {
      flags |= POSIX_SPAWN_SETPGROUP;
    }
    // The file actions run in the child in the order they are added here. Both dup2 steps must
    // precede the closefrom step, which closes descriptors from 3 upwards and so usually the
    // originals of the output and error descriptors as well.
    const int outcomes[] = {
        ::posix_spawnattr_setflags(&attributes_, flags),
        ::posix_spawnattr_setpgroup(&attributes_, 0),
        ::posix_spawnattr_setsigmask(&attributes_, &none),
        ::posix_spawnattr_setsigdefault(&attributes_, &all),
        // Nothing is ever typed into a command: one that asks for input reads end of file.
        request.inheritStandardInput
            ? 0
            : ::posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0),
        ::posix_spawn_file_actions_adddup2(&actions_, request.outputDescriptor, STDOUT_FILENO),
        ::posix_spawn_file_actions_adddup2(&actions_, request.errorDescriptor, STDERR_FILENO),
        request.currentDirectory
            ? ::posix_spawn_file_actions_addchdir_np(&actions_, request.currentDirectory->c_str())
            : 0,
        // Descriptors that other threads opened without close-on-exec must not keep a pipe open.
        ::posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1),
    };
    for (const int outcome : outcomes) {
      if (outcome != 0) {
        return outcome;
      }
    }
    return 0;
  }

  [[nodiscard]] const posix_spawnattr_t* attributes() const { return &attributes_; }
  [[nodiscard]] const posix_spawn_file_actions_t* actions() const { return &actions_; }

 private:
  posix_spawnattr_t attributes_;
  posix_spawn_file_actions_t actions_;
};

// Builds the attributes and argument arrays anew for one attempt, so spawn can call it twice with
// a different group setting. Both objects live until posix_spawn has returned, since it reads
// through their pointers.
int spawnOnce(const ChildProcess::Request& request, bool newProcessGroup, pid_t& pid) {
  SpawnSetup setup;
  if (const int error = setup.configure(request, newProcessGroup)) {
    return error;
  }
  Detail::ExecArrays arrays(request);
  return ::posix_spawn(&pid, arrays.path(), setup.actions(), setup.attributes(), arrays.arguments(),
                       arrays.environment());
}

}  // namespace

Expected<ChildProcess, int> ChildProcess::spawn(const Request& request) {
  if (request.endDescendantsWithIt) {
    return spawnSupervised(request);
  }
  pid_t pid = -1;
  int error = spawnOnce(request, request.newProcessGroup, pid);
  if (error == EPERM && request.newProcessGroup) {
    // The group could not be made; the run then stops the child's descendants one by one.
    error = spawnOnce(request, false, pid);
  }
  if (error != 0) {
    return Unexpected(error);
  }
  // The child has not been reaped, so pid still names it here even if it has already ended. Group
  // leadership is looked up rather than assumed, because the second attempt above starts the child
  // without a group of its own.
  UniqueFd exitDescriptor = ProcessDescriptor::open(pid);
  return ChildProcess(pid, std::move(exitDescriptor), ::getpgid(pid) == pid, Supervisor{});
}

ChildProcess::ChildProcess(pid_t pid, UniqueFd exitDescriptor, bool ownsProcessGroup,
                           Supervisor supervisor)
    : pid_(pid),
      exitDescriptor_(std::move(exitDescriptor)),
      ownsProcessGroup_(ownsProcessGroup),
      supervisor_(std::move(supervisor)) {}

// Leaves both process ids of the source at -1, so its destructor neither kills nor reaps and its
// signal calls do nothing. Ownership of the child passes over exactly once.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      exitDescriptor_(std::move(other.exitDescriptor_)),
      ownsProcessGroup_(other.ownsProcessGroup_),
      termination_(other.termination_),
      supervisor_{std::exchange(other.supervisor_.pid, -1), std::move(other.supervisor_.control)} {}

// Under a supervisor only that process is waited for, because it is the one forked here. Otherwise
// isRunning checks first, so SIGKILL goes only to a child that has not been seen to end.
ChildProcess::~ChildProcess() {
  if (supervisor_.pid > 0) {
    endSupervisor();
    return;
  }
  if (pid_ <= 0) {
    return;
  }
  if (isRunning()) {
    ::kill(pid_, SIGKILL);
  }
  // SIGKILL takes effect asynchronously, so a return of 0 is possible for an ordinary child too.
  // Passing the wait on keeps the destructor from blocking.
  if (::waitpid(pid_, nullptr, WNOHANG) == 0) {
    // Still not gone after SIGKILL (stuck in the kernel): reap it whenever it goes.
    LeftoverReaper::shared().reap(pid_);
  }
}

// Asks the system only while the end is unknown; once termination_ is set, later calls return the
// same answer.
void ChildProcess::observeEnd() {
  if (termination_ || pid_ <= 0) {
    return;
  }
  if (supervisor_.pid > 0) {
    observeSupervisedEnd();
    return;
  }
  // Zeroed on purpose: with WNOHANG, waitid also succeeds while the child still runs, and an
  // si_pid left at 0 is what tells that case apart.
  siginfo_t info{};
  // WNOWAIT leaves the child a zombie, which keeps its ids reserved until the destructor reaps it.
  if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
    if (errno == ECHILD) {
      termination_ = Termination{};  // reaped behind our back (SIGCHLD ignored): end unknown
    }
    return;
  }
  if (info.si_pid == 0) {
    return;
  }
  if (info.si_code == CLD_EXITED) {
    termination_ = Termination{.exitCode = info.si_status, .signal = 0};
  } else {
    // For a death by signal si_status holds the signal number, so SIGKILL (9) gives the exit code
    // 128 + 9 = 137.
    termination_ = Termination{.exitCode = 128 + info.si_status, .signal = info.si_status};
  }
}

bool ChildProcess::isRunning() {
  observeEnd();
  return !termination_;
}

std::optional<ChildProcess::Termination> ChildProcess::termination() {
  observeEnd();
  return termination_;
}

// Does not say why it returned. The wait can end by timeout or be cut short by a signal handler,
// so callers ask isRunning or termination afterwards.
void ChildProcess::waitForExit(std::chrono::nanoseconds timeout) {
  if (timeout <= 0ns) {
    return;
  }
  if (!isRunning()) {
    return;
  }
  if (exitDescriptor_) {
    pollfd exit{.fd = exitDescriptor_.get(), .events = POLLIN, .revents = 0};
    // Splits the nanoseconds for ppoll: 1.5 s is 1,500,000,000, which gives 1 in tv_sec and
    // 500,000,000 in tv_nsec.
    const timespec wait{
        .tv_sec = static_cast<time_t>(timeout.count() / 1'000'000'000),
        .tv_nsec = static_cast<long>(timeout.count() % 1'000'000'000),
    };
    ::ppoll(&exit, 1, &wait, nullptr);
    return;
  }
  // No process descriptor: look again in short steps.
  const auto until = std::chrono::steady_clock::now() + timeout;
  for (auto now = std::chrono::steady_clock::now(); now < until && isRunning();
       now = std::chrono::steady_clock::now()) {
    // The step is capped at the time left, so a timeout of 12 ms sleeps for roughly 5, 5 and 2 ms
    // instead of overshooting.
    std::this_thread::sleep_for(std::min<std::chrono::nanoseconds>(5ms, until - now));
  }
}

// The guard matters after a release or a move, when pid_ is -1: kill with -1 would signal every
// process the user is allowed to reach.
void ChildProcess::signal(int signalNumber) const {
  if (pid_ > 0) {
    ::kill(pid_, signalNumber);
  }
}

void ChildProcess::terminate() const {
  signal(SIGTERM);
}

void ChildProcess::release() {
  if (supervisor_.pid > 0) {
    return;  // the supervisor ends the tree with its owner
  }
  // With pid_ at -1 the destructor and the signal calls pass the child by. From here on this
  // object no longer reaps it.
  pid_ = -1;
  exitDescriptor_ = UniqueFd();
  termination_.reset();
}

std::map<std::string, std::string> ChildProcess::currentEnvironment(
    const std::map<std::string, std::optional<std::string>>& changes) {
  std::map<std::string, std::string> variables;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const auto equals = text.find('=');
    // Entries without a name before the "=" are dropped. emplace keeps the first of two entries
    // with the same name, and only the first "=" splits, so "A=b=c" sets A to "b=c".
    if (equals != std::string_view::npos && equals > 0) {
      variables.emplace(std::string(text.substr(0, equals)), std::string(text.substr(equals + 1)));
    }
  }
  for (const auto& [name, value] : changes) {
    if (value) {
      variables.insert_or_assign(name, *value);
    } else {
      variables.erase(name);
    }
  }
  return variables;
}

// A negative pid addresses a process group. The group's id equals the child's pid only when the
// child leads it, hence the check on ownsProcessGroup_.
void ChildProcess::signalGroup(int signalNumber) const {
  if (pid_ > 0 && ownsProcessGroup_) {
    ::kill(-pid_, signalNumber);
  }
}

}  // namespace corvane
