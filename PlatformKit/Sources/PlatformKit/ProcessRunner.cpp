/*
 * Offers one run in two forms, blocking and on a thread of its own. Both start the command through
 * ProcessRun::start, hand back a start failure as the error, and otherwise poll the started run
 * until it yields a result. They differ in the polling method and in how a caller cancels.
 */
#include <utility>

#include <PlatformKit/Detail/ProcessRun.hpp>
#include <PlatformKit/ProcessRunner.hpp>

namespace corvane::ProcessRunner {

Outcome runSync(const std::vector<std::string>& command,
                const std::optional<Environment>& environment,
                const std::optional<std::string>& currentDirectory, double timeout,
                ProcessOutputLimits outputLimits, const std::function<bool()>& isCancelled) {
  Expected<Detail::ProcessRun, ProcessRunnerError> run =
      Detail::ProcessRun::start(command, environment, currentDirectory, outputLimits, {});
  if (!run) {
    return Unexpected(run.error());
  }
  return run->pollSynchronously(timeout, isCancelled);
}

std::future<Outcome> run(std::vector<std::string> command, std::optional<Environment> environment,
                         std::optional<std::string> currentDirectory, double timeout,
                         ProcessOutputLimits outputLimits, CancellationToken cancellation) {
  // The async policy is needed because the default one may defer the run until the future is asked
  // for its result. The arguments are moved into the closure since the run can outlast this call
  // and its parameters.
  return std::async(std::launch::async,
                    [command = std::move(command), environment = std::move(environment),
                     currentDirectory = std::move(currentDirectory), timeout, outputLimits,
                     cancellation = std::move(cancellation)]() -> Outcome {
                      Expected<Detail::ProcessRun, ProcessRunnerError> run =
                          Detail::ProcessRun::start(command, environment, currentDirectory,
                                                    outputLimits, {});
                      if (!run) {
                        return Unexpected(run.error());
                      }
                      return run->pollAsynchronously(timeout, cancellation);
                    });
}

}  // namespace corvane::ProcessRunner
