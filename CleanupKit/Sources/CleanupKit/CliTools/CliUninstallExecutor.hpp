// Removes one command-line tool the way the user chose: stops its launch agents (launchd property
// lists or systemd user units) and moves their files to the Trash, removes the program through
// the package manager that installed it or moves a hand-installed program's files to the Trash,
// and moves its data folders to the Trash. Every step runs only after the files are proven to
// belong to the tool, and every failure is a code in the result, never an exception.
//
// Stateless beyond its configuration; every call runs on the calling thread and blocks while
// commands run, so call it off the main thread. Cancellation is checked between steps, and a
// running command is stopped by the process runner.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <CleanupKit/CliTools/CliTool.hpp>
#include <CleanupKit/CliTools/CliToolEnvironment.hpp>
#include <CleanupKit/CliTools/CliUninstallOptions.hpp>
#include <CleanupKit/CliTools/CliUninstallResult.hpp>
#include <CleanupKit/Execution/ResourceMutationCoordinator.hpp>
#include <CleanupKit/Execution/UninstallFileBoundary.hpp>
#include <CleanupKit/Guards/AIToolCleanupGuard.hpp>
#include <PlatformKit/Cancellation.hpp>
#include <PlatformKit/NotificationCenter.hpp>

namespace corvane {

class CliUninstallExecutor {
 public:
  // What a removal command returned.
  struct ProcOut {
    // The exit status when not 0; else -1 after a time-out, a cancellation or an output cap, or
    // when the command could not start; else 0.
    std::int32_t status = 0;
    // Standard output as UTF-8 text (empty when it is not valid UTF-8).
    std::string stdout;
    // Empty on success; else a code of `UninstallCommandFailure::code` or
    // "command_launch_failed".
    std::string failureCode;

    friend bool operator==(const ProcOut&, const ProcOut&) = default;
  };

  // The outcome of one Trash move.
  struct TrashOutcome {
    std::vector<std::string> steps;
    std::vector<std::string> errors;
    // The path, when it reached the Trash.
    std::vector<std::string> trashed;
    // The bytes hint, when it reached the Trash.
    std::uint64_t freed = 0;

    friend bool operator==(const TrashOutcome&, const TrashOutcome&) = default;
  };

  // The outcome of a program removal route.
  struct ProgramOutcome {
    std::vector<std::string> steps;
    std::vector<std::string> errors;
    // The package manager (or the hand-installed route) reported success.
    bool ok = false;
    // Paths the hand-installed route moved to the Trash, also when it stopped half way.
    std::vector<std::string> trashed;

    friend bool operator==(const ProgramOutcome&, const ProgramOutcome&) = default;
  };

  // The outcome of stopping one launch agent.
  struct AgentOutcome {
    std::vector<std::string> steps;
    std::vector<std::string> errors;
    std::vector<std::string> trashed;
    // A stop command succeeded.
    bool stopped = false;

    friend bool operator==(const AgentOutcome&, const AgentOutcome&) = default;
  };

  // The program and Trash steps of `execute`, as function values so tests replace them.
  struct Execution {
    std::function<ProgramOutcome(const CliTool&)> removeProgram;
    std::function<bool(const CliTool&)> footprintGone;
    std::function<TrashOutcome(const std::string& path, std::uint64_t bytesHint)> trash;
  };

  // Moves one planned item of a hand-installed program to the Trash.
  using TrashOperation = std::function<TrashOutcome(const UninstallFileBoundary::Snapshot&)>;

  struct Configuration {
    // The home folder (the context's), the system's command paths and the login shell.
    CliToolEnvironment environment;
    ResourceMutationCoordinator* coordinator = nullptr;
    const NotificationCenter* notificationCenter = nullptr;
    AIToolCleanupGuard aiToolCleanupGuard;

    // The shared lease table and notification centre and the live AI tool guard.
    [[nodiscard]] static Configuration live(const CliToolEnvironment& environment);
  };

  // Texts and codes.
  static constexpr std::string_view busyError = "resource_mutation_busy";
  static constexpr std::string_view cancelledError = "cancelled";
  static constexpr std::string_view protectedError = "protected";
  static constexpr std::string_view programStillPresentError = "program_still_present";
  static constexpr std::string_view dataPreservedError = "cli_data_preserved_program_failed";
  static constexpr std::string_view agentStopFailedPrefix = "cli_agent_stop_failed:";
  static constexpr std::string_view protectedDataError = "protected_data";
  static constexpr std::string_view blockedPrefix = "blocked:";
  static constexpr std::string_view launchFailedCode = "command_launch_failed";
  // Each command that stops an agent may run this long (seconds).
  static constexpr double agentCommandTimeout = 15;

