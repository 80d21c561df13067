// Where the command-line tool inventory finds the machine: the platform context (home folder,
// system root, config folder) and the commands it runs. Every command path is a setting so that
// tests point them at scripts of their own; the defaults are the system's.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <PlatformKit/PlatformContext.hpp>
#include <PlatformKit/ProcessRunner.hpp>

namespace corvane {

struct CliToolEnvironment {
  // The home folder whose tools are listed, the system root under which fixed system folders
  // ("/usr/local/lib/node_modules") are looked up, and the config folder that holds the systemd
  // user units.
  PlatformContext context;
  // Finds Homebrew and uv on the application's own search path.
  std::string whichPath = "/usr/bin/which";
  // Lists running launch agents where launchd exists.
  std::string launchctlPath = "/bin/launchctl";
  // Lists running systemd user services where launchctl does not exist.
  std::string systemctlPath = "/usr/bin/systemctl";
  // Runs "-lc" command lines with the user's profile: "/bin/zsh" or its stand-in.
  std::string loginShellPath;
  // Homebrew's npm of the "node" formula, tried in this order for a Homebrew prefix.
  std::vector<std::string> homebrewNpmPaths = {"/opt/homebrew/opt/node/bin/npm",
                                               "/usr/local/opt/node/bin/npm"};
  // The npm of last resort.
  std::string systemNpmPath = "/usr/bin/npm";

  // The folder of the user's launch agent property lists: home + "/Library/LaunchAgents".
  [[nodiscard]] static std::string launchAgentsFolder(std::string_view home);
  // The folder of the systemd user units of the user whose home is `home`: the context's config
  // folder + "/systemd/user" for the context's own home, else home + "/.config/systemd/user".
  [[nodiscard]] static std::string systemdUserFolder(const PlatformContext& context,
                                                     std::string_view home);

  // The variables every command of the inventory and of a scan runs with: `variables` (this
  // process's environment when absent) with the tools' own logs, update checks, telemetry and
  // caches switched off, so that listing tools leaves the user's folders as they were. npm makes
  // its cache folder on every start, so it is pointed at the context's temporary folder, where it
  // writes nothing with its logs off.
  [[nodiscard]] static ProcessRunner::Environment quietVariables(
      const PlatformContext& context,
      std::optional<ProcessRunner::Environment> variables = std::nullopt);
  // This process's environment.
  [[nodiscard]] static ProcessRunner::Environment inheritedVariables();

  // The system's commands for `context`, with the login shell resolved now.
  [[nodiscard]] static CliToolEnvironment forContext(const PlatformContext& context);
};

}  // namespace corvane
