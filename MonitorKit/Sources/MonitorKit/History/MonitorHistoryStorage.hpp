// Keeps the monitor history archive in one JSON file, "monitor-history.json". Loads and saves run
// one at a time, in call order, on the storage's own serial executor, so file work never runs on
// the caller's thread.
//
// Saving creates the folder (0700, parents included), trims the archive until its encoding is at
// most 16,000,000 bytes (oldest events first while 2 or more remain, then oldest action records
// while 2 or more remain, then minute samples 60 at a time down to 60; failing with
// fileWriteOutOfSpace when nothing more may go), and writes it atomically through a temporary
// file that is 0600 before its first byte. Loading gives the empty archive for a missing file and
// refuses (fileReadCorruptFile) a file of 32,000,000 bytes or more, a version other than 1 and a
// retention period other than 6, 24 or 72 hours. Other failures are the file system's and the
// JSON reader's errors; callers need not tell them apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <string>
#include <string_view>

#include <MonitorKit/History/MonitorHistoryArchive.hpp>
#include <PlatformKit/PlatformContext.hpp>
#include <PlatformKit/PlatformError.hpp>
#include <PlatformKit/SerialExecutor.hpp>

namespace corvane {

class MonitorHistoryStorage {
 public:
  static constexpr std::string_view fileName = "monitor-history.json";
  static constexpr std::string_view queueLabel = "com.corvane.history.storage";
  // The largest encoding written, and the smallest file size refused without reading.
  static constexpr std::size_t largestEncoding = 16'000'000;
  static constexpr std::uint64_t refusedFileSize = 32'000'000;

  using Completion = std::function<void(Result<MonitorHistoryArchive>)>;

  // `url` is the history file's path.
  explicit MonitorHistoryStorage(std::string url);
  MonitorHistoryStorage(const MonitorHistoryStorage&) = delete;
  MonitorHistoryStorage& operator=(const MonitorHistoryStorage&) = delete;
  // Finishes the work already queued.
  ~MonitorHistoryStorage();

  // The folder named by the application's identifier in the data folder (under the temporary
  // folder when there is no data folder).
  [[nodiscard]] static std::string defaultDirectory(const PlatformContext& context);
  // `directory` + "/monitor-history.json".
  [[nodiscard]] static std::string fileURL(std::string_view directory);

  [[nodiscard]] const std::string& url() const { return url_; }

  // Queues a load; `completion` runs on the storage's executor with the archive read, the empty
  // archive when there is no file, or the error.
  void load(Completion completion);
  // Queues a save of a copy of `archive`; `completion` runs on the storage's executor with the
  // archive as written (after any trimming), or the error (the old file then stays as it was).
  void save(MonitorHistoryArchive archive, Completion completion);

  // The same, for callers that wait for the outcome.
  [[nodiscard]] std::future<Result<MonitorHistoryArchive>> load();
  [[nodiscard]] std::future<Result<MonitorHistoryArchive>> save(MonitorHistoryArchive archive);

 private:
  [[nodiscard]] Result<MonitorHistoryArchive> read() const;
  [[nodiscard]] Result<MonitorHistoryArchive> write(MonitorHistoryArchive archive) const;

  const std::string url_;
  SerialExecutor executor_{std::string(queueLabel)};  // last, so it drains before the rest goes
};

}  // namespace corvane
