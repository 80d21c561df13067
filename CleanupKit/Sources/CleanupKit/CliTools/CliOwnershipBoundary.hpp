// Which files on disk really belong to a command-line tool, asked before anything of the tool is
// touched: the program locations the tool owns, whether a launch agent is the tool's own, and
// whether a command link in a personal command folder points into the tool. Stateless and
// read-only; the file system may change right after any answer, so every destructive caller
// revalidates with the file boundary immediately before it moves anything.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <CleanupKit/CliTools/CliTool.hpp>
#include <CleanupKit/Execution/UninstallFileBoundary.hpp>
#include <PlatformKit/PlatformContext.hpp>

namespace corvane::CliOwnershipBoundary {

// The code of every refusal of `validateAgent` other than a failed snapshot.
inline constexpr std::string_view agentOwnerChanged = "cli_agent_owner_changed";

// The two personal command folders of `home` ("/.local/bin", "/bin"), standardized. Shared by many
// tools: neither ever belongs to one as a whole.
[[nodiscard]] std::vector<std::string> binRoots(std::string_view home);

// The resolved program roots of `tool`, in the order of its program paths (repeats possible). A
// bin root itself never counts; an entry inside one counts only as a regular file whose captured
// evidence still matches (its resolved path is the root); any other path counts unless it is a
// symbolic link (or its evidence went stale), resolved with `PathGate::normalize`.
[[nodiscard]] std::vector<std::string> programRoots(const CliTool& tool, std::string_view home);

// The snapshot of the agent's file when it is the tool's own: a regular file of the current user
// directly in home + "/Library/LaunchAgents" with the extension "plist" (or in the systemd user
// folder of `context` with "service"), whose label is `agent.label` and whose program, or for an
// interpreter the script it runs, lies under one of the tool's program roots. Otherwise fails with
// "cli_agent_owner_changed" and the agent's path as given, or with the snapshot's own failure.
[[nodiscard]] UninstallFileBoundary::Outcome<UninstallFileBoundary::Snapshot> validateAgent(
    const CliLaunchAgentInfo& agent, const CliTool& tool, std::string_view home,
    const PlatformContext& context);

// The shim is a symbolic link whose final target lies under one of the tool's program roots.
[[nodiscard]] bool validateShim(std::string_view shim, const CliTool& tool, std::string_view home);

}  // namespace corvane::CliOwnershipBoundary
