/*
 * Raises a walk's limits to their lowest legal values, testing NaN separately because
 * std::max(NaN, 0.0) would return NaN.
 */
#include <algorithm>
#include <cmath>

#include <CleanupKit/DiskUsage/DiskScanBudget.hpp>

namespace corvane {

DiskScanBudget::DiskScanBudget(std::int64_t maxEntries, std::int64_t maxDepth, double maxSeconds)
    : maxEntries_(std::max<std::int64_t>(maxEntries, 1)),
      maxDepth_(std::max<std::int64_t>(maxDepth, 0)),
      maxSeconds_(std::isnan(maxSeconds) ? 0 : std::max(maxSeconds, 0.0)) {}

}  // namespace corvane
