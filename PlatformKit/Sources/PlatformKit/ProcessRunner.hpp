// The one way the engines start external commands. A command runs in a process group of its own
// with its standard output and standard error captured into capped byte buffers; it is polled
// until it ends, is cancelled or runs out of time, and when it has to be stopped its whole process
// tree gets SIGTERM and, 0.5 s later, SIGKILL, after which the pipes are drained for up to 0.5 s
// more. A time-out or a cancellation is part of the result; only a command that cannot be started
// is an error. Nothing is kept between calls.
#pragma once

#include <functional>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <PlatformKit/Cancellation.hpp>
#include <PlatformKit/Expected.hpp>
#include <PlatformKit/ProcessRunResult.hpp>

namespace corvane::ProcessRunner {

using Environment = std::map<std::string, std::string>;
using Outcome = Expected<ProcessRunResult, ProcessRunnerError>;

// Runs `command` and blocks the calling thread until the run is over; call it off the main
// thread.
// - `command`: the executable's path (used as given, never searched for) and its arguments.
//   Empty, or an empty path: `emptyCommand`, nothing starts. A missing or non-executable file or
//   an unusable `currentDirectory`: `launchFailed` with the system's reason.
// - `environment`: exactly these variables when given; the caller's environment otherwise.
// - `currentDirectory`: the child's working folder when given.
// - `timeout`: seconds on the monotonic clock from the start; 0, negative or NaN allow one poll.
// - `isCancelled`: asked once per poll (about every 50 ms); when it answers true the command is
//   stopped and the result says `wasCancelled`. It wins over a time-out due in the same poll.
// Standard input is /dev/null. Whatever is still running in the command's process group when the
// run ends, on any path, is killed before the command is reaped.
[[nodiscard]] Outcome runSync(const std::vector<std::string>& command,
                              const std::optional<Environment>& environment,
                              const std::optional<std::string>& currentDirectory, double timeout,
                              ProcessOutputLimits outputLimits,
                              const std::function<bool()>& isCancelled = {});

// The same run on a thread of its own, polled every 20 ms and timed on the monotonic clock;
// `cancellation` stops it like `isCancelled` does (a token already stopped still starts the
// command). The future holds the outcome; its destructor waits for the run to end, which a
// cancellation brings about within about a second.
[[nodiscard]] std::future<Outcome> run(std::vector<std::string> command,
                                       std::optional<Environment> environment,
                                       std::optional<std::string> currentDirectory, double timeout,
                                       ProcessOutputLimits outputLimits,
                                       CancellationToken cancellation = {});

}  // namespace corvane::ProcessRunner
