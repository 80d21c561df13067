// One measured path of a disk usage scan. Directory figures include what was measured below
// them; what could not be measured is recorded in `issues`.
#pragma once

#include <cstdint>
#include <string>

#include <CleanupKit/DiskUsage/DiskScanIssue.hpp>
#include <CleanupKit/DiskUsage/DiskUsageChildPaths.hpp>

namespace corvane {

struct DiskUsageNode {
  // Standardised absolute path; also the node's identity.
  std::string path;
  bool isDirectory = false;
  // Links are never followed: a link is measured as itself.
  bool isSymbolicLink = false;
  // A further hard link to a file whose allocated bytes are counted on another link.
  bool isHardLinkDuplicate = false;
  // 512-byte blocks × 512; for a directory everything measured below it (plus its own blocks
  // where the producing scan counts them).
  std::uint64_t allocatedBytes = 0;
  // Content length; for a directory the sum of what was measured below it.
  std::uint64_t logicalBytes = 0;
  // Allocated bytes of hard-link duplicates at or below the entry.
  std::uint64_t hardLinkBytesCountedElsewhere = 0;
  // Paths of the direct children in the order the scan appended them (not sorted).
  DiskUsageChildPaths children;
  DiskScanIssueSet issues;
  // The directory had entries that count in its figures but have no node of their own.
  bool hasOmittedSmallChildren = false;

  [[nodiscard]] const std::string& id() const { return path; }
  // "/" for the root, otherwise the text after the last "/".
  [[nodiscard]] std::string name() const;
  [[nodiscard]] bool isComplete() const { return issues.empty(); }
  // Part of the tree below the node was never looked at.
  [[nodiscard]] bool hasTruncatedWalk() const { return issues.hasTruncating(); }

  friend bool operator==(const DiskUsageNode&, const DiskUsageNode&) = default;
};

}  // namespace corvane
