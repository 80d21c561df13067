// Turning the interactive scan's records into snapshots: the bounded live picture of each
// progress report, the returned snapshot with totals, issue propagation and pruning, and the
// final report.

#include <algorithm>

#include <CleanupKit/DiskUsage/Detail/InteractiveWalkCoordinator.hpp>

namespace corvane::Detail {
namespace {

constexpr std::size_t liveRootDirectories = 64;
constexpr std::size_t liveDirectories = 28;
constexpr std::size_t liveRootFiles = 48;
constexpr std::size_t liveFiles = 16;
constexpr std::size_t liveSeedChildren = 24;
constexpr std::size_t liveMapCapacity = 512;

// The live totals are read while workers add to them.
std::uint64_t liveValue(std::uint64_t& total) {
  return std::atomic_ref(total).load(std::memory_order_relaxed);
}

bool isPublished(DirRecord& record) {
  return std::atomic_ref(record.visited).load(std::memory_order_acquire);
}

}  // namespace

DiskUsageProgress InteractiveWalkCoordinator::makeLiveProgress(const std::string& currentPath) {
  DiskUsageProgress progress{totalEntries_.load(std::memory_order_relaxed),
                             currentPath,
                             {root_.path, {}, std::chrono::system_clock::now(), 0}};
  // The previous report's size is the best guess of this one's.
  progress.snapshot.nodes.reserve(
      std::max(liveMapCapacity, lastLiveNodeCount_.load(std::memory_order_relaxed)));
  buildLiveSubtree(0, progress.snapshot.nodes);
  lastLiveNodeCount_.store(progress.snapshot.nodes.size(), std::memory_order_relaxed);
  return progress;
}

void InteractiveWalkCoordinator::buildLiveSubtree(std::int64_t recordIndex,
                                                  DiskUsageNodeMap& nodes) {
  DirRecord& record = dirRecords_[static_cast<std::size_t>(recordIndex)];
  // A record not booked yet shows its running total alone.
  const bool published = isPublished(record);
  if (published && record.mountedSeed != nullptr) {
    copyShallowSeedSubtree(*record.mountedSeed, record.path,
                           std::max<std::int64_t>(2, 5 - record.depth), nodes);
    return;
  }
  DiskUsageChildPaths children;
  if (published && record.depth < liveDepth) {
    const bool isRoot = recordIndex == 0;
    // Each total is read once, so the order below holds although workers keep adding.
    std::vector<std::pair<std::uint64_t, std::int64_t>> directories;
    for (std::int64_t child = record.firstChildIndex;
         child < record.firstChildIndex + record.childDirCount; ++child) {
      const std::uint64_t total =
          liveValue(dirRecords_[static_cast<std::size_t>(child)].liveAllocatedBytes);
      if (isRoot || total != 0) {
        directories.emplace_back(total, child);
      }
    }
    const std::size_t directoryLimit = isRoot ? liveRootDirectories : liveDirectories;
    if (directories.size() > directoryLimit) {
      std::stable_sort(directories.begin(), directories.end(),
                       [](const auto& a, const auto& b) { return a.first > b.first; });
      directories.resize(directoryLimit);
    }
    for (const auto& [total, child] : directories) {
      buildLiveSubtree(child, nodes);
      children.push_back(dirRecords_[static_cast<std::size_t>(child)].path);
    }

    std::vector<const DiskUsageNode*> files;
    for (const DiskUsageNode& file : record.retainedFiles) {
      if (isRoot || file.allocatedBytes != 0) {
        files.push_back(&file);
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
      nodes.insertOrAssign(std::move(shown));
    }
  }
  DiskUsageNode node{.path = record.path,
                     .isDirectory = true,
                     .allocatedBytes = liveValue(record.liveAllocatedBytes),
                     .logicalBytes = liveValue(record.liveLogicalBytes),
                     .children = std::move(children),
                     .issues = {DiskScanIssue::inProgress}};
  nodes.insertOrAssign(std::move(node));
}

void InteractiveWalkCoordinator::copyShallowSeedSubtree(const DiskUsageSnapshot& seed,
                                                        const std::string& path,
                                                        std::int64_t remainingDepth,
                                                        DiskUsageNodeMap& nodes) {
  const DiskUsageNode* found = seed.nodes.find(path);
  if (found == nullptr) {
    return;
  }
  DiskUsageNode copy = *found;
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
  nodes.insertOrAssign(std::move(copy));
}

DiskUsageSnapshot InteractiveWalkCoordinator::buildFinalSnapshot(
    MonotonicClock::time_point started) {
  const std::size_t count = dirRecords_.size();
  if (scheduler_.wasCancelled() || cancelled()) {
    dirRecords_[0].issues.insert(DiskScanIssue::cancelled);
    for (std::size_t index = 0; index < count; ++index) {
      if (!dirRecords_[index].visited) {
        dirRecords_[index].issues.insert(DiskScanIssue::cancelled);
      }
    }
  }
  // Every record comes after its parent, so one backward pass completes each total before it is
  // added to the parent.
  std::vector<std::uint64_t> allocated(count);
  std::vector<std::uint64_t> logical(count);
  std::vector<std::uint64_t> elsewhere(count);
  std::vector<const DiskUsageSnapshot*> mountedSeeds;
  for (std::size_t index = 0; index < count; ++index) {
    const DirRecord& record = dirRecords_[index];
    allocated[index] = record.ownAllocatedBytes;
    logical[index] = record.ownLogicalBytes;
    elsewhere[index] = record.ownHardLinkElsewhere;
    if (record.mountedSeed != nullptr) {
      mountedSeeds.push_back(record.mountedSeed);
    }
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
  std::size_t directoryCount = 0;
  for (std::size_t index = 0; index < count; ++index) {
    if (!prunable(index)) {
      ++directoryCount;
      nodeCount += 1 + dirRecords_[index].retainedFiles.size();
    }
  }
  for (const DiskUsageSnapshot* seed : mountedSeeds) {
    nodeCount += seed->nodes.size();
  }
  DiskUsageNodeMap nodes;
  nodes.reserve(nodeCount);
  // Directory nodes are stored after every file, as a directory's record comes after the file
  // list of its parent, so a directory wins over a file listed under the same path.
  std::vector<DiskUsageNode> directories;
  directories.reserve(directoryCount);
  for (std::size_t index = 0; index < count; ++index) {
    DirRecord& record = dirRecords_[index];
    if (prunable(index)) {
      record = DirRecord{};
      continue;
    }
    // The prepared child paths lead with the directories, in record order; pruned ones go.
    DiskUsageChildPaths children = std::move(record.childPaths);
    const auto firstChild = static_cast<std::size_t>(record.firstChildIndex);
    const auto childDirCount = static_cast<std::size_t>(record.childDirCount);
    const auto keptChild = [&](std::size_t position) {
      return position >= childDirCount || !prunable(firstChild + position);
    };
    bool leftOutChild = false;
    for (std::size_t position = 0; position < childDirCount; ++position) {
      leftOutChild = leftOutChild || !keptChild(position);
    }
    if (leftOutChild) {
      children.keepIf(keptChild);
    }
    // Takes the workers' lists over; a path already present (a name listed twice) is replaced.
    nodes.adopt(std::move(record.retainedFiles));
    directories.push_back(
        DiskUsageNode{.path = std::move(record.path),
                      .isDirectory = true,
                      .allocatedBytes = allocated[index],
                      .logicalBytes = logical[index],
                      .hardLinkBytesCountedElsewhere = elsewhere[index],
                      .children = std::move(children),
                      .issues = record.issues,
                      .hasOmittedSmallChildren = record.hasOmittedSmallChildren || leftOutChild});
    // What was handed over is released at once, which keeps the peak of the scan low.
    record = DirRecord{.depth = record.depth, .issues = record.issues};
  }
  nodes.adopt(std::move(directories));
  for (const DiskUsageSnapshot* seed : mountedSeeds) {
    for (const DiskUsageNode& node : seed->nodes) {
      nodes.insertOrAssign(node);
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
  const DiskScanIssueSet rootIssues = snapshot.nodes.at(rootPath).issues;
  const double elapsed = snapshot.elapsed;
  snapshot.nodes.at(rootPath).issues.insert(DiskScanIssue::inProgress);
  snapshot.elapsed = 0;
  DiskUsageProgress progress{totalEntries_.load(), rootPath, std::move(snapshot)};
  onProgress_(progress);
  snapshot = std::move(progress.snapshot);
  snapshot.nodes.at(rootPath).issues = rootIssues;
  snapshot.elapsed = elapsed;
}

}  // namespace corvane::Detail
