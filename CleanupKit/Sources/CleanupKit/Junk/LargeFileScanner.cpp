// The large-file scan: one budgeted disk usage scan per root, candidates from the top two levels
// of each tree, pruning of folders that one item dominates, and the largest few as items.

#include <algorithm>
#include <map>
#include <system_error>
#include <thread>

#include <CleanupKit/DiskUsage/DiskUsageScanner.hpp>
#include <CleanupKit/Junk/Detail/LargeFileRules.hpp>
#include <CleanupKit/Junk/LargeFileScanner.hpp>
#include <CleanupKit/PathRules/PathGate.hpp>
#include <CleanupKit/PathRules/ProtectedMediaRoots.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/UUIDSource.hpp>
#include <PlatformKit/UtilityPriority.hpp>

namespace corvane::LargeFileScanner {
namespace {

// A folder gives way to its largest candidate when that holds at least this share of it.
constexpr double dominatingShare = 0.7;

// Candidates by normalized path; ordered so the candidates inside a folder form one range.
using CandidateMap = std::map<std::string, DiskUsageNode>;

// Runs one root's scan on a worker thread of lowered priority and waits for it; on the calling
// thread when no thread can be started. The caller's cancellation reaches the scan through its
// poll.
DiskUsageSnapshot scanRootOnWorker(const RootScan& scanRoot, const std::string& root,
                                   const CancellationToken& cancellation) {
  DiskUsageSnapshot snapshot;
  const std::function<bool()> poll = [&cancellation] { return cancellation.stop_requested(); };
  try {
    std::thread worker([&] {
      lowerCurrentThreadPriority();
      snapshot = scanRoot(root, rootBudget(), poll);
    });
    worker.join();
  } catch (const std::system_error&) {
    snapshot = scanRoot(root, rootBudget(), poll);
  }
  return snapshot;
}

// The root's direct children, the root itself for the model-runtime folders, and the files
// directly inside each child folder.
std::vector<DiskUsageNode> candidateNodes(const DiskUsageSnapshot& snapshot,
                                          std::string_view rootName) {
  std::vector<DiskUsageNode> nodes = snapshot.children(snapshot.rootPath);
  const std::size_t directCount = nodes.size();
  if (const DiskUsageNode* root = snapshot.root();
      root != nullptr && Detail::isModelRuntimeRoot(rootName)) {
    nodes.push_back(*root);
  }
  for (std::size_t index = 0; index < directCount; ++index) {
    if (!nodes[index].isDirectory) {
      continue;
    }
    for (DiskUsageNode& inner : snapshot.children(nodes[index].path)) {
      if (!inner.isDirectory) {
        nodes.push_back(std::move(inner));
      }
    }
  }
  return nodes;
}

void collectCandidates(const DiskUsageSnapshot& snapshot, std::string_view rootName,
                       const Detail::LargeFileRules& rules, const PlatformContext& context,
                       CandidateMap& candidates) {
  for (DiskUsageNode& node : candidateNodes(snapshot, rootName)) {
    if (node.allocatedBytes < minBytes || node.isSymbolicLink) {
      continue;
    }
    std::string key = PathGate::normalize(node.path);
    if (ProtectedMediaRoots::contains(key, context) || rules.shouldSkip(key) ||
        rules.isScanRoot(key)) {
      continue;
    }
    candidates.insert_or_assign(std::move(key), std::move(node));
  }
}

// Removes every folder whose largest remaining candidate inside holds at least 70 % of it, so
// that item is offered instead. Folders are tested outermost first, each against the
// candidates left at that moment.
void pruneDominatedFolders(CandidateMap& candidates) {
  std::vector<std::string> keys;
  keys.reserve(candidates.size());
  for (const auto& [key, node] : candidates) {
    keys.push_back(key);
  }
  for (const std::string& key : keys) {
    const auto folder = candidates.find(key);
    if (folder == candidates.end() || !folder->second.isDirectory) {
      continue;
    }
    const std::string prefix = key + "/";
    std::uint64_t largest = 0;
    for (auto inner = candidates.lower_bound(prefix);
         inner != candidates.end() && inner->first.starts_with(prefix); ++inner) {
      largest = std::max(largest, inner->second.allocatedBytes);
    }
    if (static_cast<double>(largest) >=
        dominatingShare * static_cast<double>(folder->second.allocatedBytes)) {
      candidates.erase(folder);
    }
  }
}

}  // namespace

DiskScanBudget rootBudget() {
  return DiskScanBudget(15'000, 64, 1.5);
}

std::vector<Root> roots(const PlatformContext& context) {
  const UserFolders folders = context.userFolders();
  std::vector<Root> result;
  for (const std::string_view name : rootNames) {
    result.push_back({Path::appendingComponent(context.homeDirectory, name), name});
    if (std::optional<std::string> counterpart = folders.counterpartOf(name)) {
      result.push_back({std::move(*counterpart), name});
    }
  }
  return result;
}

LargeFileScanResult scanReport(const RootScan& scanRoot, const CancellationToken& cancellation,
                               const PlatformContext& context) {
  const Detail::LargeFileRules rules(context);
  CandidateMap candidates;
  bool partial = false;
  for (const Root& root : roots(context)) {
    if (cancellation.stop_requested()) {
      partial = true;
      break;
    }
    if (!FileSystem::exists(root.path)) {
      continue;
    }
    const DiskUsageSnapshot snapshot = scanRootOnWorker(scanRoot, root.path, cancellation);
    const DiskUsageNode* rootNode = snapshot.root();
    partial = partial || rootNode == nullptr || !rootNode->issues.empty();
    collectCandidates(snapshot, root.name, rules, context, candidates);
  }
  pruneDominatedFolders(candidates);

  std::vector<std::pair<std::string, DiskUsageNode>> sorted(
      std::make_move_iterator(candidates.begin()), std::make_move_iterator(candidates.end()));
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& left, const auto& right) {
    return left.second.allocatedBytes > right.second.allocatedBytes;
  });
  LargeFileScanResult result;
  UUIDSource ids;
  const std::size_t examined = std::min(sorted.size(), maxItems);
  for (std::size_t index = 0; index < examined; ++index) {
    const auto& [key, node] = sorted[index];
    if (std::optional<CleanableItem> item =
            rules.makeItem(key, node.allocatedBytes, node.isDirectory, !node.issues.empty(), ids)) {
      result.items.push_back(std::move(*item));
    }
  }
  result.isPartial = partial || sorted.size() > maxItems;
  return result;
}

LargeFileScanResult scanReport(const CancellationToken& cancellation,
                               const PlatformContext& context) {
  const RootScan diskUsageScan = [](const std::string& root, const DiskScanBudget& budget,
                                    const std::function<bool()>& poll) {
    return DiskUsageScanner::scan(root, budget, poll);
  };
  return scanReport(diskUsageScan, cancellation, context);
}

LargeFileScanResult scanReport(const CancellationToken& cancellation,
                               const PlatformContext& context, const MeasuredFolders& measured) {
  // A record names only the direct files of its notable size; candidates start at minBytes.
  if (measured.notableBytes() > minBytes) {
    return scanReport(cancellation, context);
  }
  const RootScan diskUsageScan = [&measured](const std::string& root, const DiskScanBudget& budget,
                                             const std::function<bool()>& poll) {
    return DiskUsageScanner::scan(root, budget, poll, measured);
  };
  return scanReport(diskUsageScan, cancellation, context);
}

}  // namespace corvane::LargeFileScanner
