#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include <sys/eventfd.h>

#include <PlatformKit/Detail/OutputDrain.hpp>
#include <PlatformKit/Detail/ProcessRun.hpp>
#include <PlatformKit/Detail/ProcessTree.hpp>

namespace corvane::Detail {
namespace {

using namespace std::chrono_literals;
using std::chrono::nanoseconds;
using std::chrono::steady_clock;

constexpr nanoseconds synchronousPollWait = 50ms;
constexpr nanoseconds asynchronousPollWait = 20ms;
constexpr nanoseconds terminateGrace = 500ms;
constexpr nanoseconds killGrace = 100ms;
constexpr nanoseconds drainGrace = 500ms;
// Far enough to mean "never" while keeping every deadline within the clocks' range.
constexpr double longestTimeoutSeconds = 1e9;

nanoseconds pollWait(ProcessRun::Form form) {
  return form == ProcessRun::Form::synchronous ? synchronousPollWait : asynchronousPollWait;
}

// Both forms time themselves on the monotonic clock, which a change of the wall clock cannot
// stretch or cut short.
nanoseconds now() {
  return std::chrono::duration_cast<nanoseconds>(steady_clock::now().time_since_epoch());
}

constexpr const char* pipeSetupFailure = "无法配置输出管道";

nanoseconds timeoutDuration(double seconds) {
  if (!(seconds > 0)) {  // negative, zero and NaN
    return 0ns;
  }
  return nanoseconds(static_cast<std::int64_t>(std::min(seconds, longestTimeoutSeconds) * 1e9));
}

struct Pipe {
  UniqueFd readEnd;
  UniqueFd writeEnd;
};

// Keeps `descriptor` clear of 0, 1 and 2, which a process started without them would hand out:
// the child's set-up would otherwise overwrite one pipe end with the other.
Expected<UniqueFd, int> aboveStandardStreams(UniqueFd descriptor) {
  if (descriptor.get() > STDERR_FILENO) {
    return descriptor;
  }
  UniqueFd moved(::fcntl(descriptor.get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1));
  if (!moved) {
    return Unexpected(errno);
  }
  return moved;
}

Expected<Pipe, int> makePipe() {
  int ends[2] = {-1, -1};
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    return Unexpected(errno);
  }
  Expected<UniqueFd, int> readEnd = aboveStandardStreams(UniqueFd(ends[0]));
  Expected<UniqueFd, int> writeEnd = aboveStandardStreams(UniqueFd(ends[1]));
  if (!readEnd || !writeEnd) {
    return Unexpected(readEnd ? writeEnd.error() : readEnd.error());
  }
  return Pipe{std::move(readEnd).value(), std::move(writeEnd).value()};
}

bool makeNonBlocking(const UniqueFd& descriptor) {
  const int flags = ::fcntl(descriptor.get(), F_GETFL);
  return flags >= 0 && ::fcntl(descriptor.get(), F_SETFL, flags | O_NONBLOCK) == 0;
}

// Wakes a poll when the caller cancels: readable from the moment a stop is requested.
class CancellationWake {
 public:
  explicit CancellationWake(const CancellationToken& cancellation)
      : descriptor_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
        callback_(cancellation, Signaller{descriptor_.get()}) {}

  [[nodiscard]] int descriptor() const { return descriptor_.get(); }

 private:
  struct Signaller {
    int descriptor;
    void operator()() const {
      const std::uint64_t one = 1;
      [[maybe_unused]] const ssize_t written = ::write(descriptor, &one, sizeof one);
    }
  };
  UniqueFd descriptor_;
  std::stop_callback<Signaller> callback_;
};

}  // namespace

Expected<ProcessRun, ProcessRunnerError> ProcessRun::start(
    const std::vector<std::string>& command,
    const std::optional<std::map<std::string, std::string>>& environment,
    const std::optional<std::string>& currentDirectory, ProcessOutputLimits outputLimits,
    Settings settings) {
  if (command.empty() || command.front().empty()) {
    return Unexpected(ProcessRunnerError::emptyCommand());
  }
  Expected<Pipe, int> output = makePipe();
  Expected<Pipe, int> error = makePipe();
  if (!output || !error) {
    return Unexpected(
        ProcessRunnerError::launchFailed(std::strerror(output ? error.error() : output.error())));
  }
  if (!makeNonBlocking(output->readEnd) || !makeNonBlocking(error->readEnd)) {
    return Unexpected(ProcessRunnerError::launchFailed(pipeSetupFailure));
  }
  Expected<ChildProcess, int> child = ChildProcess::spawn({
      .command = command,
      .environment = environment,
      .currentDirectory = currentDirectory,
      .outputDescriptor = output->writeEnd.get(),
      .errorDescriptor = error->writeEnd.get(),
      .newProcessGroup = settings.newProcessGroup,
      // A daemon that leaves the group for a session of its own still ends with the run.
      .endDescendantsWithIt = true,
  });
  if (!child) {
    return Unexpected(
        ProcessRunnerError::launchFailed(command.front() + ": " + std::strerror(child.error())));
  }
  // Only the child's tree may hold the write ends, so end of file means all its writers are gone.
  output->writeEnd.reset();
  error->writeEnd.reset();
  return ProcessRun(std::move(child).value(), std::move(output->readEnd), std::move(error->readEnd),
                    outputLimits, std::move(settings.procRoot));
}

