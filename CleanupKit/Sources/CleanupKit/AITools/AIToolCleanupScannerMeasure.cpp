// The scanner's measurement: the size sum of the tree and a digest over a record line of every
// entry a second, link-free walk examines, so any change to what was measured is noticed later.
#include <algorithm>
#include <unistd.h>

#include <CleanupKit/AITools/AIResource.hpp>
#include <CleanupKit/AITools/Detail/AIToolScanSteps.hpp>
#include <CleanupKit/Detail/DirectoryStream.hpp>
#include <CleanupKit/Detail/DiskScanSupport.hpp>
#include <CleanupKit/DiskUsage/DiskUsageScanner.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/Sha256.hpp>

namespace corvane::AIToolCleanupScanner::Detail {
namespace {

// The size sum and the record walk each get these limits with a count and clock of their own, so
// one measurement may take roughly twice secondsLimit.
constexpr std::int64_t entryLimit = 5'000;
constexpr std::int64_t depthLimit = 64;
constexpr double secondsLimit = 0.5;

struct Record {
  std::string path;
  std::string line;
};

// The record walk of one measurement. Its entry counter, start and stopped flag are shared by
// every folder it enters: a limit reached anywhere ends the whole walk.
class RecordWalk {
 public:
  explicit RecordWalk(const CancellationPoll& isCancelled) : isCancelled_(isCancelled) {}

  // The line is built first because the path is moved into the record afterwards.
  void add(std::string path, const struct stat& status) {
    std::string line = recordLine(path, status);
    records_.push_back({std::move(path), std::move(line)});
  }

  // Owns the descriptor of the folder it lists and records its children, not the folder itself.
  // `device` is that of the measured top folder and is handed down unchanged, so nested folders
  // are held against the top and not against their parent.
  void walk(UniqueFd descriptor, const std::string& folderPath, std::int64_t depth, dev_t device) {
    std::optional<corvane::Detail::DirectoryStream> stream =
        corvane::Detail::DirectoryStream::adopt(std::move(descriptor));
    if (!stream || stopped_) {
      isComplete_ = false;
      return;
    }
    while (true) {
      // Asked before the next entry is read, so the end of the listing must be reached with fewer
      // than entryLimit entries counted: a tree with 4,999 entries below the top can be complete,
      // one with 5,000 cannot.
      if (mustStop()) {
        stopped_ = true;
        isComplete_ = false;
        return;
      }
      const dirent* entry = stream->next();
      if (entry == nullptr) {
        // A null entry stands for both the end and a read error; errno tells them apart. Records
        // gathered so far stay.
        if (errno != 0) {
          isComplete_ = false;
        }
        return;
      }
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") {
        continue;
      }
      ++entries_;
      visit(*stream, entry->d_name, corvane::Detail::childPath(folderPath, name), depth, device);
      // A limit hit in a nested folder unwinds through each parent here, without reading further
      // siblings.
      if (stopped_) {
        isComplete_ = false;
        return;
      }
    }
  }

  [[nodiscard]] bool isComplete() const { return isComplete_; }

  // SHA-256 over the record lines in byte order of their paths.
  [[nodiscard]] std::string digest() {
    // Directory reading order is not specified, so without the sort an unchanged tree could give
    // another digest.
    std::stable_sort(records_.begin(), records_.end(), [](const Record& left, const Record& right) {
      return std::string_view(left.path) < std::string_view(right.path);
    });
    Sha256 hasher;
    for (const Record& record : records_) {
      hasher.update(record.line);
    }
    return hasher.finishHex();
  }

 private:
  [[nodiscard]] bool mustStop() const {
    return (isCancelled_ && isCancelled_()) ||
           corvane::Detail::secondsSince(start_) >= secondsLimit || entries_ >= entryLimit;
  }

