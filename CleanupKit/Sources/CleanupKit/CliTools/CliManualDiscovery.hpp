// Finds command-line tools that no package manager owns: programs in the two personal command
// folders (home + "/.local/bin" and home + "/bin") and tools that live in a hidden vendor folder
// of their own directly under the home folder (".bun", ".codex"). A single-file program is listed
// only when the identity evidence of the file and of its command entry can be captured, so that a
// later removal can prove that nothing changed.
#pragma once

#include <string_view>
#include <vector>

#include <CleanupKit/CliTools/CliToolCommands.hpp>
#include <CleanupKit/CliTools/MutableTool.hpp>

namespace corvane::CliToolInventory {

// The home folder's hidden folders that many programs share; a link into one of them never makes
// the whole folder a tool's program.
inline constexpr std::string_view sharedHomeFolders[] = {".config", ".local", ".cache",
                                                         ".ssh",    ".gnupg", ".var"};

// The records of hand-installed tools under `home`, in the order found, all of channel manual:
// standalone programs (with their evidence and standalone key), vendor tools reached through a
// command link, and vendor tools of the known data folders that hold an executable in "bin".
// Each vendor tool is produced once. Never fails: whatever cannot be read or proven is skipped.
[[nodiscard]] std::vector<MutableTool> scanVendorHomeCLIs(
    bool computeSize, std::string_view home, const CancellationCheck& isCancelled = {});

}  // namespace corvane::CliToolInventory
