/*
 * Adapts PlatformKit's process runner to the command runner the authorization code calls,
 * translating its outcome field by field.
 */
#include <PlatformKit/ProcessRunner.hpp>
#include <UninstallHelperIPC/ProcessCommandRunner.hpp>

namespace corvane {
namespace {

// pkaction's and pkcheck's output is a few lines; anything longer is not theirs.
const ProcessOutputLimits outputLimits(1 << 20, 1 << 16);

}  // namespace

UninstallHelperAuthorization::CommandRunner processCommandRunner() {
  return [](const std::vector<std::string>& command, double timeoutSeconds,
            const std::function<bool()>& isCancelled)
             -> std::optional<UninstallHelperAuthorization::CommandResult> {
    const ProcessRunner::Outcome outcome = ProcessRunner::runSync(
        command, std::nullopt, std::nullopt, timeoutSeconds, outputLimits, isCancelled);
    // No result at all means the runner gave no outcome; callers treat that as a failure, not as a
    // refusal by the user.
    if (!outcome) {
      return std::nullopt;
    }
    const ProcessRunResult& run = *outcome;
    // A death by signal is given the exit code -1, so whatever `exitCode` held cannot be read as
    // 0, which `authorize` takes for approval.
    return UninstallHelperAuthorization::CommandResult{
        .exitCode = run.terminationSignal != 0 ? -1 : run.exitCode,
        .terminationSignal = run.terminationSignal,
        .timedOut = run.timedOut,
        .wasCancelled = run.wasCancelled,
        .standardOutput = run.stdoutString()};
  };
}

}  // namespace corvane
