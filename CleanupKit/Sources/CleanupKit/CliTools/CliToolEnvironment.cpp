/*
 * Builds the settings and variables that the inventory's commands run with. The quiet set starts
 * from the caller's variables or, when there are none, from a copy of the process environment, and
 * fixed overrides are then laid on top. The folder helpers derive their results from the home and
 * context passed in.
 */
#include <initializer_list>
#include <utility>

#include <CleanupKit/CliTools/CliToolEnvironment.hpp>
#include <PlatformKit/LoginShell.hpp>
#include <PlatformKit/Path.hpp>

extern char** environ;

namespace corvane {

std::string CliToolEnvironment::launchAgentsFolder(std::string_view home) {
  return Path::appendingComponent(home, "Library/LaunchAgents");
}

std::string CliToolEnvironment::systemdUserFolder(const PlatformContext& context,
                                                  std::string_view home) {
  // The context's config folder belongs to its own home only, so another home gets the fixed path.
  // Both sides are standardized so that two spellings of one folder can match.
  if (Path::standardize(home) == Path::standardize(context.homeDirectory)) {
    return Path::appendingComponent(context.configHome, "systemd/user");
  }
  return Path::appendingComponent(home, ".config/systemd/user");
}

ProcessRunner::Environment CliToolEnvironment::inheritedVariables() {
  ProcessRunner::Environment variables;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    // Only the first "=" splits, so "A=b=c" gives A the value "b=c". Entries without one are
    // skipped, and emplace keeps the first of a repeated name.
    if (const std::size_t equals = text.find('='); equals != std::string_view::npos) {
      variables.emplace(std::string(text.substr(0, equals)), std::string(text.substr(equals + 1)));
    }
  }
  return variables;
}

ProcessRunner::Environment CliToolEnvironment::quietVariables(
    const PlatformContext& context, std::optional<ProcessRunner::Environment> variables) {
  ProcessRunner::Environment quiet = variables ? std::move(*variables) : inheritedVariables();
  for (const auto& [name, value] : std::initializer_list<std::pair<const char*, const char*>>{
           {"npm_config_logs_max", "0"},
           {"npm_config_update_notifier", "false"},
           {"npm_config_fund", "false"},
           {"npm_config_audit", "false"},
           {"HOMEBREW_NO_AUTO_UPDATE", "1"},
           {"HOMEBREW_NO_ANALYTICS", "1"},
           {"HOMEBREW_NO_INSTALL_CLEANUP", "1"},
           {"HOMEBREW_NO_ENV_HINTS", "1"},
           {"UV_NO_CACHE", "1"},
           {"GIT_OPTIONAL_LOCKS", "0"},
           {"GIT_TERMINAL_PROMPT", "0"},
       }) {
    // Assignment replaces an inherited value; emplace would let the user's own setting win.
    quiet[name] = value;
  }
  quiet["npm_config_cache"] = context.temporaryDirectory;
  return quiet;
}

CliToolEnvironment CliToolEnvironment::forContext(const PlatformContext& context) {
  CliToolEnvironment environment;
  environment.context = context;
  environment.loginShellPath = LoginShell::resolve();
  return environment;
}

}  // namespace corvane
