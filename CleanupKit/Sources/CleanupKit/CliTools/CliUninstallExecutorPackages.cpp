// Removal through npm, Homebrew and uv: each package manager's own uninstall command.
#include <array>

#include <CleanupKit/CliTools/CliToolCommands.hpp>
#include <CleanupKit/CliTools/CliUninstallExecutor.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/LoginShell.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane {
namespace {

// Removes a tool by running the uninstall command of npm, Homebrew or uv and turning the result
// into steps and one error code. Exit status 0 alone decides success; whether files remain is not
// examined here. npm needs the most preparation: the prefix is derived from the package folder, an
// npm binary is chosen to suit it, and a failed direct run is repeated through the login shell.
// Homebrew is located and run directly, while uv runs only through the login shell.
constexpr double prefixProbeTimeout = 5;
// Limits are in seconds and apply to each command, so npm with its retry can take about 240, plus
// up to 20 for four prefix probes.
constexpr double npmTimeout = 120;
constexpr double uvTimeout = 120;
constexpr double brewTimeout = 180;
constexpr std::array<std::string_view, 3> nodeFormulae = {"node@22", "node@20", "node@18"};

using ProgramOutcome = CliUninstallExecutor::ProgramOutcome;

// A package id comes from folder names and command output; one that begins with "-" would reach
// the package manager as an option.
bool looksLikeOption(const std::string& packageId) {
  return packageId.starts_with('-');
}

ProgramOutcome failed(std::vector<std::string> steps, std::string error) {
  return ProgramOutcome{.steps = std::move(steps), .errors = {std::move(error)}, .ok = false};
}

std::string firstNonEmpty(std::initializer_list<std::string_view> codes) {
  for (const std::string_view code : codes) {
    if (!code.empty()) {
      return std::string(code);
    }
  }
  return {};
}

}  // namespace

// For "/usr/local/lib/node_modules/@scope/pkg" the walk climbs two levels to "node_modules", sees
// that its parent is "lib" and returns "/usr/local". For "/x/node_modules/pkg" it returns "/x".
std::optional<std::string> CliUninstallExecutor::npmPrefix(std::string_view packagePath) {
  std::string current = Path::standardize(packagePath);
  for (int looked = 1; Path::lastComponent(current) != "node_modules"; ++looked) {
    const std::string parent = Path::deletingLastComponent(current);
    // The file system root is its own parent, so the equality test ends the walk there; the
    // counter ends it in deeper paths.
    if (parent == current || looked >= 8) {
      return std::nullopt;
    }
    current = parent;
  }
  const std::string parent = Path::deletingLastComponent(current);
  return Path::lastComponent(parent) == "lib" ? Path::deletingLastComponent(parent) : parent;
}

std::optional<std::string> CliUninstallExecutor::resolveNpmBinary(
    bool preferHomebrew, const CancellationToken& cancellation) const {
  const CliToolEnvironment& environment = configuration_.environment;
  const CliToolInventory::CancellationCheck isCancelled = cancellationPoll(cancellation);
  if (preferHomebrew) {
    if (const std::optional<std::string> brew =
            CliToolInventory::which("brew", environment, isCancelled)) {
      // The unversioned formula is asked first, then the versioned ones in their listed order; the
      // first with an executable npm wins.
      std::vector<std::string_view> formulae = {"node"};
      formulae.insert(formulae.end(), nodeFormulae.begin(), nodeFormulae.end());
      for (const std::string_view formula : formulae) {
        const ProcOut out =
            runCapture({*brew, "--prefix", std::string(formula)}, prefixProbeTimeout, cancellation);
        if (out.status != 0 || !out.failureCode.empty()) {
          continue;
        }
        // The output ends in a newline that would otherwise become part of the path. Homebrew can
        // print a prefix for a formula that is not installed, so the file itself has to be tested.
        const std::string candidate =
            Path::appendingComponent(Text::trimmingWhitespaceAndNewlines(out.stdout), "bin/npm");
        if (FileSystem::isExecutableFile(candidate)) {
          return candidate;
        }
      }
    }
    // Reached also when brew was not found, or when none of its formulae had an npm.
    for (const std::string& fixed : environment.homebrewNpmPaths) {
      if (FileSystem::isExecutableFile(fixed)) {
        return fixed;
      }
    }
  }
  if (std::optional<std::string> npm = CliToolInventory::which("npm", environment, isCancelled)) {
    return npm;
  }
  if (FileSystem::isExecutableFile(environment.systemNpmPath)) {
    return environment.systemNpmPath;
  }
  return std::nullopt;
}