ProcessRun::ProcessRun(ChildProcess child, UniqueFd output, UniqueFd error,
                       ProcessOutputLimits limits, std::string procRoot)
    : child_(std::move(child)), procRoot_(std::move(procRoot)) {
  output_.descriptor = std::move(output);
  output_.limit = static_cast<std::size_t>(limits.stdoutBytes());
  error_.descriptor = std::move(error);
  error_.limit = static_cast<std::size_t>(limits.stderrBytes());
}

bool ProcessRun::drainOpenStreams() {
  bool saturated = false;
  for (Stream* stream : {&output_, &error_}) {
    if (stream->endOfFile) {
      continue;
    }
    const DrainOutcome outcome = drainAvailableWithSaturation(
        stream->descriptor.get(), stream->bytes, stream->limit, outputLimitExceeded_);
    stream->endOfFile = outcome.endOfFile;
    saturated = saturated || outcome.saturated;
  }
  return saturated;
}

void ProcessRun::waitForActivity(nanoseconds timeout, int wakeDescriptor) {
  std::vector<pollfd> watched;
  for (const Stream* stream : {&output_, &error_}) {
    if (!stream->endOfFile) {
      watched.push_back({.fd = stream->descriptor.get(), .events = POLLIN, .revents = 0});
    }
  }
  if (child_.exitDescriptor() >= 0 && child_.isRunning()) {
    watched.push_back({.fd = child_.exitDescriptor(), .events = POLLIN, .revents = 0});
  }
  if (wakeDescriptor >= 0) {
    watched.push_back({.fd = wakeDescriptor, .events = POLLIN, .revents = 0});
  }
  const timespec wait{
      .tv_sec = static_cast<time_t>(timeout.count() / 1'000'000'000),
      .tv_nsec = static_cast<long>(timeout.count() % 1'000'000'000),
  };
  ::ppoll(watched.data(), watched.size(), &wait, nullptr);
}

bool ProcessRun::bothStreamsEnded() const {
  return output_.endOfFile && error_.endOfFile;
}

ProcessRunResult ProcessRun::pollSynchronously(double timeout,
                                               const std::function<bool()>& isCancelled) {
  return poll(Form::synchronous, timeout, [&] { return isCancelled && isCancelled(); });
}

ProcessRunResult ProcessRun::pollAsynchronously(double timeout,
                                                const CancellationToken& cancellation) {
  const CancellationWake wake(cancellation);
  return poll(
      Form::asynchronous, timeout, [&] { return cancellation.stop_requested(); },
      wake.descriptor());
}

ProcessRunResult ProcessRun::poll(Form form, double timeout,
                                  const std::function<bool()>& isCancelled, int wakeDescriptor) {
  const nanoseconds deadline = now() + timeoutDuration(timeout);
  for (;;) {
    const bool saturated = drainOpenStreams();
    // A stop asked for before the end was seen wins, so a caller that gave up never gets an answer.
    if (isCancelled()) {
      return stopAndFinish(form, Ending::cancelled);
    }
    // A child that has exited while a descendant still holds a pipe open has not completed.
    if (!child_.isRunning() && bothStreamsEnded()) {
      return finish(Ending::completed);
    }
    const nanoseconds left = deadline - now();
    if (left <= 0ns) {
      return stopAndFinish(form, Ending::timedOut);
    }
    if (!saturated) {
      waitForActivity(std::min(left, pollWait(form)), wakeDescriptor);
    }
  }
}

void ProcessRun::signalTree(int signalNumber) {
  if (child_.ownsProcessGroup()) {
    child_.signalGroup(signalNumber);
  } else if (child_.isRunning()) {
    ProcessTree::signalDescendants(child_.pid(), signalNumber, procRoot_);
  }
  child_.signalOrphanedDescendants(signalNumber);
  if (child_.isRunning()) {
    child_.signal(signalNumber);
  }
}

void ProcessRun::stopProcessTree(Form form) {
  signalTree(SIGTERM);
  child_.waitForExit(terminateGrace);
  // The group is killed even when its leader has gone: a descendant may still hold a pipe.
  signalTree(SIGKILL);
  if (form == Form::synchronous) {
    child_.waitForExit(killGrace);
  }
}

void ProcessRun::graceDrain(Form form) {
  const nanoseconds deadline = now() + drainGrace;
  for (;;) {
    const bool saturated = drainOpenStreams();
    const nanoseconds left = deadline - now();
    if (bothStreamsEnded() || left <= 0ns) {
      return;
    }
    if (!saturated) {
      waitForActivity(std::min(left, pollWait(form)));
    }
  }
}

ProcessRunResult ProcessRun::stopAndFinish(Form form, Ending ending) {
  stopProcessTree(form);
  graceDrain(form);
  return finish(ending);
}

ProcessRunResult ProcessRun::finish(Ending ending) {
  output_.descriptor.reset();
  error_.descriptor.reset();
  // What the command left running in its group (a background job with its output elsewhere)
  // goes with it; the unreaped leader keeps the group's id reserved until now.
  child_.signalGroup(SIGKILL);
  ProcessRunResult result;
  if (const std::optional<ChildProcess::Termination> end = child_.termination()) {
    result.exitCode = end->exitCode;
    result.terminationSignal = end->signal;
  }
  result.stdout = std::move(output_.bytes);
  result.stderr = std::move(error_.bytes);
  result.timedOut = ending == Ending::timedOut;
  result.wasCancelled = ending == Ending::cancelled;
  result.outputLimitExceeded = outputLimitExceeded_;
  return result;
}

}  // namespace corvane::Detail
