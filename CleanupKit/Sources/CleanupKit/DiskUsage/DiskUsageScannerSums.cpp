// The allocated-size sums: a bounded, single-threaded walk that builds no nodes, only a total.

#include <algorithm>
#include <unordered_set>

#include <CleanupKit/Detail/DirectoryStream.hpp>
#include <CleanupKit/Detail/DiskScanSupport.hpp>
#include <CleanupKit/DiskUsage/DiskUsageScanner.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane::DiskUsageScanner {
namespace {

using Detail::MonotonicClock;

// Serves a single `run`: the total, the entry count, the flags and the set of hard links build up
// over the walk and are not reset.
class SizeSum {
 public:
  SizeSum(const DiskScanBudget& budget, const CancellationPoll& isCancelled,
          const DatalessProbe& isDataless, MeasuredFolders* measured = nullptr)
      : budget_(budget), isCancelled_(isCancelled), isDataless_(isDataless), measured_(measured) {}

  CountedAllocatedSum run(std::string_view root) {
    const std::string rootPath = Path::standardize(root);
    struct stat status {};
    if (::fstatat(AT_FDCWD, rootPath.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      return {0, false, 0};
    }
    // Counted before the checks below, so a placeholder or a folder that cannot be opened still
    // reports its own blocks as a lower bound.
    count(status);
    if (Detail::isDataless(isDataless_, Detail::identityOf(status))) {
      return {total_, false, 0};
    }
    if (!S_ISDIR(status.st_mode)) {
      return {total_, true, 0};
    }
    Detail::CheckedOpen opened = Detail::openCheckedDirectory(AT_FDCWD, rootPath.c_str(), status);
    if (!opened.descriptor) {
      return {total_, false, 0};
    }
    if (measured_ != nullptr) {
      // Identity and times come from the status read before the listing, so the record describes
      // the folder as it was when the walk began.
      folder_ = MeasuredFolder{.identity = Detail::identityOf(status),
                               .modified = status.st_mtim,
                               .changed = status.st_ctim};
    }
    walkSum(std::move(opened.descriptor), 0, status.st_dev);
    // What a multi-link file adds depends on whether the same walk already counted another of its
    // links, so a total containing one cannot be reused in a different walk. An incomplete total
    // is only a lower bound and is not recorded either.
    if (measured_ != nullptr && complete_ && !metMultiLinkFile_) {
      folder_.allocatedBytes = total_;
      folder_.entries = entries_;
      measured_->record(std::move(folder_));
    }
    return {total_, complete_, entries_};
  }

 private:
  // Folders and single-link files always count; a further link to a counted file does not.
  void count(const struct stat& status) {
    // Folders are exempt because their link count is commonly 2 or more without any second name
    // for the same contents. For a file with two links in the tree, the first insertion succeeds
    // and its blocks are added; the second fails and adds nothing. Single-link files stay out of
    // the set, which keeps it small.
    if (!S_ISDIR(status.st_mode) && status.st_nlink >= 2 &&
        !visitedHardLinks_.insert(Detail::identityOf(status)).second) {
      return;
    }
    total_ += Detail::allocatedBytes(status.st_blocks);
  }

  // What a record of the root needs from one entry found in a folder at `depth`.
  void remember(std::string_view name, const struct stat& status, std::int64_t depth) {
    if (S_ISDIR(status.st_mode)) {
      // A folder found directly in the root, at depth 0, is level 1; one found inside that is
      // level 2.
      folder_.deepestFolderLevel = std::max(folder_.deepestFolderLevel, depth + 1);
      return;
    }
    metMultiLinkFile_ = metMultiLinkFile_ || status.st_nlink >= 2;
    const std::uint64_t logical = Detail::nonNegative(status.st_size);
    // Adds up files at every level. A hard-linked file may be added more than once, but
    // `metMultiLinkFile_` then keeps the record from being stored.
    folder_.logicalBytes += logical;
    const std::uint64_t allocated = Detail::allocatedBytes(status.st_blocks);
    // Only files directly inside the root are named; deeper ones go into the totals alone.
    if (depth == 0 && allocated >= measured_->notableBytes()) {
      folder_.notableFiles.push_back({.name = std::string(name),
                                      .allocatedBytes = allocated,
                                      .logicalBytes = logical,
                                      .isSymbolicLink = S_ISLNK(status.st_mode)});
    }
  }

  bool mustStop() const {
    return (isCancelled_ && isCancelled_()) ||
           !(Detail::secondsSince(start_) < budget_.maxSeconds()) ||
           entries_ >= budget_.maxEntries();
  }

  // Recursion keeps one folder open per level, so the depth limit also bounds the open
  // descriptors. `complete_` only ever turns from true to false, and most failures let the walk go
  // on so that the lower bound gets as close as it can.
  void walkSum(UniqueFd descriptor, std::int64_t depth, dev_t device) {
    std::optional<Detail::DirectoryStream> stream =
        Detail::DirectoryStream::adopt(std::move(descriptor));
    if (!stream) {
      complete_ = false;
      return;
    }
    // `stopped_` is tested first, so once an inner folder has stopped, the outer ones end without
    // polling again.
    while (!stopped_ && !mustStop()) {
      const dirent* entry = stream->next();
      if (entry == nullptr) {
        // A read error also ends the listing with a null entry; only `errno` separates it from the
        // normal end.
        if (errno != 0) {
          complete_ = false;
        }
        return;
      }
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") {
        continue;
      }
      ++entries_;
      struct stat status {};
      if (::fstatat(stream->descriptor(), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
          status.st_dev != device) {
        complete_ = false;
        continue;
      }
      // Comes before the placeholder, depth and open checks, so a folder that is not entered still
      // adds its own blocks.
      count(status);
      if (measured_ != nullptr) {
        remember(name, status, depth);
      }
      if (Detail::isDataless(isDataless_, Detail::identityOf(status))) {
        complete_ = false;
      } else if (S_ISDIR(status.st_mode)) {
        // With a `maxDepth()` of 1 the root's subfolders are listed, while the folders inside them
        // are counted but not opened.
        if (depth >= budget_.maxDepth()) {
          complete_ = false;
          continue;
        }
        Detail::CheckedOpen opened =
            Detail::openCheckedDirectory(stream->descriptor(), entry->d_name, status);
        if (!opened.descriptor) {
          complete_ = false;
          continue;
        }
        walkSum(std::move(opened.descriptor), depth + 1, device);
      }
    }
    // Reached only when the walk was stopped, as a fully read folder returns from inside the loop.
    stopped_ = true;
    complete_ = false;
  }

  const DiskScanBudget& budget_;
  const CancellationPoll& isCancelled_;
  const DatalessProbe& isDataless_;
  const MonotonicClock::time_point start_ = MonotonicClock::now();
  std::uint64_t total_ = 0;
  bool complete_ = true;
  bool stopped_ = false;
  std::int64_t entries_ = 0;
  std::unordered_set<FileIdentity> visitedHardLinks_;
  // Null when nothing is to be recorded; `folder_` is filled only when it is set.
  MeasuredFolders* measured_;
  MeasuredFolder folder_;
  bool metMultiLinkFile_ = false;
};

}  // namespace

CountedAllocatedSum sumAllocatedBytesCountingEntries(std::string_view root,
                                                     const DiskScanBudget& budget,
                                                     const CancellationPoll& isCancelled,
                                                     const DatalessProbe& isDataless) {
  return SizeSum(budget, isCancelled, isDataless).run(root);
}

CountedAllocatedSum sumAllocatedBytesRecording(std::string_view root, const DiskScanBudget& budget,
                                               const CancellationPoll& isCancelled,
                                               MeasuredFolders& measured) {
  // A named local, because `SizeSum` keeps only a reference to the probe and reads it throughout
  // the walk.
  const DatalessProbe noPlaceholders;
  return SizeSum(budget, isCancelled, noPlaceholders, &measured).run(root);
}

AllocatedSum sumAllocatedBytes(std::string_view root, const DiskScanBudget& budget,
                               const CancellationPoll& isCancelled,
                               const DatalessProbe& isDataless) {
  const CountedAllocatedSum sum =
      sumAllocatedBytesCountingEntries(root, budget, isCancelled, isDataless);
  return {sum.allocatedBytes, sum.isComplete};
}

}  // namespace corvane::DiskUsageScanner
