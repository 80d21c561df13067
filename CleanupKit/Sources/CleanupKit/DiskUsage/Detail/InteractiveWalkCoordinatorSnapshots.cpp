// Turning the interactive scan's records into snapshots: the bounded live picture of each
// progress report, the returned snapshot with totals, issue propagation and pruning, and the
// final report.

#include <algorithm>

#include <CleanupKit/DiskUsage/Detail/InteractiveWalkCoordinator.hpp>

namespace corvane::Detail {
namespace {

// Records shallower than this show their children in live reports.
constexpr std::int64_t liveDepth = 4;
constexpr std::size_t liveRootDirectories = 64;
constexpr std::size_t liveDirectories = 28;
constexpr std::size_t liveRootFiles = 48;
constexpr std::size_t liveFiles = 16;
constexpr std::size_t liveSeedChildren = 24;
constexpr std::size_t liveMapCapacity = 512;

}  // namespace

DiskUsageProgress InteractiveWalkCoordinator::makeLockedProgress(
    const std::string& currentPath) const {
  DiskUsageProgress progress{
      totalEntries_, currentPath, {root_.path, {}, std::chrono::system_clock::now(), 0}};
  // The previous report's size is the best guess of this one's.
  progress.snapshot.nodes.reserve(std::max(liveMapCapacity, lastLiveNodeCount_));
  if (!dirRecords_.empty()) {
    buildLiveSubtree(0, progress.snapshot.nodes);
  }
  lastLiveNodeCount_ = progress.snapshot.nodes.size();
  return progress;
}

void InteractiveWalkCoordinator::buildLiveSubtree(std::int64_t recordIndex,
                                                  DiskUsageNodeMap& nodes) const {
  const DirRecord& record = dirRecords_[recordIndex];
  if (const auto seed = mountedSeedsByPath_.find(record.path); seed != mountedSeedsByPath_.end()) {
    copyShallowSeedSubtree(*seed->second, record.path, std::max<std::int64_t>(2, 5 - record.depth),
                           nodes);
    return;
  }
  std::vector<std::string> children;
  if (record.depth < liveDepth) {
    const bool isRoot = recordIndex == 0;
    std::vector<std::int64_t> directories;
    for (const std::int64_t child : record.childDirIndices) {
      if (isRoot || dirRecords_[child].liveAllocatedBytes != 0) {
        directories.push_back(child);
      }
    }
    const std::size_t directoryLimit = isRoot ? liveRootDirectories : liveDirectories;
    if (directories.size() > directoryLimit) {
      std::stable_sort(directories.begin(), directories.end(), [&](std::int64_t a, std::int64_t b) {
        return dirRecords_[a].liveAllocatedBytes > dirRecords_[b].liveAllocatedBytes;
      });
      directories.resize(directoryLimit);
    }
    for (const std::int64_t child : directories) {
      buildLiveSubtree(child, nodes);
      children.push_back(dirRecords_[child].path);
    }

    std::vector<const DiskUsageNode*> files;
    for (std::size_t position = record.childDirIndices.size(); position < record.childPaths.size();
         ++position) {
      const auto file = record.retainedFiles.find(record.childPaths[position]);
      if (file != record.retainedFiles.end() && (isRoot || file->second.allocatedBytes != 0)) {
        files.push_back(&file->second);
      }
    }
    const std::size_t fileLimit = isRoot ? liveRootFiles : liveFiles;
    if (files.size() > fileLimit) {
      std::stable_sort(files.begin(), files.end(),
                       [](const DiskUsageNode* a, const DiskUsageNode* b) {
                         return a->allocatedBytes > b->allocatedBytes;
                       });
      files.resize(fileLimit);
    }
    for (const DiskUsageNode* file : files) {
      DiskUsageNode shown = *file;
      shown.issues.insert(DiskScanIssue::inProgress);
      children.push_back(shown.path);
      nodes.insert_or_assign(shown.path, std::move(shown));
    }
  }
  DiskUsageNode node{.path = record.path,
                     .isDirectory = true,
                     .allocatedBytes = record.liveAllocatedBytes,
                     .logicalBytes = record.liveLogicalBytes,
                     .children = std::move(children),
                     .issues = {DiskScanIssue::inProgress}};
  nodes.insert_or_assign(record.path, std::move(node));
}

void InteractiveWalkCoordinator::copyShallowSeedSubtree(const DiskUsageSnapshot& seed,
                                                        const std::string& path,
                                                        std::int64_t remainingDepth,
                                                        DiskUsageNodeMap& nodes) {
  const auto found = seed.nodes.find(path);
  if (found == seed.nodes.end()) {
    return;
  }
  DiskUsageNode copy = found->second;
  copy.children.clear();
  if (remainingDepth > 0 && copy.isDirectory) {
    for (const DiskUsageNode& child : seed.children(path)) {
      if (child.allocatedBytes == 0) {
        continue;
      }
      if (copy.children.size() == liveSeedChildren) {
        break;
      }
      copyShallowSeedSubtree(seed, child.path, remainingDepth - 1, nodes);
      copy.children.push_back(child.path);
    }
  }
  nodes.insert_or_assign(path, std::move(copy));
}

DiskUsageSnapshot InteractiveWalkCoordinator::buildFinalSnapshot(
    MonotonicClock::time_point started) {
  if (wasCancelled_ || cancelled()) {
    dirRecords_.front().issues.insert(DiskScanIssue::cancelled);
    for (DirRecord& record : dirRecords_) {
      if (!record.visited) {
        record.issues.insert(DiskScanIssue::cancelled);
      }
    }
  }
  // Every record comes after its parent, so one backward pass completes each total before it is
  // added to the parent.
  const std::size_t count = dirRecords_.size();
  std::vector<std::uint64_t> allocated(count);
  std::vector<std::uint64_t> logical(count);
  std::vector<std::uint64_t> elsewhere(count);
  for (std::size_t index = 0; index < count; ++index) {
    allocated[index] = dirRecords_[index].ownAllocatedBytes;
    logical[index] = dirRecords_[index].ownLogicalBytes;
    elsewhere[index] = dirRecords_[index].ownHardLinkElsewhere;
  }
  for (std::size_t index = count - 1; index >= 1; --index) {
    const auto parent = static_cast<std::size_t>(dirRecords_[index].parentIndex);
    allocated[parent] += allocated[index];
    logical[parent] += logical[index];
    elsewhere[parent] += elsewhere[index];
    dirRecords_[parent].issues.formUnion(dirRecords_[index].issues);
  }

  const std::int64_t keptDepth = options_.shallowFullRetentionDepth() + 1;
  const auto prunable = [&](std::size_t index) {
    const DirRecord& record = dirRecords_[index];
    return index != 0 && record.depth > keptDepth &&
           allocated[index] < options_.minRetainedChildBytesAfterShallowDepth() &&
           record.issues.empty();
  };

  // Sized for every node up front, so the largest structure of the scan is never rehashed.
  std::size_t nodeCount = 0;
  for (std::size_t index = 0; index < count; ++index) {
    if (!prunable(index)) {
      nodeCount += 1 + dirRecords_[index].retainedFiles.size();
    }
  }
  for (const DiskUsageSnapshot* seed : mountedSeeds_) {
    nodeCount += seed->nodes.size();
  }
  DiskUsageNodeMap nodes;
  nodes.reserve(nodeCount);
  for (std::size_t index = 0; index < count; ++index) {
    DirRecord& record = dirRecords_[index];
    if (prunable(index)) {
      record = DirRecord{};
      continue;
    }
    // The prepared child paths lead with the directories, in record order; pruned ones go.
    std::vector<std::string> children = std::move(record.childPaths);
    bool leftOutChild = false;
    std::size_t kept = 0;
    for (std::size_t position = 0; position < children.size(); ++position) {
      if (position < record.childDirIndices.size() &&
          prunable(static_cast<std::size_t>(record.childDirIndices[position]))) {
        leftOutChild = true;
        continue;
      }
      if (kept != position) {
        children[kept] = std::move(children[position]);
      }
      ++kept;
    }
    children.resize(kept);
    // Relinks the workers' entries; a path already present (a name listed twice) is replaced.
    nodes.merge(record.retainedFiles);
    for (auto& [path, file] : record.retainedFiles) {
      nodes.insert_or_assign(path, std::move(file));
    }
    DiskUsageNode node{.path = record.path,
                       .isDirectory = true,
                       .allocatedBytes = allocated[index],
                       .logicalBytes = logical[index],
                       .hardLinkBytesCountedElsewhere = elsewhere[index],
                       .children = std::move(children),
                       .issues = record.issues,
                       .hasOmittedSmallChildren = record.hasOmittedSmallChildren || leftOutChild};
    nodes.insert_or_assign(std::move(record.path), std::move(node));
    // What was handed over is released at once, which keeps the peak of the scan low.
    record = DirRecord{.depth = record.depth, .issues = record.issues};
  }
  for (const DiskUsageSnapshot* seed : mountedSeeds_) {
    for (const auto& [path, node] : seed->nodes) {
      nodes.insert_or_assign(path, node);
    }
  }
  return {root_.path, std::move(nodes), std::chrono::system_clock::now(), secondsSince(started)};
}

void InteractiveWalkCoordinator::emitFinalProgress(DiskUsageSnapshot& snapshot) {
  if (!onProgress_ || !snapshot.nodes.contains(snapshot.rootPath)) {
    return;
  }
  // The report lends the finished snapshot instead of copying it; the handler copies what it
  // keeps, and the root's issues and the elapsed time are put back afterwards.
  const std::string rootPath = snapshot.rootPath;
  const DiskScanIssueSet rootIssues = snapshot.nodes.find(rootPath)->second.issues;
  const double elapsed = snapshot.elapsed;
  snapshot.nodes.find(rootPath)->second.issues.insert(DiskScanIssue::inProgress);
  snapshot.elapsed = 0;
  DiskUsageProgress progress{totalEntries_, rootPath, std::move(snapshot)};
  onProgress_(progress);
  snapshot = std::move(progress.snapshot);
  snapshot.nodes.find(rootPath)->second.issues = rootIssues;
  snapshot.elapsed = elapsed;
}

}  // namespace corvane::Detail
