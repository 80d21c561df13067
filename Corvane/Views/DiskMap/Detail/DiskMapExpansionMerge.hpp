// Folds the rescan of one opened folder into the map shown. The rescan is depth limited: folders
// deeper than its limit come back with no bytes and every folder above them, up to the opened
// one, as a lower bound. A plain merge would replace complete sizes by those lower bounds (the
// opened folder shrinks) and the cache would keep them as complete.
#pragma once

#include <CleanupKit/DiskUsage/DiskUsageSnapshot.hpp>

namespace corvane::DiskMapExpansionMerge {

// `shown` with the nodes of `expanded` replacing or joining its own, except that where the
// expanded node's walk was truncated and the shown node's was not, the shown node keeps its
// sizes and issues, gains the expanded node's child paths and keeps `hasOmittedSmallChildren`
// only when both had it. Root path and elapsed time stay; the date is the expanded scan's.
[[nodiscard]] DiskUsageSnapshot merged(const DiskUsageSnapshot& shown,
                                       const DiskUsageSnapshot& expanded);

}  // namespace corvane::DiskMapExpansionMerge