  explicit CliUninstallExecutor(Configuration configuration);

  // Leases every path of the tool (program paths, data folders, agent files), runs `execute` with
  // the machine's routes, posts the resource-change notification when anything changed (the lease
  // paths and every moved path not among them) and releases the lease.
  [[nodiscard]] CliUninstallResult uninstall(const CliTool& tool,
                                             const CliUninstallOptions& options,
                                             const CancellationToken& cancellation = {}) const;

  // The ordered steps without lease and notification: agents, program, data folders. Any error
  // after the agents, or a failed program step, leaves the rest in place.
  [[nodiscard]] CliUninstallResult execute(const CliTool& tool, const CliUninstallOptions& options,
                                           const Execution& execution,
                                           const CancellationToken& cancellation = {}) const;

  // Stops one agent after proving it is the tool's own, re-checking between commands, then moves
  // its file to the Trash. A property list: "launchctl bootout" by file, then by label, then
  // "launchctl unload"; a systemd unit: "systemctl --user disable --now", then "stop", and a
  // "daemon-reload" once the unit file is in the Trash.
  [[nodiscard]] AgentOutcome stopAndTrashAgent(
      const CliLaunchAgentInfo& agent, const CliTool& tool,
      const std::vector<UninstallFileBoundary::Snapshot>& programSnapshots,
      const CancellationToken& cancellation = {}) const;

  // Runs `command` (absolute executable path first) with the application's environment and the
  // usual output caps.
  [[nodiscard]] static ProcOut runCapture(const std::vector<std::string>& command, double timeout,
                                          const CancellationToken& cancellation = {});

  // Moves `path` to the Trash after the path gate, the product-data guard, an identity snapshot
  // (`snapshot` when given) and the AI tool guard. A missing path is a step, not an error. A
  // symbolic link moves as itself and is judged where it lies; its target stays.
  [[nodiscard]] TrashOutcome trashPath(
      const std::string& path, std::uint64_t bytesHint,
      const std::optional<UninstallFileBoundary::Snapshot>& snapshot,
      const CancellationToken& cancellation = {}) const;

  // Some error's code (its text before ":") reports a cancelled authorization or a system
  // operation with an unknown outcome: nothing may follow.
  [[nodiscard]] static bool requiresStopping(const std::vector<std::string>& errors);

  // ---- Package managers ----------------------------------------------------------------------

  // The npm global prefix holding the package folder: the parent of the nearest "node_modules"
  // among the path and its seven nearest ancestors, or that parent's parent when it is "lib".
  [[nodiscard]] static std::optional<std::string> npmPrefix(std::string_view packagePath);
  // The npm that belongs to a prefix: with `preferHomebrew`, Homebrew's node formulae and fixed
  // locations first; then npm on the search path; then the system's npm.
  [[nodiscard]] std::optional<std::string> resolveNpmBinary(
      bool preferHomebrew, const CancellationToken& cancellation = {}) const;
  [[nodiscard]] ProgramOutcome uninstallNpm(const CliTool& tool,
                                            const CancellationToken& cancellation = {}) const;
  [[nodiscard]] ProgramOutcome uninstallBrew(const CliTool& tool,
                                             const CancellationToken& cancellation = {}) const;
  [[nodiscard]] ProgramOutcome uninstallUv(const CliTool& tool,
                                           const CancellationToken& cancellation = {}) const;

  // ---- Hand-installed programs -----------------------------------------------------------------

  // The items of a hand-installed program to move, links first: its own program paths and the
  // command entries in the personal command folders that are provably its own. Fails before
  // anything moves when an item is a shared folder, changed, or not provably the tool's.
  [[nodiscard]] static UninstallFileBoundary::Outcome<std::vector<UninstallFileBoundary::Snapshot>>
  manualProgramPlan(const CliTool& tool, std::string_view home);
  // Moves the planned items with `trash`, checking evidence again before each move.
  [[nodiscard]] static ProgramOutcome uninstallManualProgram(
      const CliTool& tool, std::string_view home, const TrashOperation& trash,
      const CancellationToken& cancellation = {});
  // No program path exists any more (links not followed); a path that cannot be examined counts
  // as present.
  [[nodiscard]] static bool programFootprintGone(const CliTool& tool);

 private:
  // The program route of the tool's channel.
  [[nodiscard]] ProgramOutcome removeProgram(const CliTool& tool,
                                             const CancellationToken& cancellation) const;

  Configuration configuration_;
};

}  // namespace corvane
