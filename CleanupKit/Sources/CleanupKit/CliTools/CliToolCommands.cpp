/*
 * Runs the inventory's external commands and reduces each outcome to text or nothing. The login
 * shell and "which" helpers only build a command line and hand it to runCapture, so the quiet
 * variables, output limits and cancellation check apply to them alike. Size measuring runs no
 * command and goes to AppDataMatchers instead.
 */
#include <CleanupKit/Apps/AppDataMatchers.hpp>
#include <CleanupKit/CliTools/CliToolCommands.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/LoginShell.hpp>
#include <PlatformKit/ProcessRunner.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane::CliToolInventory {

std::optional<std::string> runCapture(const std::vector<std::string>& command, double timeout,
                                      const CliToolEnvironment& environment,
                                      const CancellationCheck& isCancelled) {
  const ProcessRunner::Outcome outcome = ProcessRunner::runSync(
      command, CliToolEnvironment::quietVariables(environment.context), std::nullopt, timeout,
      ProcessOutputLimits(stdoutLimitBytes, stderrLimitBytes), isCancelled);
  // The outcome is tested for presence before it is dereferenced. An absent outcome and an
  // unsuccessful one both become nullopt, so callers cannot tell them apart.
  if (!outcome || !outcome->succeeded()) {
    return std::nullopt;
  }
  return outcome->stdoutString();
}

std::optional<std::string> runLoginShell(std::string_view script, double timeout,
                                         const CliToolEnvironment& environment,
                                         const CancellationCheck& isCancelled) {
  return runCapture(LoginShell::command(environment.loginShellPath, script), timeout, environment,
                    isCancelled);
}

std::optional<std::string> which(std::string_view name, const CliToolEnvironment& environment,
                                 const CancellationCheck& isCancelled) {
  const std::optional<std::string> output =
      runCapture({environment.whichPath, std::string(name)}, 3, environment, isCancelled);
  if (!output) {
    return std::nullopt;
  }
  std::string path = Text::trimmingWhitespaceAndNewlines(*output);
  // Trimming has to come first: "/opt/homebrew/bin/brew\n" names no file until the newline is
  // gone. Relative answers are refused before the disk is asked.
  if (!path.starts_with('/') || !FileSystem::isExecutableFile(path)) {
    return std::nullopt;
  }
  return path;
}

std::uint64_t measuredSize(std::string_view path, const CancellationCheck& isCancelled) {
  return AppDataMatchers::directorySize(path, AppDataMatchers::standardFileCap, isCancelled);
}

}  // namespace corvane::CliToolInventory
