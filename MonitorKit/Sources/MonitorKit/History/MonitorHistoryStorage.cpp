/*
 * Puts file work behind a serial queue: the public load and save calls only post a task, and the
 * private read and write run inside it and hand their Result to the completion. A save moves its
 * archive into write, which trims that copy and returns it, so the caller learns what the file now
 * holds. The overloads returning a future wrap the callback ones. The tasks share only the
 * constant path, so there is no lock.
 */
#include <algorithm>
#include <cerrno>
#include <memory>

#include <sys/stat.h>

#include <MonitorKit/History/MonitorHistoryStorage.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane {
namespace {

constexpr std::size_t keptMinuteSamples = 60;
constexpr std::size_t minuteSamplesPerPass = 60;

PlatformError fileError(PlatformError::FileCode code, std::string message) {
  return PlatformError{std::string(PlatformError::fileDomain), code, std::move(message), nullptr};
}

// Keep in step with the periods MonitorHistoryRecorder::setRetentionHours takes: write does not
// check the period, so one missing here would be saved and then refused by the next load.
bool isAcceptedRetention(int hours) {
  return hours == 6 || hours == 24 || hours == 72;
}

// Removes the oldest records that the trimming order allows one pass to remove; false when
// nothing more may go.
bool trimOnePass(MonitorHistoryArchive& archive) {
  // Each pass returns after one kind of removal, so action records are touched only once a single
  // event is left, and the newest event and action always stay.
  if (archive.events.size() >= 2) {
    archive.events.erase(archive.events.begin());
    return true;
  }
  if (archive.actions.size() >= 2) {
    archive.actions.erase(archive.actions.begin());
    return true;
  }
  const std::size_t samples = archive.minuteSamples.size();
  if (samples > keptMinuteSamples) {
    // Takes at most 60 and never goes below the 60 kept: 150 samples lose min(150, 120) - 60 = 60,
    // the remaining 90 lose min(90, 120) - 60 = 30, and at 60 the pass returns false.
    const std::size_t removed =
        std::min(samples, keptMinuteSamples + minuteSamplesPerPass) - keptMinuteSamples;
    archive.minuteSamples.erase(
        archive.minuteSamples.begin(),
        archive.minuteSamples.begin() + static_cast<std::ptrdiff_t>(removed));
    return true;
  }
  return false;
}

template <typename Work>
std::future<Result<MonitorHistoryArchive>> promised(Work start) {
  // Shared because Completion is a std::function, which needs a copyable callable, while a promise
  // can only be moved.
  auto promise = std::make_shared<std::promise<Result<MonitorHistoryArchive>>>();
  std::future<Result<MonitorHistoryArchive>> future = promise->get_future();
  // The completion must run exactly once: a second set_value throws, and dropping it uncalled
  // makes the future's get throw a broken promise.
  start([promise](Result<MonitorHistoryArchive> result) { promise->set_value(std::move(result)); });
  return future;
}

}  // namespace

MonitorHistoryStorage::MonitorHistoryStorage(std::string url) : url_(std::move(url)) {}

MonitorHistoryStorage::~MonitorHistoryStorage() = default;

std::string MonitorHistoryStorage::defaultDirectory(const PlatformContext& context) {
  if (!context.dataHome.empty()) {
    return context.bundleDataFolder();
  }
  return Path::appendingComponent(context.temporaryDirectory, PlatformContext::bundleIdentifier);
}

std::string MonitorHistoryStorage::fileURL(std::string_view directory) {
  return Path::appendingComponent(directory, fileName);
}

void MonitorHistoryStorage::load(Completion completion) {
  // The task holds a plain `this`, which stays valid because destroying the executor drains the
  // queue while url_ still exists.
  executor_.post([this, completion = std::move(completion)] { completion(read()); });
}

void MonitorHistoryStorage::save(MonitorHistoryArchive archive, Completion completion) {
  // Mutable so that the captured archive can be moved into write; in a const lambda the move would
  // silently copy it.
  executor_.post(
      [this, archive = std::move(archive), completion = std::move(completion)]() mutable {
        completion(write(std::move(archive)));
      });
}

// Do not wait for this future inside a completion: that would block the one queue that has to
// fulfil it.
std::future<Result<MonitorHistoryArchive>> MonitorHistoryStorage::load() {
  return promised([this](Completion done) { load(std::move(done)); });
}

std::future<Result<MonitorHistoryArchive>> MonitorHistoryStorage::save(
    MonitorHistoryArchive archive) {
  // Capturing the parameter by reference works because `promised` calls the lambda before it
  // returns, and the archive has moved into the queued task by then.
  return promised([this, &archive](Completion done) { save(std::move(archive), std::move(done)); });
}

Result<MonitorHistoryArchive> MonitorHistoryStorage::read() const {
  struct stat info {};
  if (::stat(url_.c_str(), &info) != 0) {
    if (errno == ENOENT) {
      return MonitorHistoryArchive{};
    }
    return Unexpected(PlatformError::posix(errno, "stat"));
  }
  if (static_cast<std::uint64_t>(info.st_size) >= refusedFileSize) {
    return Unexpected(
        fileError(PlatformError::fileReadCorruptFile, "the history file is too large to be read"));
  }
  // The size from stat is only a snapshot, so the read gets its own bound, 31,999,999, the largest
  // size the check above lets through.
  Result<std::string> bytes = FileSystem::readRegularFile(url_, refusedFileSize - 1);
  if (!bytes) {
    return Unexpected(std::move(bytes).error());
  }
  Result<MonitorHistoryArchive> archive = MonitorHistoryArchive::fromJSON(*bytes);
  if (!archive) {
    return archive;
  }
  if (archive->version != MonitorHistoryArchive::currentVersion ||
      !isAcceptedRetention(archive->retentionHours)) {
    return Unexpected(fileError(PlatformError::fileReadCorruptFile,
                                "the history file has an unknown version or retention period"));
  }
  return archive;
}

Result<MonitorHistoryArchive> MonitorHistoryStorage::write(MonitorHistoryArchive archive) const {
  if (Status created = FileSystem::createDirectories(Path::deletingLastComponent(url_), 0700);
      !created) {
    return Unexpected(std::move(created).error());
  }
  Result<std::string> encoded = archive.jsonText();
  // The size is known only by encoding, so each pass encodes the whole archive again. The loop
  // ends because a pass that returns true has removed at least one record; a failed encoding also
  // ends it and is returned below.
  while (encoded && encoded->size() > largestEncoding) {
    if (!trimOnePass(archive)) {
      return Unexpected(fileError(PlatformError::fileWriteOutOfSpace,
                                  "the history does not fit the file's size limit"));
    }
    encoded = archive.jsonText();
  }
  if (!encoded) {
    return Unexpected(std::move(encoded).error());
  }
  if (Status written = FileSystem::writeAtomically(url_, *encoded, 0600); !written) {
    return Unexpected(std::move(written).error());
  }
  if (::chmod(url_.c_str(), 0600) != 0) {
    return Unexpected(PlatformError::posix(errno, "chmod"));
  }
  return archive;
}

}  // namespace corvane
