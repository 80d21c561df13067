// The change-time walk: a bounded, single-threaded walk that stops at the first entry changed
// recently enough.
#include <optional>

#include <CleanupKit/Detail/DirectoryStream.hpp>
#include <CleanupKit/Detail/DiskScanSupport.hpp>
#include <CleanupKit/DiskUsage/DiskUsageScanner.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane::DiskUsageScanner {
namespace {

using WallTime = std::chrono::system_clock::time_point;

// The cast is needed where the clock counts in ticks coarser than a nanosecond; it then drops the
// remainder.
WallTime wallTime(const timespec& time) {
  return WallTime(std::chrono::duration_cast<WallTime::duration>(
      std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec)));
}

// A time exactly equal to `since` counts as changed. One recent time out of the two or three is
// enough.
bool changedSince(const struct stat& status, WallTime since) {
  return wallTime(status.st_mtim) >= since || wallTime(status.st_ctim) >= since ||
         (!S_ISDIR(status.st_mode) && wallTime(status.st_atim) >= since);
}

class ChangeWalk {
 public:
  // Keeps references to the budget and the poll, so both must outlive the walk. The time limit
  // runs from construction and so covers the checks on the root as well.
  ChangeWalk(WallTime since, const DiskScanBudget& budget, const CancellationPoll& isCancelled)
      : since_(since), budget_(budget), isCancelled_(isCancelled) {}

  ChangeFinding run(std::string_view root) {
    const std::string rootPath = Path::standardize(root);
    struct stat status {};
    if (::fstatat(AT_FDCWD, rootPath.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      return ChangeFinding::unknown;
    }
    // The root's own times are checked before it is opened, so a changed folder gives its answer
    // even when it could not be listed.
    if (changedSince(status, since_)) {
      return ChangeFinding::changed;
    }
    if (!S_ISDIR(status.st_mode)) {
      return ChangeFinding::unchanged;
    }
    Detail::CheckedOpen opened = Detail::openCheckedDirectory(AT_FDCWD, rootPath.c_str(), status);
    if (!opened.descriptor) {
      return ChangeFinding::unknown;
    }
    // An empty result means that every folder was read to its end and held nothing recent or
    // unexamined, which is what `unchanged` stands for.
    return walk(std::move(opened.descriptor), 0, status.st_dev).value_or(ChangeFinding::unchanged);
  }

 private:
  bool mustStop() const {
    // Reaching a limit exactly already stops the walk: with `maxEntries()` at 3, the poll after
    // the third entry stops it before the end of the folder is seen, so the folder gives
    // `unknown`.
    return (isCancelled_ && isCancelled_()) ||
           !(Detail::secondsSince(start_) < budget_.maxSeconds()) ||
           entries_ >= budget_.maxEntries();
  }

  // What the folder decides, or nothing when everything in it is old.
  std::optional<ChangeFinding> walk(UniqueFd descriptor, std::int64_t depth, dev_t device) {
    std::optional<Detail::DirectoryStream> stream =
        Detail::DirectoryStream::adopt(std::move(descriptor));
    if (!stream) {
      return ChangeFinding::unknown;
    }
    // Holds nothing or `unknown`, never `changed`, which returns at once. After an `unknown` the
    // loop goes on, because a later recent entry still outranks it.
    std::optional<ChangeFinding> finding;
    while (!mustStop()) {
      const dirent* entry = stream->next();
      if (entry == nullptr) {
        // A null entry means either the end of the folder or a read error, and only `errno` tells
        // them apart, so it must be tested before any other call can set it.
        return errno != 0 ? ChangeFinding::unknown : finding;
      }
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") {
        continue;
      }
      // Counted before the entry is examined, so entries that cannot be examined use up the budget
      // too.
      ++entries_;
      struct stat status {};
      if (::fstatat(stream->descriptor(), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
          status.st_dev != device) {
        finding = ChangeFinding::unknown;
        continue;
      }
      if (changedSince(status, since_)) {
        return ChangeFinding::changed;
      }
      if (!S_ISDIR(status.st_mode)) {
        continue;
      }
      // The folder's own times were checked above; only its contents stay unseen. With a
      // `maxDepth()` of 0 the root's entries are examined but none of its subfolders is opened.
      if (depth >= budget_.maxDepth()) {
        finding = ChangeFinding::unknown;
        continue;
      }
      Detail::CheckedOpen opened =
          Detail::openCheckedDirectory(stream->descriptor(), entry->d_name, status);
      std::optional<ChangeFinding> inner =
          opened.descriptor ? walk(std::move(opened.descriptor), depth + 1, device)
                            : std::optional(ChangeFinding::unknown);
      if (inner == ChangeFinding::changed) {
        return inner;
      }
      // An inner folder with nothing to report must not erase an `unknown` found earlier in this
      // one.
      finding = inner ? inner : finding;
    }
    // Reached only when `mustStop` ended the loop, so part of this folder may be unread.
    return ChangeFinding::unknown;
  }

  WallTime since_;
  const DiskScanBudget& budget_;
  const CancellationPoll& isCancelled_;
  const Detail::MonotonicClock::time_point start_ = Detail::MonotonicClock::now();
  std::int64_t entries_ = 0;
};

}  // namespace

ChangeFinding changedSince(std::string_view root, std::chrono::system_clock::time_point since,
                           const DiskScanBudget& budget, const CancellationPoll& isCancelled) {
  return ChangeWalk(since, budget, isCancelled).run(root);
}

}  // namespace corvane::DiskUsageScanner
