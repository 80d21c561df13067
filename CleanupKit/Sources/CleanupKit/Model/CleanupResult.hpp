// The outcome of one Trash or uninstall run. Every executor returns one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <CleanupKit/Model/CleanupFailure.hpp>

namespace corvane {

struct CleanupResult {
  // One record per location that was not cleaned; executors append.
  std::vector<CleanupFailure> failures;
  // Bytes removed for good (items that already lay in the Trash).
  std::uint64_t freedBytes = 0;
  std::uint64_t movedToTrashBytes = 0;
  // Items cleaned completely.
  std::int64_t cleanedCount = 0;
  // One readable line per location that was not cleaned.
  std::vector<std::string> errors;
  // The primary path of every item cleaned completely.
  std::vector<std::string> trashedPaths;
  // Every location, primary or extra, that was cleaned.
  std::vector<std::string> succeededPaths;
  std::vector<std::string> failedPaths;
  // A running application must be force-quit before the run can complete.
  bool requiresForceQuit = false;

  // The path of every failure of kind `changed`, in order.
  [[nodiscard]] std::vector<std::string> changedPaths() const;
};

}  // namespace corvane
