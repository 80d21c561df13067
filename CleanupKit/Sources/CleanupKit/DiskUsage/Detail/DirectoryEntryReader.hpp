// Lists one open folder for the interactive scan: a batch of names per system call into the
// worker's buffer, then the attributes of each entry from a status read that does not follow
// links, with a directory-stream reader as the fallback. No shared state: each worker uses its
// own reader call, descriptor and buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include <sys/types.h>

#include <CleanupKit/DiskUsage/DiskScanIssue.hpp>

namespace corvane::Detail {

// One directory entry with the attributes the scan needs.
struct ParsedEntry {
  static constexpr std::uint32_t otherType = 1;
  static constexpr std::uint32_t directoryType = 2;
  static constexpr std::uint32_t symbolicLinkType = 5;
  // Content not on the disk. Linux never reports it; kept so the record keeps one shape.
  static constexpr std::uint32_t datalessFlag = 0x40000000;

  std::string name;
  // The error number of examining this entry; 0 when it was read. An entry with an error carries
  // only its name.
  std::uint32_t error = 0;
  std::uint64_t dev = 0;
  // directoryType, symbolicLinkType, anything else is a plain file.
  std::uint32_t objType = 0;
  std::uint32_t flags = 0;
  std::uint64_t fileID = 0;
  // Non-zero when the entry is a folder on which something is mounted.
  std::uint32_t mountStatus = 0;
  std::uint32_t linkCount = 1;
  std::int64_t totalSize = 0;
  std::int64_t allocSize = 0;

  friend bool operator==(const ParsedEntry&, const ParsedEntry&) = default;
};

class DirectoryEntryReader {
 public:
  // Fills `buffer` with the next batch of raw entries of the open folder `descriptor` and returns
  // the byte count, 0 at the end, or -1 with errno set.
  using BatchRead = std::function<ssize_t(int descriptor, std::byte* buffer, std::size_t size)>;
  // The kernel's batch call (getdents64).
  static ssize_t readKernelBatch(int descriptor, std::byte* buffer, std::size_t size);

  explicit DirectoryEntryReader(std::function<bool()> isCancelled,
                                BatchRead batchRead = &readKernelBatch);

  // The entries of the folder open at `descriptor` (the caller keeps it) in the order the system
  // delivers them, "." and ".." left out. Adds `cancelled` when a cancellation is seen between
  // batches and `unreadable` when listing fails; a batch call that the file system does not
  // support (ENOTSUP, EINVAL) hands the whole listing to the fallback. The entries are written
  // into `reuse`, emptied first, so a worker keeps one vector's capacity for every folder.
  [[nodiscard]] std::vector<ParsedEntry> readDirectoryEntries(
      int descriptor, std::span<std::byte> buffer, DiskScanIssueSet& issues,
      std::vector<ParsedEntry> reuse = {}) const;

  // The same listing through a directory stream on a duplicate of `descriptor`, rewound to the
  // start, with one status read per entry. The caller's descriptor stays open.
  [[nodiscard]] std::vector<ParsedEntry> readDirectoryEntriesFallback(
      int descriptor, DiskScanIssueSet& issues) const;

 private:
  [[nodiscard]] bool cancelled() const { return isCancelled_ && isCancelled_(); }

  std::function<bool()> isCancelled_;
  BatchRead batchRead_;
};

}  // namespace corvane::Detail
