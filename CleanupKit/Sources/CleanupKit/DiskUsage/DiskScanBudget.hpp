// The limits of a bounded walk: entries read, folder levels entered and seconds spent. Immutable;
// the constructor clamps.
#pragma once

#include <cstdint>

namespace corvane {

class DiskScanBudget {
 public:
  // maxEntries below 1 becomes 1, a negative maxDepth 0, a negative or NaN maxSeconds 0.
  DiskScanBudget(std::int64_t maxEntries, std::int64_t maxDepth, double maxSeconds);

  // Most directory entries the whole walk may read ("." and ".." and the root not counted).
  [[nodiscard]] std::int64_t maxEntries() const { return maxEntries_; }
  // The root is listed at depth 0; a folder found at depth d is listed only when d < maxDepth.
  [[nodiscard]] std::int64_t maxDepth() const { return maxDepth_; }
  // Time from the start of the call on the monotonic clock.
  [[nodiscard]] double maxSeconds() const { return maxSeconds_; }

  friend bool operator==(const DiskScanBudget&, const DiskScanBudget&) = default;

 private:
  std::int64_t maxEntries_;
  std::int64_t maxDepth_;
  double maxSeconds_;
};

}  // namespace corvane
