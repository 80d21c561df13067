// The allocated-size sums: a bounded, single-threaded walk that builds no nodes, only a total.

#include <unordered_set>

#include <CleanupKit/Detail/DirectoryStream.hpp>
#include <CleanupKit/Detail/DiskScanSupport.hpp>
#include <CleanupKit/DiskUsage/DiskUsageScanner.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane::DiskUsageScanner {
namespace {

using Detail::MonotonicClock;

class SizeSum {
 public:
  SizeSum(const DiskScanBudget& budget, const CancellationPoll& isCancelled,
          const DatalessProbe& isDataless)
      : budget_(budget), isCancelled_(isCancelled), isDataless_(isDataless) {}

  CountedAllocatedSum run(std::string_view root) {
    const std::string rootPath = Path::standardize(root);
    struct stat status {};
    if (::fstatat(AT_FDCWD, rootPath.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      return {0, false, 0};
    }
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
    walkSum(std::move(opened.descriptor), 0, status.st_dev);
    return {total_, complete_, entries_};
  }

 private:
  // Folders and single-link files always count; a further link to a counted file does not.
  void count(const struct stat& status) {
    if (!S_ISDIR(status.st_mode) && status.st_nlink >= 2 &&
        !visitedHardLinks_.insert(Detail::identityOf(status)).second) {
      return;
    }
    total_ += Detail::allocatedBytes(status.st_blocks);
  }

  bool mustStop() const {
    return (isCancelled_ && isCancelled_()) ||
           !(Detail::secondsSince(start_) < budget_.maxSeconds()) ||
           entries_ >= budget_.maxEntries();
  }

  void walkSum(UniqueFd descriptor, std::int64_t depth, dev_t device) {
    std::optional<Detail::DirectoryStream> stream =
        Detail::DirectoryStream::adopt(std::move(descriptor));
    if (!stream) {
      complete_ = false;
      return;
    }
    while (!stopped_ && !mustStop()) {
      const dirent* entry = stream->next();
      if (entry == nullptr) {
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
      count(status);
      if (Detail::isDataless(isDataless_, Detail::identityOf(status))) {
        complete_ = false;
      } else if (S_ISDIR(status.st_mode)) {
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
};

}  // namespace

CountedAllocatedSum sumAllocatedBytesCountingEntries(std::string_view root,
                                                     const DiskScanBudget& budget,
                                                     const CancellationPoll& isCancelled,
                                                     const DatalessProbe& isDataless) {
  return SizeSum(budget, isCancelled, isDataless).run(root);
}

AllocatedSum sumAllocatedBytes(std::string_view root, const DiskScanBudget& budget,
                               const CancellationPoll& isCancelled,
                               const DatalessProbe& isDataless) {
  const CountedAllocatedSum sum =
      sumAllocatedBytesCountingEntries(root, budget, isCancelled, isDataless);
  return {sum.allocatedBytes, sum.isComplete};
}

}  // namespace corvane::DiskUsageScanner
