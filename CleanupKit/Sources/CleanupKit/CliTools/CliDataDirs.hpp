// The data folders that command-line tools keep under the home folder, and the pass that gives
// each tool of the working collection the folders that belong to it. A folder that no tool claims
// becomes a tool of its own, so leftovers of removed tools stay visible.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include <CleanupKit/CliTools/CliToolCommands.hpp>
#include <CleanupKit/CliTools/MutableTool.hpp>

namespace corvane::CliToolInventory {

// One known data folder: the package ids and names that own it, its path relative to the home
// folder and what it holds.
struct DataDirFingerprint {
  std::vector<std::string_view> keys;
  std::string_view relativePath;
  std::string_view riskNote;
};

// The eleven known data folders, in the order the pass visits them.
[[nodiscard]] const std::vector<DataDirFingerprint>& dataDirFingerprints();

// For each known folder that exists under `home`, in table order: measured once when
// `computeSize`, then given to every tool that owns it (a standalone program whose package id
// equals a key in any letter case; any other tool whose tool text contains a key) unless the tool
// already has that path; a folder no tool owns is stored as the tool "data:" + relative path.
// Later rows see the tools that earlier rows added.
void attachDataDirs(ToolMap& tools, bool computeSize, std::string_view home,
                    const CancellationCheck& isCancelled = {});

// A tool's text for matching: package id, display name and commands, lower-cased and separated
// by spaces.
[[nodiscard]] std::string toolText(const CliTool& tool);

}  // namespace corvane::CliToolInventory
