// Stopping one launch agent: proof of ownership, the stop commands with a re-check before each
// later one, and the move of its file to the Trash.
#include <algorithm>
#include <unistd.h>

#include <CleanupKit/CliTools/CliAgentDefinition.hpp>
#include <CleanupKit/CliTools/CliOwnershipBoundary.hpp>
#include <CleanupKit/CliTools/CliUninstallExecutor.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane {
namespace {

// Stops one launch agent and moves its definition file to the Trash, through launchctl for a
// property list or systemctl for a systemd unit. Each manager has a list of stop commands, tried
// in order until one exits with 0. Ownership is proven before the first command, and again before
// each later one and before the move, because files can change while a command runs. The snapshot
// from the first proof is the one handed to the move.
struct StopCommand {
  std::vector<std::string> arguments;
  std::string step;
};

// The dot belongs to the compared suffix, so a file name that merely ends in the same letters is
// not taken for a unit.
bool isSystemdUnit(const CliLaunchAgentInfo& agent) {
  return agent.plistPath.ends_with("." + std::string(CliAgentDefinition::systemdUnitExtension));
}

// The unit's name follows "--", so a name beginning with "-" is never taken as an option.
std::vector<StopCommand> systemdCommands(const CliLaunchAgentInfo& agent,
                                         const std::string& systemctl) {
  const std::string unit =
      agent.label + "." + std::string(CliAgentDefinition::systemdUnitExtension);
  return {
      {{systemctl, "--user", "disable", "--now", "--", unit},
       "systemctl --user disable --now " + agent.label},
      {{systemctl, "--user", "stop", "--", unit}, "systemctl --user stop " + agent.label},
  };
}

std::vector<StopCommand> launchdCommands(const CliLaunchAgentInfo& agent,
                                         const std::string& launchctl) {
  // For user id 501 the domain is "gui/501", and the second command addresses the job as
  // "gui/501/" plus its label. That form does not need the property list's path.
  const std::string domain = "gui/" + std::to_string(::getuid());
  return {
      {{launchctl, "bootout", domain, agent.plistPath}, "launchctl bootout " + agent.label},
      {{launchctl, "bootout", domain + "/" + agent.label}, "launchctl bootout " + agent.label},
      {{launchctl, "unload", agent.plistPath}, "launchctl unload " + agent.label},
  };
}

}  // namespace

CliUninstallExecutor::AgentOutcome CliUninstallExecutor::stopAndTrashAgent(
    const CliLaunchAgentInfo& agent, const CliTool& tool,
    const std::vector<UninstallFileBoundary::Snapshot>& programSnapshots,
    const CancellationToken& cancellation) const {
  const CliToolEnvironment& environment = configuration_.environment;
  const std::string& home = environment.context.homeDirectory;
  const std::string ownerChanged =
      std::string(CliOwnershipBoundary::agentOwnerChanged) + ":" + agent.plistPath;
  // The emptiness test matters because all_of is true for an empty list: without it, an agent
  // whose program has no snapshots would pass as owned.
  const auto ownerHolds = [&] {
    return !programSnapshots.empty() &&
           std::ranges::all_of(programSnapshots, [](const UninstallFileBoundary::Snapshot& s) {
             return UninstallFileBoundary::validate(s).hasValue();
           });
  };
  if (!ownerHolds()) {
    return AgentOutcome{.errors = {ownerChanged}};
  }
  const UninstallFileBoundary::Outcome<UninstallFileBoundary::Snapshot> first =
      CliOwnershipBoundary::validateAgent(agent, tool, home, environment.context);
  if (!first) {
    return AgentOutcome{.errors = {first.error().description()}};
  }
  // Validating again is not enough by itself, since a replaced file could also pass as the tool's.
  // The new item must equal the first one, and the program snapshots must still hold.
  const auto recheck = [&] {
    const auto again = CliOwnershipBoundary::validateAgent(agent, tool, home, environment.context);
    return again && again->item == first->item && UninstallFileBoundary::validate(*first) &&
           ownerHolds();
  };
  const bool unit = isSystemdUnit(agent);
  const std::vector<StopCommand> commands = unit
                                                ? systemdCommands(agent, environment.systemctlPath)
                                                : launchdCommands(agent, environment.launchctlPath);
  std::optional<std::string> stopStep;
  std::string lastFailure;
  for (std::size_t index = 0; index < commands.size() && !stopStep; ++index) {
    if (index > 0 && !recheck()) {
      return AgentOutcome{.errors = {ownerChanged}};
    }
    const ProcOut out = runCapture(commands[index].arguments, agentCommandTimeout, cancellation);
    // Tested before the status, so a first command ended by cancellation is not read as a refusal
    // that calls for the next command.
    if (index == 0 && cancellation.stop_requested()) {
      return AgentOutcome{.errors = {std::string(cancelledError)}};
    }
    if (out.status == 0) {
      stopStep = commands[index].step;
    }
    // Each attempt overwrites this, so after three failed launchctl commands only the third one's
    // code is reported, ahead of the prefixed agent path.
    lastFailure = out.failureCode;
  }
  if (!stopStep) {
    AgentOutcome failed;
    if (!lastFailure.empty()) {
      failed.errors.push_back(lastFailure);
    }
    failed.errors.push_back(std::string(agentStopFailedPrefix) + agent.plistPath);
    return failed;
  }
  // The agent is already stopped here. If the proof fails now, the file stays where it is and the
  // result carries both the stop step and the error.
  if (!recheck()) {
    return AgentOutcome{.steps = {*stopStep}, .errors = {ownerChanged}, .stopped = true};
  }
  const TrashOutcome moved = trashPath(agent.plistPath, 0, *first, cancellation);
  // Reloading makes sense only once the unit file has left its folder, so a failed move skips it.
  if (unit && !moved.trashed.empty()) {
    // The manager still knows the unit until it reloads; its answer changes nothing here.
    (void)runCapture({environment.systemctlPath, "--user", "daemon-reload"}, agentCommandTimeout,
                     cancellation);
  }
  // A failed move still reports the agent as stopped, with the move's errors beside the stop step.
  AgentOutcome outcome{
      .steps = {*stopStep}, .errors = moved.errors, .trashed = moved.trashed, .stopped = true};
  outcome.steps.insert(outcome.steps.end(), moved.steps.begin(), moved.steps.end());
  return outcome;
}

}  // namespace corvane
