// The stat, status and io records of every process, read through descriptors that stay open between
// reads. A descriptor of a /proc/<pid> file stays bound to the process it was opened
// for: once that process is gone, reading it fails, even when the pid has been given to a new
// process, so a kept descriptor never reports a successor. Re-reading it with pread spares the
// path lookup, the open and the close that dominate the cost of sampling every process.
//
// Only a real procfs root keeps descriptors; a fixture tree of ordinary files (whose replaced
// files an open descriptor would go on reading) is read by path every time. At most a quarter of
// the process's descriptor limit is kept; processes beyond it are read by path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <PlatformKit/UniqueFd.hpp>

namespace corvane {

enum class ProcessFile : std::uint8_t { stat, status, io };

class ProcessFiles {
 public:
  explicit ProcessFiles(std::string procRoot);
  ProcessFiles(const ProcessFiles&) = delete;
  ProcessFiles& operator=(const ProcessFiles&) = delete;

  // The text of /proc/<pid>/<file>; nothing when the process is gone or the file unreadable.
  // Any thread.
  [[nodiscard]] std::optional<std::string> read(std::int32_t pid, ProcessFile file);
  // Closes the descriptors of processes not in `pids` (ascending), the latest listing.
  void keepOnly(const std::vector<std::int32_t>& pids);

  [[nodiscard]] bool keepsDescriptors() const { return budget_ > 0; }
  [[nodiscard]] std::size_t keptDescriptors() const;

 private:
  struct Key {
    std::int32_t pid = 0;
    ProcessFile file = ProcessFile::stat;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const noexcept {
      return std::hash<std::int64_t>{}(std::int64_t{key.pid} << 2 | static_cast<int>(key.file));
    }
  };

  [[nodiscard]] std::string path(const Key& key) const;
  [[nodiscard]] std::shared_ptr<const UniqueFd> kept(const Key& key) const;
  void forget(const Key& key, const std::shared_ptr<const UniqueFd>& descriptor);
  [[nodiscard]] std::optional<std::string> openAndRead(const Key& key);

  const std::string procRoot_;
  const std::size_t budget_;

  mutable std::mutex lock_;
  // Shared so that a read in progress keeps its descriptor open while another thread forgets it.
  std::unordered_map<Key, std::shared_ptr<const UniqueFd>, KeyHash> descriptors_;  // guarded
};

}  // namespace corvane
