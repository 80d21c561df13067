// The children of ChildProcess that run below a supervisor which ends their whole tree with them.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

#include <sys/wait.h>

#include <PlatformKit/ChildProcess.hpp>
#include <PlatformKit/Detail/DescendantSupervisor.hpp>
#include <PlatformKit/Detail/ExecArrays.hpp>
#include <PlatformKit/LeftoverReaper.hpp>

namespace corvane {
namespace {

using Record = Detail::DescendantSupervisor::Record;

// The supervisor kills and reaps the tree in at most three seconds; it is waited for a little
// longer, then reaped in the background.
constexpr auto supervisorWait = std::chrono::milliseconds(3500);
constexpr auto supervisorPoll = std::chrono::milliseconds(2);

// Reads one whole record, waiting for it; false at the pipe's end.
bool readRecord(int descriptor, Record& record) {
  // A read from a pipe may return fewer bytes than asked for, so the record is filled piece by
  // piece. An end or an error part-way through counts as no record at all.
  auto* bytes = reinterpret_cast<char*>(&record);
  std::size_t filled = 0;
  while (filled < sizeof record) {
    const ssize_t count = ::read(descriptor, bytes + filled, sizeof record - filled);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count <= 0) {
      return false;
    }
    filled += static_cast<std::size_t>(count);
  }
  return true;
}

}  // namespace

// Forks a supervisor and blocks until its first record arrives, so a failed start reaches the
// caller as an errno value, just as from a direct spawn. On success the object keeps the write end
// of the control pipe and the read end of the status pipe.
Expected<ChildProcess, int> ChildProcess::spawnSupervised(const Request& request) {
  // Everything the supervisor touches is made before the fork.
  Detail::ExecArrays arrays(request);
  // Both pipes are close-on-exec: a stray copy of a write end in some other program would hold
  // back the end of file that the reading side relies on.
  int control[2] = {-1, -1};
  int status[2] = {-1, -1};
  if (::pipe2(control, O_CLOEXEC) != 0) {
    return Unexpected(errno);
  }
  UniqueFd controlRead(control[0]);
  UniqueFd controlWrite(control[1]);
  if (::pipe2(status, O_CLOEXEC) != 0) {
    return Unexpected(errno);
  }
  UniqueFd statusRead(status[0]);
  UniqueFd statusWrite(status[1]);
  // Holds bare pointers into arrays and request. The forked process sees its own copy of that
  // memory and need not allocate to use it, which could deadlock after a fork from a process with
  // several threads.
  const Detail::DescendantSupervisor::Launch launch{
      .path = arrays.path(),
      .arguments = arrays.arguments(),
      .environment = arrays.environment(),
      .currentDirectory = request.currentDirectory ? request.currentDirectory->c_str() : nullptr,
      .outputDescriptor = request.outputDescriptor,
      .errorDescriptor = request.errorDescriptor,
      .inheritStandardInput = request.inheritStandardInput,
      .newProcessGroup = request.newProcessGroup,
      .controlDescriptor = controlRead.get(),
      .statusDescriptor = statusWrite.get(),
  };
  const pid_t supervisor = ::fork();
  if (supervisor < 0) {
    return Unexpected(errno);
  }
  if (supervisor == 0) {
    // The forked process has to end inside this call; returning would carry it on into the
    // parent's code below.
    Detail::DescendantSupervisor::run(launch);
  }
  // The parent gives up its copies of the supervisor's ends. With the status write end still open
  // here, readRecord would wait forever on a supervisor that died instead of reading end of file.
  controlRead.reset();
  statusWrite.reset();
  Record started{};
  if (!readRecord(statusRead.get(), started) || started.kind != Record::started) {
    // A failure record carries the errno value; ECHILD stands in when there is none. The
    // supervisor is reaped right here because no ChildProcess exists to do it later.
    const int error = started.kind == Record::failed ? started.value : ECHILD;
    ::waitpid(supervisor, nullptr, 0);
    return Unexpected(error);
  }
  // The first record had to be waited for, but isRunning must not block, so the descriptor becomes
  // non-blocking only now.
  const int flags = ::fcntl(statusRead.get(), F_GETFL);
  ::fcntl(statusRead.get(), F_SETFL, flags | O_NONBLOCK);
  const pid_t pid = started.value;
  return ChildProcess(pid, std::move(statusRead), ::getpgid(pid) == pid,
                      Supervisor{supervisor, std::move(controlWrite)});
}

// Reads at most one record. While the child runs the read fails with EAGAIN, neither branch
// applies and termination_ stays empty. A child ended by SIGTERM (15) is reported with exit code
// 143.
void ChildProcess::observeSupervisedEnd() {
  Record record{};
  const ssize_t count = ::read(exitDescriptor_.get(), &record, sizeof record);
  if (count == static_cast<ssize_t>(sizeof record) && record.kind == Record::exited) {
    termination_ = record.value == CLD_EXITED
                       ? Termination{.exitCode = record.status, .signal = 0}
                       : Termination{.exitCode = 128 + record.status, .signal = record.status};
  } else if (count == 0) {
    termination_ = Termination{};  // the supervisor went away without a word: end unknown
  }
}

// The signal number travels to the supervisor as a single byte on the control pipe. Delivery is
// best effort, so the result of the write is dropped.
void ChildProcess::signalOrphanedDescendants(int signalNumber) const {
  if (supervisor_.control) {
    const auto request = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(supervisor_.control.get(), &request, 1);
  }
}

void ChildProcess::endSupervisor() {
  // Closing the control pipe is the order to end the tree, so it must come before the wait, which
  // would otherwise just run out.
  supervisor_.control.reset();
  const pid_t supervisor = std::exchange(supervisor_.pid, -1);
  const auto until = std::chrono::steady_clock::now() + supervisorWait;
  // waitpid returns 0 only while the supervisor still runs; its pid or an error both end the loop.
  while (::waitpid(supervisor, nullptr, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= until) {
      LeftoverReaper::shared().reap(supervisor);
      return;
    }
    std::this_thread::sleep_for(supervisorPoll);
  }
}

}  // namespace corvane
