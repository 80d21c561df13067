// One child process started with posix_spawn and owned until it is reaped. Its end is observed
// without reaping it, so neither its process id nor the id of the group it leads can pass to
// another process while the owner may still signal them. Dropping the owner reaps the child,
// killing it first if it still runs, unless the owner released it to outlive it.
//
// A child started to end its descendants with it runs below a supervisor of its own (see
// Detail/DescendantSupervisor.hpp), which collects every descendant that loses its parent, so
// dropping the owner ends the whole tree, daemons in new sessions included.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

#include <PlatformKit/Expected.hpp>
#include <PlatformKit/UniqueFd.hpp>

namespace corvane {

class ChildProcess {
 public:
  struct Termination {
    // The exit status, or 128 + the signal number for a death by signal; -1 when unknown.
    std::int32_t exitCode = -1;
    // The signal that ended the process, 0 for a normal exit.
    int signal = 0;
  };

  struct Request {
    // The executable's path (not searched for) and its arguments; must not be empty.
    const std::vector<std::string>& command;
    // Exactly these variables when given; the caller's environment otherwise.
    const std::optional<std::map<std::string, std::string>>& environment;
    // The child's working folder when given.
    const std::optional<std::string>& currentDirectory;
    // Become the child's standard output and standard error.
    int outputDescriptor = -1;
    int errorDescriptor = -1;
    // Standard input is /dev/null unless the child is to share the caller's.
    bool inheritStandardInput = false;
    // Start the child as the leader of a new process group, set up before the program runs.
    bool newProcessGroup = true;
    // Run the child below a supervisor that ends every descendant with it; such a child cannot
    // be released.
    bool endDescendantsWithIt = false;
  };

  // The caller's environment with `changes` applied: a value sets a variable, nothing removes it.
  [[nodiscard]] static std::map<std::string, std::string> currentEnvironment(
      const std::map<std::string, std::optional<std::string>>& changes = {});

  // Starts the child with default signal handling, no blocked signals and no descriptors beyond
  // the three standard ones. Fails with the errno value that posix_spawn reported.
  [[nodiscard]] static Expected<ChildProcess, int> spawn(const Request& request);

  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&&) = delete;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  [[nodiscard]] pid_t pid() const { return pid_; }
  // The child leads a process group of its own, so the whole group can be signalled.
  [[nodiscard]] bool ownsProcessGroup() const { return ownsProcessGroup_; }

  // Checks, without waiting, whether the child still runs.
  [[nodiscard]] bool isRunning();
  // How the child ended; nothing while it runs.
  [[nodiscard]] std::optional<Termination> termination();

  // Waits up to `timeout` for the child to end; returns at once when it has ended.
  void waitForExit(std::chrono::nanoseconds timeout);
  // Becomes readable when the child ends, for waiting on it together with other descriptors; -1
  // where the kernel offers no process descriptors.
  [[nodiscard]] int exitDescriptor() const { return exitDescriptor_.get(); }

  // Sends `signal` to the child, or to its whole group. Errors (a group already empty) are ignored.
  void signal(int signalNumber) const;
  void signalGroup(int signalNumber) const;
  // Sends `signal` to the group and to every descendant that lost its parent and was handed to
  // the supervisor (a daemon in a session of its own); nothing for a child without one.
  void signalOrphanedDescendants(int signalNumber) const;
  // Asks the child to end (SIGTERM) and returns without waiting.
  void terminate() const;

  // Ends the ownership without stopping or reaping the child, which then lives on by itself; the
  // object owns nothing afterwards. For servers that must not die with their owner; not for a
  // child that ends its descendants with it.
  void release();

 private:
  struct Supervisor {
    pid_t pid = -1;
    UniqueFd control;  // closing it ends the child's whole tree
  };

  ChildProcess(pid_t pid, UniqueFd exitDescriptor, bool ownsProcessGroup, Supervisor supervisor);
  [[nodiscard]] static Expected<ChildProcess, int> spawnSupervised(const Request& request);
  void observeEnd();
  void observeSupervisedEnd();
  void endSupervisor();

  pid_t pid_ = -1;
  // Readable once the child has ended; absent where the kernel offers no process descriptors.
  // Under a supervisor: its status pipe, which also ends when the supervisor does.
  UniqueFd exitDescriptor_;
  bool ownsProcessGroup_ = false;
  std::optional<Termination> termination_;
  Supervisor supervisor_;
};

}  // namespace corvane
