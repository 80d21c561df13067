// The interactive scan's entry: the checks on the root, the choice of seed snapshots and the
// hand-over to the coordinator that runs the workers.

#include <algorithm>

#include <CleanupKit/DiskUsage/Detail/InteractiveWalkCoordinator.hpp>
#include <CleanupKit/DiskUsage/DiskUsageScanner.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane::DiskUsageScanner {
namespace {

// The path is copied into the snapshot first, because the next statement moves the node away.
DiskUsageSnapshot singleNodeSnapshot(DiskUsageNode node) {
  DiskUsageSnapshot snapshot{node.path, {}, std::chrono::system_clock::now(), 0};
  snapshot.nodes.insertOrAssign(std::move(node));
  return snapshot;
}

// A seed stands in for its folder only when its root is a folder whose walk was not cut short.
bool isUsableSeedRoot(const DiskUsageSnapshot& seed) {
  const DiskUsageNode* root = seed.root();
  return root != nullptr && root->isDirectory && !root->hasTruncatedWalk();
}

// The seeds to mount, by standardised path: complete folder snapshots inside the root, outer
// ones before the ones inside them, the first of equal paths.
std::unordered_map<std::string, const DiskUsageSnapshot*> selectSeeds(
    const std::string& rootPath, const std::vector<DiskUsageSnapshot>& seeds) {
  // Among standardised paths an outer folder's is shorter than any path inside it, so ordering by
  // length brings outer seeds first. The sort is stable, which lets the first of equal paths win.
  std::vector<std::pair<std::size_t, const DiskUsageSnapshot*>> ordered;
  ordered.reserve(seeds.size());
  for (const DiskUsageSnapshot& seed : seeds) {
    ordered.emplace_back(Text::characterCount(seed.rootPath), &seed);
  }
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // The closing slash keeps "/home/ab" from passing as a path inside "/home/a". The root "/"
  // already ends in one, and a second would match no standardised path.
  const std::string rootPrefix = rootPath == "/" ? "/" : rootPath + "/";
  std::vector<std::string> accepted;
  std::unordered_map<std::string, const DiskUsageSnapshot*> selected;
  for (const auto& [length, seed] : ordered) {
    std::string seedPath = Path::standardize(seed->rootPath);
    const bool insideAccepted =
        std::any_of(accepted.begin(), accepted.end(), [&](const std::string& outer) {
          return seedPath == outer || seedPath.starts_with(outer == "/" ? outer : outer + "/");
        });
    // The equality test matters for the root "/", which starts with its own prefix. A seed that
    // fails here never enters `accepted`, so an unusable outer seed does not shut out a usable one
    // inside it. With "/home/a" accepted, "/home/a/b" is dropped and "/home/ab" is kept.
    if (seedPath == rootPath || !isUsableSeedRoot(*seed) || !seedPath.starts_with(rootPrefix) ||
        insideAccepted) {
      continue;
    }
    accepted.push_back(seedPath);
    // The map points into the caller's vector, which must therefore stay alive and unchanged while
    // the map is in use.
    selected.emplace(std::move(seedPath), seed);
  }
  return selected;
}

}  // namespace

const std::vector<std::string>& syntheticSkippedPaths() {
  // Built on the first call and kept until the program ends, so callers may hold on to the
  // reference.
  static const std::vector<std::string> paths = {"/proc", "/sys", "/dev", "/run"};
  return paths;
}

DiskUsageSnapshot scanInteractive(std::string_view root, const DiskInteractiveScanOptions& options,
                                  const std::vector<DiskUsageSnapshot>& seedSubtrees,
                                  const DiskUsageProgressHandler& onProgress,
                                  const CancellationPoll& isCancelled,
                                  const DatalessProbe& isDataless) {
  // Taken before the root is examined, so the start time handed to `run` covers these checks too.
  const auto started = Detail::MonotonicClock::now();
  const std::string rootPath = Path::standardize(root);
  struct stat status {};
  if (::fstatat(AT_FDCWD, rootPath.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    // Without a status the kind of the root is unknown; the node is entered as a folder with no
    // sizes and the issue tells why.
    return singleNodeSnapshot(DiskUsageNode{
        .path = rootPath, .isDirectory = true, .issues = {DiskScanIssue::unreadable}});
  }
  // A folder's `st_size` describes its own listing rather than file contents, so its logical size
  // starts at 0 while its own blocks do count as allocated.
  DiskUsageNode rootNode{
      .path = rootPath,
      .isDirectory = S_ISDIR(status.st_mode),
      .isSymbolicLink = S_ISLNK(status.st_mode),
      .allocatedBytes = Detail::allocatedBytes(status.st_blocks),
      .logicalBytes = S_ISDIR(status.st_mode) ? 0 : Detail::nonNegative(status.st_size)};
  if (isCancelled && isCancelled()) {
    rootNode.issues.insert(DiskScanIssue::cancelled);
    return singleNodeSnapshot(std::move(rootNode));
  }
  // The placeholder keeps the sizes from its status but is not opened or listed.
  if (Detail::isDataless(isDataless, Detail::identityOf(status))) {
    rootNode.issues.insert(DiskScanIssue::cloudPlaceholder);
    return singleNodeSnapshot(std::move(rootNode));
  }
  // For a file or a link the status already holds every figure, so no workers are needed.
  if (!rootNode.isDirectory) {
    return singleNodeSnapshot(std::move(rootNode));
  }
  Detail::InteractiveWalkCoordinator coordinator(
      {rootPath, status.st_dev, Detail::identityOf(status), rootNode.allocatedBytes}, options,
      selectSeeds(rootPath, seedSubtrees), onProgress, isCancelled, isDataless);
  // Sent from the calling thread before `run`, so this report precedes those made during the walk.
  coordinator.emitProgressSnapshot(rootPath, true);
  return coordinator.run(started);
}

}  // namespace corvane::DiskUsageScanner
