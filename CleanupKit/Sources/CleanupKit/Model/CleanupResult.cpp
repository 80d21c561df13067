/*
 * Picks the changed locations out of a run's failures, keeping duplicates; without any, the list
 * is empty.
 */
#include <CleanupKit/Model/CleanupResult.hpp>

namespace corvane {

std::vector<std::string> CleanupResult::changedPaths() const {
  std::vector<std::string> paths;
  for (const CleanupFailure& failure : failures) {
    if (failure.kind == CleanupFailureKind::changed) {
      paths.push_back(failure.path);
    }
  }
  return paths;
}

}  // namespace corvane
