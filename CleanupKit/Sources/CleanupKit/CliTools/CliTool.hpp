// One command-line tool as the tool inventory found it: its channel, the files of its program, the
// folders where it keeps data, the launch agents that start it and, for a hand-installed program,
// the identity evidence of its command entries. Plain values, copied freely between threads; the
// software screens, the orphan scanners and the AI tool inventory all read these fields.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <CleanupKit/CliTools/CliManualEntryEvidence.hpp>
#include <CleanupKit/CliTools/CliToolChannel.hpp>

namespace corvane {

// One folder in which a tool keeps data.
struct CliDataDir {
  std::string path;
  // Measured size; 0 when the inventory ran without sizes.
  std::uint64_t bytes = 0;
  // What the folder holds ("sessions / settings"), shown before removal.
  std::string riskNote;

  [[nodiscard]] const std::string& id() const { return path; }
  friend bool operator==(const CliDataDir&, const CliDataDir&) = default;
};

// One per-user launch agent (a LaunchAgents property list or a systemd user unit) attributed to a
// tool.
struct CliLaunchAgentInfo {
  // The property list's "Label", or the unit's name without ".service".
  std::string label;
  // The property list's or the unit file's absolute path.
  std::string plistPath;
  // The agent had a running process when the inventory ran.
  bool running = false;

  [[nodiscard]] const std::string& id() const { return label; }
  friend bool operator==(const CliLaunchAgentInfo&, const CliLaunchAgentInfo&) = default;
};

// One command-line tool. Build it with designated initializers in field order; the evidence map is
// empty unless the inventory assigns it.
struct CliTool {
  // Stable within one inventory result: the merge key of the tool ("product:claude",
  // "npm:@scope/name", "standalone:name:device:inode", "data:.kimi").
  std::string id;
  std::string displayName;
  CliToolChannel channel = CliToolChannel::unknown;
  // The package manager's package name, or a hand-installed program's command name.
  std::string packageId;
  // Absolute paths of the program's own files and folders.
  std::vector<std::string> programPaths;
  std::uint64_t programBytes = 0;
  std::vector<CliDataDir> dataDirs;
  std::vector<CliLaunchAgentInfo> agents;
  // Names of the commands the tool provides.
  std::vector<std::string> bins;
  // Never offered for removal; listed last.
  bool isProtected = false;
  // The line shown with the tool (for npm packages and hand-installed programs, their path).
  std::string detail;
  // For a hand-installed program: the evidence of each entry path, keyed by the standardized path.
  std::map<std::string, CliManualEntryEvidence> manualEntryEvidence;

  // Equality takes all twelve fields, lists in order.
  friend bool operator==(const CliTool&, const CliTool&) = default;

  // Sum of the data folders' bytes, wrapping modulo 2^64.
  [[nodiscard]] std::uint64_t dataBytes() const;
  // programBytes + dataBytes, wrapping modulo 2^64.
  [[nodiscard]] std::uint64_t totalBytes() const;
  // At least one agent is running.
  [[nodiscard]] bool isRunning() const;
  // The three sizes as file-size texts ("Zero KB", "12 KB", "1.5 MB").
  [[nodiscard]] std::string formattedProgramSize() const;
  [[nodiscard]] std::string formattedDataSize() const;
  [[nodiscard]] std::string formattedTotalSize() const;
};

}  // namespace corvane

template <>
struct std::hash<corvane::CliDataDir> {
  std::size_t operator()(const corvane::CliDataDir& dataDir) const noexcept;
};

template <>
struct std::hash<corvane::CliLaunchAgentInfo> {
  std::size_t operator()(const corvane::CliLaunchAgentInfo& agent) const noexcept;
};

template <>
struct std::hash<corvane::CliTool> {
  std::size_t operator()(const corvane::CliTool& tool) const noexcept;
};
