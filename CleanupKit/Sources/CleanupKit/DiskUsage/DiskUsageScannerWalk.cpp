// The budgeted walk: one thread, depth first, within an entry, depth and time budget, building a
// node for every entry it reaches and summing sizes and issues bottom-up.

#include <algorithm>
#include <unordered_set>

#include <CleanupKit/Detail/DirectoryStream.hpp>
#include <CleanupKit/Detail/DiskScanSupport.hpp>
#include <CleanupKit/DiskUsage/DiskUsageScanner.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane::DiskUsageScanner {
namespace {

using Detail::MonotonicClock;

// A report needs both an entry count divisible by the stride and the spacing below since the last
// one. The count is tested first, so the clock is read for few entries.
constexpr std::int64_t reportEntryStride = 128;
constexpr double reportSpacingSeconds = 0.25;
// Bounds the copying done for each report when the root holds very many entries.
constexpr std::size_t reportedTopLevelChildren = 512;

// Sums that grow as entries are met. A folder's node gets its children's figures only when each
// child is finished, too late for progress reports.
struct RunningTotals {
  std::uint64_t allocated = 0;
  std::uint64_t logical = 0;
};

// Serves a single run: the clock starts at construction, and run moves the nodes out at its end.
// The budget, callbacks and records are held by reference or pointer, so they must outlive the
// object. Nodes carry the final figures, added up as the recursion returns, while grand_ and
// branches_ carry the running ones that report shows.
class BudgetedWalk {
 public:
  BudgetedWalk(const DiskScanBudget& budget, const DiskUsageProgressHandler& onProgress,
               const CancellationPoll& isCancelled, const DatalessProbe& isDataless,
               const MeasuredFolders* measured = nullptr)
      : budget_(budget),
        onProgress_(onProgress),
        isCancelled_(isCancelled),
        isDataless_(isDataless),
        measured_(measured) {}

