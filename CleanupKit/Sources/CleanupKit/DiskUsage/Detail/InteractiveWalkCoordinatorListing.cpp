// Listing one folder for the interactive scan: opening and checking it, reading its entries, and
// deciding for each entry whether it becomes a node, a subfolder to list, or only bytes in the
// folder's sums.

#include <algorithm>
#include <array>

#include <CleanupKit/DiskUsage/Detail/InteractiveWalkCoordinator.hpp>
#include <CleanupKit/DiskUsage/Detail/InteractiveWalkListing.hpp>

namespace corvane::Detail {
namespace {

// Folders at this depth or shallower are listed with the usually largest names first.
constexpr std::int64_t priorityOrderDepth = 2;
// Small files are kept as nodes only in folders at this depth or shallower.
constexpr std::int64_t smallFileRetentionDepth = 4;
// Must stay above the last index of the table below, 18, so that unlisted names sort after all
// listed ones.
constexpr int defaultPriority = 100;

// A name's position here is its rank, so moving a name changes the order in which shallow folders
// are listed.
constexpr std::array<std::string_view, 19> priorityDirectoryNames = {
    "Users",     "Applications", "Library",   "System",  "private",  "opt",   "usr",
    "Downloads", "Desktop",      "Documents", "Movies",  "Pictures", "Music", ".ollama",
    ".cache",    ".nvm",         ".cargo",    ".docker", ".gemini"};

// Returns the index of an exact, case-sensitive match: "Users" gives 0, ".cache" gives 14, and
// "users" gives 100.
int priority(std::string_view name) {
  const auto* found = std::find(priorityDirectoryNames.begin(), priorityDirectoryNames.end(), name);
  return found == priorityDirectoryNames.end()
             ? defaultPriority
             : static_cast<int>(found - priorityDirectoryNames.begin());
}

// Stable order by priority, then by name in byte order.
void sortByPriority(std::vector<ParsedEntry>& entries) {
  // Sorting pairs of rank and index looks up each rank once and moves each entry only once, after
  // the order is settled.
  std::vector<std::pair<int, std::size_t>> order;
  order.reserve(entries.size());
  for (std::size_t index = 0; index < entries.size(); ++index) {
    order.emplace_back(priority(entries[index].name), index);
  }
  std::stable_sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
    if (a.first != b.first) {
      return a.first < b.first;
    }
    // Reads the names through the indexes, so the entries must stay in place until the sort is
    // done.
    return entries[a.second].name < entries[b.second].name;
  });
  std::vector<ParsedEntry> sorted;
  sorted.reserve(entries.size());
  for (const auto& [rank, index] : order) {
    sorted.push_back(std::move(entries[index]));
  }
  entries = std::move(sorted);
}

bool isSyntheticSkipped(std::string_view path) {
  const std::vector<std::string>& skipped = DiskUsageScanner::syntheticSkippedPaths();
  return std::find(skipped.begin(), skipped.end(), path) != skipped.end();
}

// ENOENT means the item vanished after it was seen, which counts as a change during the scan
// rather than a refusal.
DiskScanIssue missingOrUnreadable(int error) {
  return error == ENOENT ? DiskScanIssue::changed : DiskScanIssue::unreadable;
}

}  // namespace

