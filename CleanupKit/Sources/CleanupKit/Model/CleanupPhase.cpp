/*
 * Tells busy phases by the variant's case alone, ignoring progress.
 */
#include <CleanupKit/Model/CleanupPhase.hpp>

namespace corvane {

bool CleanupPhase::isBusy() const {
  return std::holds_alternative<Scanning>(state) || std::holds_alternative<Cleaning>(state);
}

}  // namespace corvane
