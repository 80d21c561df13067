/*
 * Answers folder listings, folder tests and file captures for one scan and keeps account of what
 * they cost. A listing or capture first asks stopped(), then opens its folder through directoryFD
 * and compares the open descriptor's status with an identity taken by path, so that both must name
 * the same object. The counters, the start time and the issue set are shared by all calls on the
 * object: entries read in one folder leave fewer for the next.
 */
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fcntl.h>

#include <sys/stat.h>

#include <CleanupKit/AITools/AIInventoryMetadata.hpp>
#include <CleanupKit/Detail/DirectoryStream.hpp>
#include <CleanupKit/Detail/KeyedSort.hpp>
#include <CleanupKit/Detail/PathChecks.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane {
namespace {

// Blocks of 512 bytes below this count keep blocks × 512 within 64 bits.
constexpr blkcnt_t blockLimit = blkcnt_t(1) << 55;

bool isRefusal(const UninstallFileBoundary::Failure& failure) {
  return failure.errorNumber == EACCES || failure.errorNumber == EPERM;
}

}  // namespace

// started_ reads clock_, so clock_ must stay declared before it: members are initialised in the
// order of their declaration, not of this list.
AIInventoryMetadata::AIInventoryMetadata(std::string_view home, AIInventoryScanLimits limits,
                                         CancellationPoll isCancelled,
                                         std::shared_ptr<const Clock> clock)
    : home_(Path::standardize(home)),
      limits_(limits),
      isCancelled_(std::move(isCancelled)),
      clock_(clock ? std::move(clock) : std::make_shared<SystemClock>()),
      started_(clock_->monotonicNow()) {
  // The home is checked as the caller wrote it, not as home_, so a ".." is judged before
  // standardising can change the text.
  validHome_ = Detail::isConfinedAbsolutePath(home) && directoryFD(home).hasValue();
}

bool AIInventoryMetadata::budgetUsedUp() const {
  // NaN would never run out; it counts as no time at all.
  const double seconds = std::isnan(limits_.maxSeconds) ? 0.0 : std::max(limits_.maxSeconds, 0.0);
  const double elapsed = std::chrono::duration<double>(clock_->monotonicNow() - started_).count();
  // Reaching a limit already counts as used up. With maxSeconds 0 the time test is !(0 < 0), so
  // the budget is gone before the first access.
  return entries_ >= limits_.maxEntries || files_ >= limits_.maxFiles || !(elapsed < seconds);
}

bool AIInventoryMetadata::stopped() {
  if (cancelled()) {
    record(cancelledIssue);
    return true;
  }
  if (budgetUsedUp()) {
    record(partialIssue);
    return true;
  }
  return false;
}

