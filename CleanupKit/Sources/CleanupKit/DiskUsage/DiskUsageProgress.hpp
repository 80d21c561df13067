// One progress report of a live disk usage scan: how far it got and a partial picture in which
// the nodes still growing carry `inProgress`.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <CleanupKit/DiskUsage/DiskUsageSnapshot.hpp>

namespace corvane {

struct DiskUsageProgress {
  // Directory entries read so far.
  std::int64_t entries = 0;
  // The path the scan has just reached.
  std::string currentPath;
  DiskUsageSnapshot snapshot;

  friend bool operator==(const DiskUsageProgress&, const DiskUsageProgress&) = default;
};

// Receives reports during a scan; it may be called from any thread, and must copy what it keeps.
using DiskUsageProgressHandler = std::function<void(const DiskUsageProgress&)>;

}  // namespace corvane
