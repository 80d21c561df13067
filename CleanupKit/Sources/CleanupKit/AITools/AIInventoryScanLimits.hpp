// The budget of one conversation or worktree inventory scan. Each inventory picks its own values;
// nothing is defaulted or clamped here.
#pragma once

#include <cstdint>

namespace corvane {

struct AIInventoryScanLimits {
  // Directory entries that all listings of the scan may read together.
  std::int64_t maxEntries;
  // Regular files that the scan may capture.
  std::int64_t maxFiles;
  // Seconds on the monotonic clock from the start of the scan; a negative value counts as 0.
  double maxSeconds;

  friend bool operator==(const AIInventoryScanLimits&, const AIInventoryScanLimits&) = default;
};

}  // namespace corvane
