// One run of an external command: the child, its two output pipes and their capture buffers,
// polled until the child completes, is cancelled or runs out of time, and then stopped together
// with its whole process tree (SIGTERM, 0.5 s, SIGKILL) and drained for another 0.5 s. Whatever
// of the tree is left when the run ends, descendants that started sessions of their own
// included, ends with it.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <PlatformKit/Cancellation.hpp>
#include <PlatformKit/ChildProcess.hpp>
#include <PlatformKit/Expected.hpp>
#include <PlatformKit/ProcessRunResult.hpp>
#include <PlatformKit/UniqueFd.hpp>

namespace corvane::Detail {

class ProcessRun {
 public:
  struct Settings {
    // Start the child in a process group of its own; without one, its descendants are found
    // through `procRoot` when it has to be stopped.
    bool newProcessGroup = true;
    std::string procRoot = "/proc";
  };

  // Checks the command, sets up the pipes and starts the child.
  [[nodiscard]] static Expected<ProcessRun, ProcessRunnerError> start(
      const std::vector<std::string>& command,
      const std::optional<std::map<std::string, std::string>>& environment,
      const std::optional<std::string>& currentDirectory, ProcessOutputLimits outputLimits,
      Settings settings);

  // Blocking form: the time-out runs on the wall clock; between polls it waits at most 50 ms, cut
  // short by output or the child's end, and not at all after a drain that found more waiting.
  // `isCancelled` (may be empty) is asked once per poll. Call once.
  [[nodiscard]] ProcessRunResult pollSynchronously(double timeout,
                                                   const std::function<bool()>& isCancelled);

  // Task form: the time-out runs on the monotonic clock; between polls it waits at most 20 ms,
  // cut short by output, the child's end or a cancellation request. Call once.
  [[nodiscard]] ProcessRunResult pollAsynchronously(double timeout,
                                                    const CancellationToken& cancellation);

  // The blocking form polls every 50 ms on the wall clock and waits 0.1 s after SIGKILL; the
  // task form polls every 20 ms on the monotonic clock and does not.
  enum class Form { synchronous, asynchronous };

 private:
  struct Stream {
    UniqueFd descriptor;
    std::size_t limit = 0;
    ProcessRunResult::Bytes bytes;
    bool endOfFile = false;
  };

  ProcessRun(ChildProcess child, UniqueFd output, UniqueFd error, ProcessOutputLimits limits,
             std::string procRoot);

  // Drains each stream not yet at its end, standard output first; true when a drain was saturated.
  bool drainOpenStreams();
  [[nodiscard]] bool bothStreamsEnded() const;
  // Waits up to `timeout` until a stream not yet at its end has output (or ends), the child
  // ends, or `wakeDescriptor` (when given) becomes readable. Waiting on output is what keeps a
  // chatty child from stalling on a full pipe between polls.
  void waitForActivity(std::chrono::nanoseconds timeout, int wakeDescriptor = -1);
  void signalTree(int signalNumber);
  ProcessRunResult poll(Form form, double timeout, const std::function<bool()>& isCancelled,
                        int wakeDescriptor = -1);
  void stopProcessTree(Form form);
  void graceDrain(Form form);
  // Why a run ends.
  enum class Ending { completed, timedOut, cancelled };
  ProcessRunResult finish(Ending ending);
  ProcessRunResult stopAndFinish(Form form, Ending ending);

  ChildProcess child_;
  Stream output_;
  Stream error_;
  bool outputLimitExceeded_ = false;
  std::string procRoot_;
};

}  // namespace corvane::Detail
