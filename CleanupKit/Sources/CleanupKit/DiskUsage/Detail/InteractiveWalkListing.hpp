// The private working lists of the interactive scan's workers, shared by the two source files of
// the coordinator.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <CleanupKit/DiskUsage/Detail/InteractiveWalkCoordinator.hpp>

namespace corvane::Detail {

// What the listing of one folder hands to its booking. Each worker reuses one, so its lists keep
// their capacity from folder to folder.
struct InteractiveWalkCoordinator::Listing {
  std::int64_t entriesRead = 0;
  std::uint64_t ownAllocated = 0;
  std::uint64_t ownLogical = 0;
  std::uint64_t ownHardLinkElsewhere = 0;
  std::vector<DiskUsageNode> kept;
  std::vector<DiskUsageNode> small;
  bool omitted = false;
  DiskScanIssueSet localIssues;
  std::vector<SubdirectoryEntry> subdirs;
  std::vector<DiskUsageNode> files;
  // Kept from folder to folder for its capacity; the booking takes a copy of exactly its size.
  DiskUsageChildPaths childPaths;

  // Gathers the kept and small nodes into one list of exactly their size, which the final
  // snapshot takes over whole, and lists the child paths, on the worker's own time rather than in
  // the single-threaded final step.
  void prepareHandOver() {
    files.reserve(kept.size() + small.size());
    for (const SubdirectoryEntry& subdirectory : subdirs) {
      childPaths.push_back(subdirectory.path);
    }
    for (std::vector<DiskUsageNode>* retained : {&kept, &small}) {
      for (DiskUsageNode& file : *retained) {
        childPaths.push_back(file.path);
        files.push_back(std::move(file));
      }
    }
  }

  void reset() {
    entriesRead = 0;
    ownAllocated = 0;
    ownLogical = 0;
    ownHardLinkElsewhere = 0;
    kept.clear();
    small.clear();
    omitted = false;
    localIssues = {};
    subdirs.clear();
    files = {};
    childPaths.clear();
  }
};

// What one worker owns for its whole life.
struct InteractiveWalkCoordinator::Worker {
  // The worker's number with the scheduler.
  std::size_t index = 0;
  std::unique_ptr<std::byte[]> buffer = std::make_unique_for_overwrite<std::byte[]>(bufferSize);
  std::vector<ParsedEntry> entries;
  Listing listing;
  // The subfolders of the folder being booked that are to be listed.
  std::vector<DirTask> madeTasks;
};

}  // namespace corvane::Detail
