// The outcome of removing one command-line tool: what was done, what failed, and what moved to
// the Trash or was removed by a package manager. The removal never fails as a whole; every
// failure is a code in `errors`, which the interface turns into text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvane {

struct CliUninstallResult {
  // What was done, in order, as log lines.
  std::vector<std::string> steps;
  // Failure codes, each optionally followed by ":" and a path or detail, in the order they arose.
  std::vector<std::string> errors;
  // Paths moved to the Trash (agent property lists, data folders).
  std::vector<std::string> trashedPaths;
  // Bytes removed outright by a package manager.
  std::uint64_t freedBytes = 0;
  std::uint64_t movedToTrashBytes = 0;
  // The program step succeeded and the program's footprint is gone.
  bool programUninstalled = false;
  // Launch agents that a stop command stopped.
  std::int64_t agentsStopped = 0;

  friend bool operator==(const CliUninstallResult&, const CliUninstallResult&) = default;

  [[nodiscard]] bool ok() const { return errors.empty(); }
};

}  // namespace corvane