// Each way out books the task once: as empty, from a seed, or with its listing. The volume and
// identity checks come before the folder is marked as visited, so a rejected folder does not claim
// its identity.
void InteractiveWalkCoordinator::processDirectory(const DirTask& task, Worker& worker) {
  Listing& listing = worker.listing;
  UniqueFd descriptor(::open(task.path.c_str(), directoryOpenFlags));
  if (!descriptor) {
    bookEmpty(task, worker, {missingOrUnreadable(errno)});
    return;
  }
  struct stat status {};
  // Asks the open descriptor, not the path, so the checks below describe the very folder that will
  // be read, even if the path is replaced meanwhile.
  if (::fstat(descriptor.get(), &status) != 0) {
    // Closed before booking; otherwise it would stay open until this method returns.
    descriptor.reset();
    bookEmpty(task, worker, {DiskScanIssue::unreadable});
    return;
  }
  const FileIdentity identity = identityOf(status);
  if (status.st_dev != root_.device) {
    descriptor.reset();
    bookEmpty(task, worker, {DiskScanIssue::otherVolume});
    return;
  }
  if (task.expectedIdentity && *task.expectedIdentity != identity) {
    descriptor.reset();
    bookEmpty(task, worker, {DiskScanIssue::changed});
    return;
  }
  // The insert tests and claims in one call, so only the first path to reach a folder goes on to
  // list it.
  if (!visitedDirectories_.insert(identity)) {
    // Reached before by another path (a bind mount): measured there.
    descriptor.reset();
    bookEmpty(task, worker, {});
    return;
  }
  // A seed without a root node is passed over, and the folder is then listed from disk.
  if (const auto seed = seedByRootPath_.find(task.path); seed != seedByRootPath_.end()) {
    if (const DiskUsageNode* seedRoot = seed->second->root()) {
      descriptor.reset();
      mountSeedDirectory(task, worker, *seed->second, *seedRoot);
      return;
    }
  }
  // The worker's entry list is moved in and assigned back, which lets its storage serve the next
  // folder.
  worker.entries =
      reader_.readDirectoryEntries(descriptor.get(), std::span(worker.buffer.get(), bufferSize),
                                   listing.localIssues, std::move(worker.entries));
  descriptor.reset();
  listEntries(task, status.st_dev, worker.entries, listing);
  // Has to follow the listing and precede the booking, because it moves the kept and small nodes
  // into the list that is handed over.
  listing.prepareHandOver();
  finishDirectory(task, worker);
}

void InteractiveWalkCoordinator::listEntries(const DirTask& task, dev_t device,
                                             std::vector<ParsedEntry>& entries, Listing& listing) {
  if (task.depth <= priorityOrderDepth) {
    sortByPriority(entries);
  }
  for (const ParsedEntry& entry : entries) {
    // Stopping here keeps what was gathered so far; the caller still books the partial listing.
    if (cancelled()) {
      listing.localIssues.insert(DiskScanIssue::cancelled);
      break;
    }
    if (entry.name == "." || entry.name == "..") {
      continue;
    }
    // Counted before the error check, so entries that could not be read are included, while "."
    // and ".." are not.
    ++listing.entriesRead;
    if (entry.error != 0) {
      listing.localIssues.insert(missingOrUnreadable(static_cast<int>(entry.error)));
      continue;
    }
    if (entry.objType == ParsedEntry::directoryType) {
      addDirectoryEntry(task, device, entry, listing);
    } else {
      addOtherEntry(task, device, entry, listing);
    }
  }
}

// The flag is tested first, so the separate check runs only when the flag is not set.
bool InteractiveWalkCoordinator::isDatalessEntry(const ParsedEntry& entry) const {
  return (entry.flags & ParsedEntry::datalessFlag) != 0 ||
         isDataless(isDataless_, FileIdentity{entry.dev, entry.fileID});
}

