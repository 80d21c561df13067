// What every AI tool data inventory returns: its candidates, the issue codes that tell the page
// the scan was partial or a store could not be read, and when it scanned.
#pragma once

#include <string>
#include <vector>

#include <CleanupKit/AITools/AICleanupCandidate.hpp>
#include <PlatformKit/Clock.hpp>

namespace corvane {

struct AICleanupInventory {
  std::vector<AICleanupCandidate> candidates;
  std::vector<std::string> issues;
  Clock::WallTime scannedAt;

  friend bool operator==(const AICleanupInventory&, const AICleanupInventory&) = default;
};

}  // namespace corvane