std::vector<std::string> AIInventoryMetadata::children(std::string_view path) {
  if (stopped()) {
    return {};
  }
  const UninstallFileBoundary::Outcome<UninstallFileBoundary::Snapshot> snapshot =
      UninstallFileBoundary::snapshot(path);
  if (!snapshot) {
    // A second look tells a missing path, which stays silent, from one that lstat cannot reach.
    // Without the NUL test, c_str() would end early and name another path.
    struct stat status {};
    const std::string text(path);
    if (text.find('\0') == std::string::npos && ::lstat(text.c_str(), &status) != 0 &&
        errno != ENOENT) {
      record(inaccessibleIssue);
    }
    return {};
  }
  if (snapshot->item.kind != S_IFDIR) {
    return {};
  }
  UninstallFileBoundary::Outcome<UniqueFd> folder = directoryFD(path);
  if (!folder) {
    record(inaccessibleIssue);
    return {};
  }
  struct stat status {};
  // The folder may have been replaced between the snapshot and the open.
  if (::fstat(folder->get(), &status) != 0 ||
      UninstallFileBoundary::Identity::of(status) != snapshot->item) {
    record(inaccessibleIssue);
    return {};
  }
  std::optional<Detail::DirectoryStream> stream =
      Detail::DirectoryStream::adopt(std::move(folder).value());
  if (!stream) {
    record(inaccessibleIssue);
    return {};
  }
  std::vector<std::string> listed;
  bool readFailed = false;
  if (cancelled()) {
    record(cancelledIssue);
  } else {
    while (true) {
      // The budget is checked before the next read, so a scan with maxEntries 3 that lists a
      // folder of exactly 3 entries is recorded as partial: the end was not seen.
      if (budgetUsedUp()) {
        record(partialIssue);
        break;
      }
      const dirent* entry = stream->next();
      if (entry == nullptr) {
        // A null entry means the end or a failure, and only errno tells which, so it must be read
        // before any other call.
        readFailed = errno != 0;
        break;
      }
      if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) {
        continue;
      }
      ++entries_;
      listed.push_back(std::string(path) + "/" + entry->d_name);
      if (cancelled()) {
        record(cancelledIssue);
        break;
      }
    }
  }
  if (readFailed) {
    record(inaccessibleIssue);
  }
  // A folder that changed meanwhile loses the whole listing, even one cut short by the budget or a
  // cancellation.
  if (!UninstallFileBoundary::validate(*snapshot)) {
    record(inaccessibleIssue);
    return {};
  }
  return Detail::stableSortedByKey(
      std::move(listed), [](const std::string& child) { return Text::canonicallyComposed(child); });
}

bool AIInventoryMetadata::isDirectory(std::string_view path) {
  const UninstallFileBoundary::Outcome<UniqueFd> folder = directoryFD(path);
  if (!folder) {
    recordWhenRefused(folder.error());
  }
  return folder.hasValue();
}

std::optional<AIResource> AIInventoryMetadata::resource(std::string_view path) {
  if (stopped() || !Detail::isConfinedAbsolutePath(path)) {
    return std::nullopt;
  }
  const UninstallFileBoundary::Outcome<UniqueFd> parent =
      directoryFD(Path::deletingLastComponent(path));
  if (!parent) {
    recordWhenRefused(parent.error());
    return std::nullopt;
  }
  const std::string name = Path::lastComponent(path);
  struct stat parentStatus {};
  struct stat status {};
  if (::fstat(parent->get(), &parentStatus) != 0 ||
      ::fstatat(parent->get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    return std::nullopt;
  }
  // The block limit keeps the product below in range: 2^55 blocks of 2^9 bytes would be 2^64, one
  // more than 64 bits hold.
  if (!S_ISREG(status.st_mode) || status.st_size < 0 || status.st_blocks < 0 ||
      status.st_blocks >= blockLimit) {
    return std::nullopt;
  }
  auto captured = AIResource::capture(path, static_cast<std::uint64_t>(status.st_blocks) * 512U);
  // The capture works by path, so its file and parent must match what was read through the open
  // parent folder.
  if (!captured || captured->boundary.item != UninstallFileBoundary::Identity::of(status) ||
      captured->boundary.parent != UninstallFileBoundary::Identity::of(parentStatus)) {
    return std::nullopt;
  }
  // Files turned down above do not use up maxFiles.
  ++files_;
  return std::move(captured).value();
}

void AIInventoryMetadata::record(std::string_view issue) {
  issues_.emplace(issue);
}

void AIInventoryMetadata::recordWhenRefused(const UninstallFileBoundary::Failure& failure) {
  if (isRefusal(failure)) {
    record(inaccessibleIssue);
  }
}

std::string AIInventoryMetadata::canonicalPath(std::string_view path) {
  return Path::standardize(path);
}

UninstallFileBoundary::Outcome<UniqueFd> AIInventoryMetadata::directoryFD(std::string_view path) {
  // The boundary refuses a path that fails the confinement check itself.
  return UninstallFileBoundary::openDirectory(
      Detail::isConfinedAbsolutePath(path) ? canonicalPath(path) : std::string(path));
}

}  // namespace corvane
