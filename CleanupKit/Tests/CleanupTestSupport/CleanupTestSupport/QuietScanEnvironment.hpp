// Pieces of a junk scan environment for a fixture machine: a process view that shows only what a
// test scripts, and no installed applications or command-line tools, so no scan depends on the
// processes or software of the test machine.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <CleanupKit/Guards/CleanupProcessSnapshot.hpp>
#include <CleanupKit/Junk/JunkScanner.hpp>

namespace corvane::testing {

// A process view in which `applications` run, `ps` answers `commandLines`, the running
// executables are `executables` and the Flatpak and Snap applications `sandboxed` run.
inline std::shared_ptr<CleanupProcessSnapshot> scriptedProcessSnapshot(
    std::vector<BrowserProcessIdentity> applications = {}, std::string commandLines = {},
    std::vector<std::string> executables = {}, std::set<SandboxedApp> sandboxed = {}) {
  CleanupProcessSnapshot::Sources sources;
  sources.runningApplications = [applications = std::move(applications)] { return applications; };
  sources.runPS = [lines = std::move(commandLines)](const std::vector<std::string>&) {
    ProcessRunResult result;
    result.exitCode = 0;
    result.stdout.assign(lines.begin(), lines.end());
    return std::optional<ProcessRunResult>(result);
  };
  sources.executablePaths = [executables = std::move(executables)] {
    return std::optional<std::vector<std::string>>(executables);
  };
  sources.sandboxedApplications = [sandboxed = std::move(sandboxed)] {
    return std::optional<std::set<SandboxedApp>>(sandboxed);
  };
  return std::make_shared<CleanupProcessSnapshot>(std::move(sources));
}

// Makes `environment` find no installed applications and no command-line tools.
inline void withoutInventories(JunkScanner::Environment& environment) {
  environment.cliTools = [](const JunkScanner::IsCancelled&, const PlatformContext&) {
    return std::vector<CliTool>{};
  };
  environment.installedApps = [](const JunkScanner::IsCancelled&, const PlatformContext&) {
    return std::vector<InstalledApp>{};
  };
}

}  // namespace corvane::testing