CliUninstallExecutor::ProgramOutcome CliUninstallExecutor::uninstallNpm(
    const CliTool& tool, const CancellationToken& cancellation) const {
  if (looksLikeOption(tool.packageId)) {
    return failed({}, "npm_failed");
  }
  // Only the first program path determines the prefix, and the emptiness test must precede
  // front(), which is undefined on an empty list.
  const std::optional<std::string> prefix =
      tool.programPaths.empty() ? std::nullopt : npmPrefix(tool.programPaths.front());
  if (!prefix) {
    return failed({}, "npm_prefix");
  }
  const bool preferHomebrew =
      prefix->starts_with("/opt/homebrew") || prefix->starts_with("/usr/local");
  const std::optional<std::string> npm = resolveNpmBinary(preferHomebrew, cancellation);
  if (!npm) {
    return failed({}, "npm_missing");
  }
  const std::string step = "npm uninstall -g " + tool.packageId + " --prefix " + *prefix;
  // The prefix is passed explicitly, so the command works on the folder tree holding this package
  // even when the chosen npm has another default prefix.
  const ProcOut first = runCapture({*npm, "uninstall", "-g", tool.packageId, "--prefix", *prefix},
                                   npmTimeout, cancellation);
  if (first.status == 0) {
    return ProgramOutcome{.steps = {step}, .ok = true};
  }
  // Without this test, cancelling the first run would go on to start the second one.
  if (cancellation.stop_requested()) {
    return failed({step}, std::string(cancelledError));
  }
  // Unlike the argument list above, this text is parsed by a shell, so the id and prefix are
  // quoted to stay single words. npm is named without a path here, leaving the shell to find it,
  // which may give a different binary from the first run.
  const std::string script = "npm uninstall -g " + LoginShell::singleQuoted(tool.packageId) +
                             " --prefix " + LoginShell::singleQuoted(*prefix);
  const ProcOut retry =
      runCapture(LoginShell::command(configuration_.environment.loginShellPath, script), npmTimeout,
                 cancellation);
  if (retry.status == 0) {
    return ProgramOutcome{.steps = {step + " (zsh)"}, .ok = true};
  }
  // The retry's code takes precedence. If it is empty and the first run gave
  // "command_launch_failed", that is reported; the literal at the end ensures that the error is
  // never empty.
  return failed({step}, firstNonEmpty({retry.failureCode, first.failureCode, "npm_failed"}));
}

CliUninstallExecutor::ProgramOutcome CliUninstallExecutor::uninstallBrew(
    const CliTool& tool, const CancellationToken& cancellation) const {
  if (looksLikeOption(tool.packageId)) {
    return failed({}, "brew_failed");
  }
  // Homebrew is looked up first so that its absence gets a code of its own, distinct from a failed
  // uninstall. There is no second attempt through the shell.
  const std::optional<std::string> brew =
      CliToolInventory::which("brew", configuration_.environment, cancellationPoll(cancellation));
  if (!brew) {
    return failed({}, "brew_missing");
  }
  const std::string step = "brew uninstall " + tool.packageId;
  const ProcOut out = runCapture({*brew, "uninstall", tool.packageId}, brewTimeout, cancellation);
  if (out.status == 0) {
    return ProgramOutcome{.steps = {step}, .ok = true};
  }
  return failed({step}, firstNonEmpty({out.failureCode, "brew_failed"}));
}

CliUninstallExecutor::ProgramOutcome CliUninstallExecutor::uninstallUv(
    const CliTool& tool, const CancellationToken& cancellation) const {
  if (looksLikeOption(tool.packageId)) {
    return failed({}, "uv_failed");
  }
  const std::string step = "uv tool uninstall " + tool.packageId;
  // The login shell finds uv, so no lookup comes first, and an absent uv surfaces as a failed
  // command instead of a separate "missing" code as with npm and Homebrew.
  const ProcOut out = runCapture(
      LoginShell::command(configuration_.environment.loginShellPath,
                          "uv tool uninstall " + LoginShell::singleQuoted(tool.packageId)),
      uvTimeout, cancellation);
  if (out.status == 0) {
    return ProgramOutcome{.steps = {step}, .ok = true};
  }
  return failed({step}, firstNonEmpty({out.failureCode, "uv_failed"}));
}

}  // namespace corvane