  void visit(const corvane::Detail::DirectoryStream& stream, const char* name, std::string path,
             std::int64_t depth, dev_t device) {
    struct stat status {};
    // Looked up relative to the open folder, so replacing a parent path meanwhile cannot redirect
    // it. A symbolic link is recorded as itself. An entry that vanished since it was listed makes
    // the walk incomplete.
    if (::fstatat(stream.descriptor(), name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
      isComplete_ = false;
      return;
    }
    add(path, status);
    // The entry on another device, such as a mount point, already has its record; its contents are
    // not entered.
    if (status.st_dev != device) {
      isComplete_ = false;
      return;
    }
    if (!S_ISDIR(status.st_mode)) {
      return;
    }
    // The top folder is walked at depth 0. A folder found while listing at depth 64 is recorded
    // but not entered, which leaves the result incomplete.
    if (depth >= depthLimit) {
      isComplete_ = false;
      return;
    }
    corvane::Detail::CheckedOpen opened =
        corvane::Detail::openCheckedDirectory(stream.descriptor(), name, status);
    if (!opened.descriptor) {
      isComplete_ = false;
      return;
    }
    walk(std::move(opened.descriptor), path, depth + 1, device);
  }

  const CancellationPoll& isCancelled_;
  const corvane::Detail::MonotonicClock::time_point start_ = corvane::Detail::MonotonicClock::now();
  std::int64_t entries_ = 0;
  bool stopped_ = false;
  bool isComplete_ = true;
  std::vector<Record> records_;
};

}  // namespace

// Gives "path|dev|ino|mode|uid|size|mtime|ctime", for example
// "/h/a|5|12|33188|1000|3|100:0|100:0". The change time reveals an edit whose modification time
// was set back. File contents are not read, and access time is left out so that reading a file
// does not alter the digest.
std::string recordLine(std::string_view path, const struct stat& status) {
  std::string line(path);
  for (const std::string& field :
       {std::to_string(status.st_dev), std::to_string(status.st_ino),
        std::to_string(status.st_mode), std::to_string(status.st_uid),
        std::to_string(status.st_size),
        std::to_string(status.st_mtim.tv_sec) + ":" + std::to_string(status.st_mtim.tv_nsec),
        std::to_string(status.st_ctim.tv_sec) + ":" + std::to_string(status.st_ctim.tv_nsec)}) {
    line += "|";
    line += field;
  }
  line += "\n";
  return line;
}

// Returns nothing when the path is not physical or its status cannot be read. Limits, cancellation
// and unreadable entries still give a result, marked incomplete.
std::optional<Measurement> measure(std::string_view path, const CancellationPoll& isCancelled) {
  if (!isPhysical(path)) {
    return std::nullopt;
  }
  const std::string standardized = Path::standardize(path);
  const DiskUsageScanner::CountedAllocatedSum size =
      DiskUsageScanner::sumAllocatedBytesCountingEntries(
          standardized, DiskScanBudget(entryLimit, depthLimit, secondsLimit), isCancelled);
  struct stat status {};
  if (::lstat(standardized.c_str(), &status) != 0) {
    return std::nullopt;
  }
  RecordWalk records(isCancelled);
  // The walk adds children only, so the top entry is recorded here; for a plain file this is the
  // sole record.
  records.add(standardized, status);
  bool isComplete = size.isComplete;
  if (S_ISDIR(status.st_mode)) {
    corvane::Detail::CheckedOpen opened =
        corvane::Detail::openCheckedDirectory(AT_FDCWD, standardized.c_str(), status);
    if (opened.descriptor) {
      records.walk(std::move(opened.descriptor), standardized, 0, status.st_dev);
    } else {
      isComplete = false;
    }
  }
  return Measurement{size.allocatedBytes, records.digest(), isComplete && records.isComplete()};
}

std::optional<MeasuredResource> measuredResource(std::string_view path,
                                                 const CancellationPoll& isCancelled) {
  if (!isPhysical(path)) {
    return std::nullopt;
  }
  std::optional<Measurement> measurement = measure(path, isCancelled);
  if (!measurement) {
    return std::nullopt;
  }
  auto resource = AIResource::capture(path, measurement->bytes);
  // Data owned by another user is refused even when it could be measured.
  if (!resource || resource->boundary.item.owner != static_cast<std::uint32_t>(::getuid())) {
    return std::nullopt;
  }
  return MeasuredResource{std::move(resource).value(), std::move(*measurement)};
}

}  // namespace corvane::AIToolCleanupScanner::Detail
