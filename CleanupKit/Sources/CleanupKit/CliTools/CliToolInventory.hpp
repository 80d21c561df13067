// The list of command-line tools installed on the machine: global npm packages, Homebrew formulae,
// uv tools and programs installed by hand under the home folder, each with its launch agents and
// data folders. Stateless: every call runs every discovery again. The software service lists it
// with sizes; the orphan scanners and the Trash executor ask for it without sizes.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <CleanupKit/CliTools/CliTool.hpp>
#include <CleanupKit/CliTools/CliToolCommands.hpp>
#include <CleanupKit/CliTools/CliToolEnvironment.hpp>

namespace corvane::CliToolInventory {

// The progress tokens, reported in this order; the interface translates them.
inline constexpr std::string_view stageNpm = "scan.stage.npm";
inline constexpr std::string_view stageBrew = "scan.stage.brew";
inline constexpr std::string_view stageUv = "scan.stage.uv";
inline constexpr std::string_view stageManual = "scan.stage.manual";
inline constexpr std::string_view stageVerify = "scan.stage.verify";

using StageHandler = std::function<void(std::string_view)>;
using BatchHandler = std::function<void(const std::vector<CliTool>&)>;

// Runs the npm, Homebrew, uv and hand-installed discoveries in that order, folding records of one
// tool into one, then attaches launch agents and data folders and returns the tools that still
// exist on disk in display order, each with a distinct id.
// - computeSize: measure programs and data folders; otherwise every size stays 0.
// - onStage: the stage token, just before each stage.
// - onBatch: after each of the four discovery stages, the tools known so far (not sorted), also
//   when there are none.
// - isCancelled: polled before the first stage, before each record is merged, after each batch and
//   after each attach pass, and by the commands and size walks; true makes the call return an
//   empty list, whatever was delivered before.
// Blocks while commands run (seconds): call it off the main thread. The callbacks run on the
// calling thread. Never fails: whatever cannot be listed is missing from the result.
[[nodiscard]] std::vector<CliTool> fetchAll(bool computeSize, const StageHandler& onStage,
                                            const BatchHandler& onBatch,
                                            const CancellationCheck& isCancelled,
                                            const CliToolEnvironment& environment);

// Something of the tool still exists (links followed): a program path, a data folder or an agent
// file. The global packages "npm" and "corepack" are never present.
[[nodiscard]] bool isPresentOnDisk(const CliTool& tool);

// Display order: unprotected tools first, then larger totals first, then display names in the
// user's locale ignoring letter case.
[[nodiscard]] bool comesBefore(const CliTool& left, const CliTool& right);

}  // namespace corvane::CliToolInventory
