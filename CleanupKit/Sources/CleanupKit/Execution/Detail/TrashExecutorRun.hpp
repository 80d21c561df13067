// The state of one Trash executor run that its steps share: what was loaded once for the run and
// what one item has come to.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <CleanupKit/Execution/TrashExecutor.hpp>

namespace corvane {

struct TrashExecutor::RunInputs {
  CancellationToken cancellation;
  CancellationCheck isCancelled;
  // Loaded only when an orphan item takes part; absent otherwise.
  std::optional<std::vector<InstalledApp>> installedApps;
  std::vector<ContainerOwnership> containers;
  // The home with every link resolved, against which physical locations are judged.
  std::string resolvedHome;
};

struct TrashExecutor::ItemOutcome {
  std::vector<std::string> succeededPaths;
  std::vector<std::string> failedPaths;
  std::uint64_t movedToTrashBytes = 0;
  std::uint64_t freedBytes = 0;
  std::vector<std::string> errors;
  std::vector<CleanupFailure> failures;
  // Failed paths that already carry a failure record.
  std::set<std::string> recordedPaths;
  std::size_t removedPaths = 0;
  std::size_t recycledPaths = 0;
};

}  // namespace corvane