  DiskUsageSnapshot run(std::string_view root) {
    rootPath_ = Path::standardize(root);
    struct stat status {};
    // Links are not followed, so a root that is itself a link becomes one link node and is not
    // entered.
    if (::fstatat(AT_FDCWD, rootPath_.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      // The root gets a node even when it can't be read, so the snapshot still holds its root path
      // and shows the reason.
      DiskUsageNode unreadable{.path = rootPath_, .isDirectory = true};
      unreadable.issues.insert(DiskScanIssue::unreadable);
      nodes_.insertOrAssign(std::move(unreadable));
    } else {
      walkRoot(status);
    }
    // Sent without asking reportDue, so the handler sees the last totals of even a short scan. It
    // must come before nodes_ is moved away, since report reads it.
    report(rootPath_);
    return {rootPath_, std::move(nodes_), std::chrono::system_clock::now(),
            Detail::secondsSince(start_)};
  }

 private:
  void walkRoot(const struct stat& status) {
    // The walk keeps this reference while it inserts further nodes, so it depends on nodes_
    // leaving references valid across insertions.
    DiskUsageNode& root = nodes_.insertOrAssign(makeNode(rootPath_, status));
    // Starts with the root's own blocks, because walk adds only the entries it finds below.
    grand_ = {root.allocatedBytes, root.logicalBytes};
    report(rootPath_);
    if (Detail::isDataless(isDataless_, Detail::identityOf(status))) {
      root.issues.insert(DiskScanIssue::cloudPlaceholder);
      return;
    }
    if (!S_ISDIR(status.st_mode)) {
      return;
    }
    Detail::CheckedOpen opened = Detail::openCheckedDirectory(AT_FDCWD, rootPath_.c_str(), status);
    if (opened.openFailed) {
      root.issues.insert(DiskScanIssue::unreadable);
    } else if (opened.changed) {
      root.issues.insert(DiskScanIssue::changed);
    } else {
      // The root belongs to no branch; walk starts one for each entry at depth 0.
      walk(std::move(opened.descriptor), root, 0, status.st_dev, nullptr);
    }
  }

  DiskUsageNode makeNode(const std::string& path, const struct stat& status) {
    DiskUsageNode node{.path = path,
                       .isDirectory = S_ISDIR(status.st_mode),
                       .isSymbolicLink = S_ISLNK(status.st_mode)};
    const std::uint64_t blocksBytes = Detail::allocatedBytes(status.st_blocks);
    // A folder counts its own blocks but no logical size; that stays 0 until its children are
    // added.
    if (node.isDirectory) {
      node.allocatedBytes = blocksBytes;
      return node;
    }
    node.logicalBytes = Detail::nonNegative(status.st_size);
    // The first name met carries the blocks, later names carry none. For a file of 8192 allocated
    // bytes with two names, the first node has 8192 and the second has 0, with 8192 noted as
    // counted elsewhere. Both keep the logical size. Testing the link count first keeps ordinary
    // files out of the set.
    if (status.st_nlink >= 2 && !visitedHardLinks_.insert(Detail::identityOf(status)).second) {
      node.isHardLinkDuplicate = true;
      node.hardLinkBytesCountedElsewhere = blocksBytes;
    } else {
      node.allocatedBytes = blocksBytes;
    }
    return node;
  }

  // Sets the stop issue when the budget or a cancellation says the walk must end. Cancellation
  // is asked first.
  bool mustStop() {
    if (isCancelled_ && isCancelled_()) {
      stopIssue_ = DiskScanIssue::cancelled;
    } else if (!(Detail::secondsSince(start_) < budget_.maxSeconds())) {
      stopIssue_ = DiskScanIssue::timeLimit;
    } else if (entries_ >= budget_.maxEntries()) {
      stopIssue_ = DiskScanIssue::entryLimit;
    }
    return stopIssue_.has_value();
  }

  // Lists `folder` (at `path`, `depth`) through `descriptor`, which it closes on every path.
  void walk(UniqueFd descriptor, DiskUsageNode& folder, std::int64_t depth, dev_t rootDevice,
            RunningTotals* branch) {
    std::optional<Detail::DirectoryStream> stream =
        Detail::DirectoryStream::adopt(std::move(descriptor));
    if (!stream) {
      folder.issues.insert(DiskScanIssue::unreadable);
      return;
    }
    // The stored issue is tested first, so once an inner level has stopped, the outer ones leave
    // without polling again.
    while (!stopIssue_ && !mustStop()) {
      const dirent* entry = stream->next();
      if (entry == nullptr) {
        // Null means either the end of the listing or a read error; errno tells them apart.
        // Entries read before an error stay counted.
        if (errno != 0) {
          folder.issues.insert(DiskScanIssue::unreadable);
        }
        return;
      }
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") {
        continue;
      }
      std::string path = Detail::childPath(folder.path, name);
      // Counted before the status is read, so entries that can't be examined use up the budget as
      // well.
      ++entries_;
      if (reportDue()) {
        report(path);
      }
      struct stat status {};
      if (::fstatat(stream->descriptor(), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
        // ENOENT means the entry disappeared after it was listed, which is a change and not a lack
        // of access.
        folder.issues.insert(errno == ENOENT ? DiskScanIssue::changed : DiskScanIssue::unreadable);
        continue;
      }
      DiskUsageNode& child = nodes_.insertOrAssign(makeNode(path, status));
      folder.children.push_back(path);
      RunningTotals* childBranch = branch;
      // Only entries directly in the root open a branch; deeper levels pass theirs on, so the file
      // "a/b/c" adds to the totals of "a". The pointer stays valid while branches_ grows, because
      // an unordered_map doesn't move its elements when it rehashes.
      if (depth == 0) {
        childBranch = &branches_[path];
        topLevel_.push_back(path);
      }
      // Must run before the descent, while child holds only its own figures; afterwards it would
      // include the subtree that the inner calls have already added. Entries on another device are
      // left out, as their sizes are set to 0 below.
      if (status.st_dev == rootDevice) {
        for (RunningTotals* totals : {&grand_, childBranch}) {
          totals->allocated += child.allocatedBytes;
          totals->logical += child.logicalBytes;
        }
      }
      classifyAndDescend(child, status, *stream, entry->d_name, depth, rootDevice, childBranch);

      folder.allocatedBytes += child.allocatedBytes;
      folder.logicalBytes += child.logicalBytes;
      folder.hardLinkBytesCountedElsewhere += child.hardLinkBytesCountedElsewhere;
      // An issue deep in the tree thereby reaches every ancestor up to the root.
      folder.issues.formUnion(child.issues);
      if (depth == 0 && reportDue()) {
        report(path);
      }
    }
    if (stopIssue_) {
      folder.issues.insert(*stopIssue_);
    }
  }

  void classifyAndDescend(DiskUsageNode& child, const struct stat& status,
                          const Detail::DirectoryStream& stream, const char* name,
                          std::int64_t depth, dev_t rootDevice, RunningTotals* branch) {
    // Tested first, so a mount point keeps its node but brings no size and is never entered.
    if (status.st_dev != rootDevice) {
      child.allocatedBytes = 0;
      child.logicalBytes = 0;
      child.issues.insert(DiskScanIssue::otherVolume);
    } else if (Detail::isDataless(isDataless_, Detail::identityOf(status))) {
      child.issues.insert(DiskScanIssue::cloudPlaceholder);
    } else if (S_ISDIR(status.st_mode) && depth < budget_.maxDepth()) {
      // Tried before opening, so a folder with a usable record costs no directory read.
      if (takeMeasured(child, status, depth + 1, branch)) {
        return;
      }
      Detail::CheckedOpen opened = Detail::openCheckedDirectory(stream.descriptor(), name, status);
      if (opened.openFailed) {
        child.issues.insert(DiskScanIssue::unreadable);
      } else if (opened.changed) {
        child.issues.insert(DiskScanIssue::changed);
      } else {
        walk(std::move(opened.descriptor), child, depth + 1, rootDevice, branch);
      }
    } else if (S_ISDIR(status.st_mode)) {
      child.issues.insert(DiskScanIssue::depthLimit);
    }
  }

  // Takes the recorded figures of `folder`, about to be listed at `depth`, when a record of it
  // as it is now exists and listing it would have ended within the budget: every folder below
  // within the depth limit, and after its last entry still fewer entries than the limit (at the
  // limit, the walk would stop inside it and mark it).
  bool takeMeasured(DiskUsageNode& folder, const struct stat& status, std::int64_t depth,
                    RunningTotals* branch) {
    const MeasuredFolder* measured = measured_ == nullptr ? nullptr : measured_->find(status);
    // With a maximum depth of 5, a folder about to be listed at depth 3 may have folders 2 levels
    // below it, but not 3. With a limit of 1000 entries and 900 read, a record of 99 entries is
    // taken and one of 100 is not.
    if (measured == nullptr || depth + measured->deepestFolderLevel > budget_.maxDepth() ||
        entries_ + measured->entries >= budget_.maxEntries()) {
      return false;
    }
    entries_ += measured->entries;
    // walk has already added the folder's own blocks to the running totals, so only the rest is
    // added: own blocks of 4096 and a record of 20480 add 16384. The min keeps the difference from
    // wrapping. Logical bytes need no such step, as a folder's own are 0.
    const std::uint64_t belowAllocated =
        measured->allocatedBytes - std::min(measured->allocatedBytes, folder.allocatedBytes);
    for (RunningTotals* totals : {&grand_, branch}) {
      if (totals != nullptr) {
        totals->allocated += belowAllocated;
        totals->logical += measured->logicalBytes;
      }
    }
    // Assigned and not added, because the recorded sum already includes the folder's own blocks.
    folder.allocatedBytes = measured->allocatedBytes;
    folder.logicalBytes = measured->logicalBytes;
    for (const MeasuredFolder::File& file : measured->notableFiles) {
      DiskUsageNode node{.path = Detail::childPath(folder.path, file.name),
                         .isSymbolicLink = file.isSymbolicLink,
                         .allocatedBytes = file.allocatedBytes,
                         .logicalBytes = file.logicalBytes};
      // The path is copied before the next line moves the node away.
      folder.children.push_back(node.path);
      nodes_.insertOrAssign(std::move(node));
    }
    // The record counts entries at all levels, the list only large direct files. With 3 entries
    // and 2 listed files something was left out; with equal numbers every entry has its node.
    folder.hasOmittedSmallChildren =
        measured->entries > static_cast<std::int64_t>(measured->notableFiles.size());
    return true;
  }

  [[nodiscard]] bool reportDue() const {
    return onProgress_ && entries_ % reportEntryStride == 0 &&
           std::chrono::duration<double>(MonotonicClock::now() - lastReport_).count() >=
               reportSpacingSeconds;
  }

  // Hands a copy of the root and its first top-level children, with running totals, to the
  // progress handler.
  void report(const std::string& currentPath) {
    // Set before the handler runs, so the time the handler takes counts towards the spacing.
    lastReport_ = MonotonicClock::now();
    if (!onProgress_) {
      return;
    }
    DiskUsageProgress progress{
        entries_, currentPath, {rootPath_, {}, std::chrono::system_clock::now(), 0}};
    DiskUsageNodeMap& shown = progress.snapshot.nodes;
    DiskUsageChildPaths shownChildren;
    const std::size_t count = std::min(topLevel_.size(), reportedTopLevelChildren);
    // The first entries in listing order are shown, not the largest.
    for (std::size_t index = 0; index < count; ++index) {
      const std::string& path = topLevel_[index];
      const DiskUsageNode* node = nodes_.find(path);
      if (node == nullptr) {
        continue;
      }
      // The copy loses its children because their nodes are not part of the report, and its sizes
      // come from the branch totals because the stored node may still lack most of its subtree.
      DiskUsageNode copy = *node;
      copy.children.clear();
      const auto totals = branches_.find(path);
      copy.allocatedBytes = totals == branches_.end() ? 0 : totals->second.allocated;
      copy.logicalBytes = totals == branches_.end() ? 0 : totals->second.logical;
      copy.issues.insert(DiskScanIssue::inProgress);
      shown.insertOrAssign(std::move(copy));
      shownChildren.push_back(path);
    }
    if (const DiskUsageNode* root = nodes_.find(rootPath_)) {
      DiskUsageNode copy = *root;
      // Lists just the children copied above, so every child path in the report has a node.
      copy.children = std::move(shownChildren);
      copy.allocatedBytes = grand_.allocated;
      copy.logicalBytes = grand_.logical;
      copy.issues.insert(DiskScanIssue::inProgress);
      shown.insertOrAssign(std::move(copy));
    }
    onProgress_(progress);
  }

  const DiskScanBudget& budget_;
  const DiskUsageProgressHandler& onProgress_;
  const CancellationPoll& isCancelled_;
  const DatalessProbe& isDataless_;
  const MeasuredFolders* measured_;
  const MonotonicClock::time_point start_ = MonotonicClock::now();
  // Initialised from start_, which must therefore stay declared before it.
  MonotonicClock::time_point lastReport_ = start_;
  std::string rootPath_;
  DiskUsageNodeMap nodes_;
  std::unordered_set<FileIdentity> visitedHardLinks_;
  std::int64_t entries_ = 0;
  // Never cleared once set; it ends all open levels of the walk.
  std::optional<DiskScanIssue> stopIssue_;
  // Keeps the listing order, which branches_ doesn't.
  std::vector<std::string> topLevel_;
  RunningTotals grand_;
  std::unordered_map<std::string, RunningTotals> branches_;
};

}  // namespace

DiskUsageSnapshot scan(std::string_view root, const DiskScanBudget& budget,
                       const DiskUsageProgressHandler& onProgress,
                       const CancellationPoll& isCancelled, const DatalessProbe& isDataless) {
  return BudgetedWalk(budget, onProgress, isCancelled, isDataless).run(root);
}

DiskUsageSnapshot scan(std::string_view root, const DiskScanBudget& budget,
                       const CancellationPoll& isCancelled) {
  return scan(root, budget, {}, isCancelled);
}

DiskUsageSnapshot scan(std::string_view root, const DiskScanBudget& budget,
                       const CancellationPoll& isCancelled, const MeasuredFolders& measured) {
  // The empty handler switches reporting off. Large files from a record still get nodes, but
  // subfolders of a recorded folder appear only in its totals.
  const DiskUsageProgressHandler noProgress;
  const DatalessProbe noPlaceholders;
  return BudgetedWalk(budget, noProgress, isCancelled, noPlaceholders, &measured).run(root);
}

}  // namespace corvane::DiskUsageScanner