void InteractiveWalkCoordinator::addDirectoryEntry(const DirTask& task, dev_t device,
                                                   const ParsedEntry& entry, Listing& listing) {
  std::string path = childPath(task.path, entry.name);
  if (task.path == "/" && isSyntheticSkipped(path)) {
    return;
  }
  const FileIdentity ownIdentity{entry.dev, entry.fileID};
  // Moves the path away, so it may run only once per entry; each early call is followed by a
  // return.
  const auto subdirectory = [&](DiskScanIssueSet issues, FileIdentity identity, bool descend) {
    listing.subdirs.push_back(SubdirectoryEntry{std::move(path), identity, issues, descend});
  };
  FileIdentity identity = ownIdentity;
  if (entry.mountStatus != 0 || entry.dev != device) {
    // Something is mounted here: look at what the path shows now.
    struct stat status {};
    if (::fstatat(AT_FDCWD, path.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      subdirectory({missingOrUnreadable(errno)}, ownIdentity, false);
      return;
    }
    // A link is not descended into. Its node carries a logical size, but nothing is added to the
    // folder's sums.
    if (S_ISLNK(status.st_mode)) {
      if (task.depth <= options_.shallowFullRetentionDepth()) {
        listing.kept.push_back(DiskUsageNode{.path = std::move(path),
                                             .isSymbolicLink = true,
                                             .logicalBytes = nonNegative(status.st_size)});
      } else {
        listing.omitted = true;
      }
      return;
    }
    if (status.st_dev != device) {
      subdirectory({DiskScanIssue::otherVolume}, ownIdentity, false);
      return;
    }
    if (isDataless(isDataless_, identityOf(status))) {
      subdirectory({DiskScanIssue::cloudPlaceholder}, ownIdentity, false);
      return;
    }
    // Uses the inode the path shows now, since the listed entry's numbers can belong to the folder
    // beneath the mount.
    identity = FileIdentity{static_cast<std::uint64_t>(device), status.st_ino};
  } else if (isDatalessEntry(entry)) {
    subdirectory({DiskScanIssue::cloudPlaceholder}, ownIdentity, false);
    return;
  }
  // With a limit of 10, a folder at depth 10 is still listed, but its subfolders are only
  // recorded, with the depth issue.
  if (task.depth >= options_.maxDepth()) {
    subdirectory({DiskScanIssue::depthLimit}, identity, false);
  } else {
    subdirectory({}, identity, true);
  }
}

// Bytes go into the folder's sums before the choice to keep a node, so a file that is left out
// still counts in the totals.
void InteractiveWalkCoordinator::addOtherEntry(const DirTask& task, dev_t device,
                                               const ParsedEntry& entry, Listing& listing) {
  const bool isLink = entry.objType == ParsedEntry::symbolicLinkType;
  const bool shallow = task.depth <= options_.shallowFullRetentionDepth();
  if (entry.dev != device) {
    if (shallow) {
      DiskUsageNode node{.path = childPath(task.path, entry.name), .isSymbolicLink = isLink};
      node.issues.insert(DiskScanIssue::otherVolume);
      listing.kept.push_back(std::move(node));
    }
    return;
  }
  std::uint64_t allocated = nonNegative(entry.allocSize);
  const std::uint64_t logical = nonNegative(entry.totalSize);
  std::uint64_t elsewhere = 0;
  bool duplicate = false;
  // The first name seen of a multiply linked file carries its allocated bytes. For 8192 bytes
  // under two names, the second adds 0 to the allocated sum and 8192 to the elsewhere sum; the
  // logical size is added both times.
  if (!isLink && entry.linkCount > 1) {
    duplicate = !visitedHardLinks_.insert(FileIdentity{entry.dev, entry.fileID});
  }
  if (duplicate) {
    elsewhere = allocated;
    allocated = 0;
  }
  DiskScanIssueSet issues;
  if (isDatalessEntry(entry)) {
    issues.insert(DiskScanIssue::cloudPlaceholder);
  }
  listing.ownAllocated += allocated;
  listing.ownLogical += logical;
  listing.ownHardLinkElsewhere += elsewhere;

  // Built on demand, so files that are left out cost no path string.
  const auto makeNode = [&] {
    return DiskUsageNode{.path = childPath(task.path, entry.name),
                         .isSymbolicLink = isLink,
                         .isHardLinkDuplicate = duplicate,
                         .allocatedBytes = allocated,
                         .logicalBytes = logical,
                         .hardLinkBytesCountedElsewhere = elsewhere,
                         .issues = issues};
  };
  if (shallow || allocated >= options_.minRetainedChildBytesAfterShallowDepth() || duplicate ||
      !issues.empty()) {
    listing.kept.push_back(makeNode());
    return;
  }
  const auto smallLimit = static_cast<std::size_t>(options_.maxRetainedSmallChildrenPerDirectory());
  // The zero check also protects the replacement below, which needs at least one node to compare
  // with.
  if (task.depth > smallFileRetentionDepth || smallLimit == 0) {
    listing.omitted = true;
    return;
  }
  if (listing.small.size() < smallLimit) {
    listing.small.push_back(makeNode());
    return;
  }
  listing.omitted = true;
  // Keeps the largest small files seen so far. With a limit of 2 and nodes of 4096 and 8192 bytes,
  // a file of 12288 replaces the 4096 one.
  const auto smallest = std::min_element(listing.small.begin(), listing.small.end(),
                                         [](const DiskUsageNode& a, const DiskUsageNode& b) {
                                           return a.allocatedBytes < b.allocatedBytes;
                                         });
  // On a tie the earlier file stays.
  if (smallest->allocatedBytes < allocated) {
    *smallest = makeNode();
  }
}

}  // namespace corvane::Detail
