/*
 * Lists an open folder by parsing raw getdents64 records out of the caller's buffer and reading
 * the status of each name relative to the folder's descriptor. An entry whose status cannot be
 * read stays in the result with its error number, while a failed listing is reported through the
 * issue set. When the batch call is not supported, the listing starts again through a directory
 * stream.
 */
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <CleanupKit/Detail/DirectoryStream.hpp>
#include <CleanupKit/Detail/DiskScanSupport.hpp>
#include <CleanupKit/DiskUsage/Detail/DirectoryEntryReader.hpp>

namespace corvane::Detail {
namespace {

// Layout of one linux_dirent64 record: inode (8), offset (8), record length (2), type (1), name.
constexpr std::size_t recordLengthOffset = 16;
constexpr std::size_t nameOffset = 19;

// Device numbers and attributes have no bit here because statx fills them in without being asked.
constexpr unsigned int statusMask =
    STATX_TYPE | STATX_MODE | STATX_NLINK | STATX_INO | STATX_SIZE | STATX_BLOCKS;

bool isDotOrDotDot(std::string_view name) {
  return name == "." || name == "..";
}

std::uint32_t objectType(mode_t mode) {
  if (S_ISDIR(mode)) {
    return ParsedEntry::directoryType;
  }
  return S_ISLNK(mode) ? ParsedEntry::symbolicLinkType : ParsedEntry::otherType;
}

// Blocks × 512 as a signed size, saturating.
std::int64_t allocationSize(std::uint64_t blocks) {
  // The limit is 2^54 - 1 blocks, which gives 2^63 - 512 bytes; one block more would be 2^63 and
  // no longer fit the signed result. An ordinary 8 blocks give 4096.
  constexpr std::uint64_t limit = static_cast<std::uint64_t>(INT64_MAX) / 512;
  return blocks > limit ? INT64_MAX : static_cast<std::int64_t>(blocks * 512);
}

// The entry `name` of the folder `descriptor`, examined without following a link or triggering
// an automount.
ParsedEntry examine(int descriptor, std::string name) {
  ParsedEntry entry;
  entry.name = std::move(name);
  struct statx status {};
  if (::statx(descriptor, entry.name.c_str(),
              AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_SYNC_AS_STAT, statusMask,
              &status) != 0) {
    entry.error = static_cast<std::uint32_t>(errno);
    return entry;
  }
  entry.dev = makedev(status.stx_dev_major, status.stx_dev_minor);
  entry.objType = objectType(status.stx_mode);
  entry.fileID = status.stx_ino;
  if (entry.objType == ParsedEntry::directoryType) {
    // Folders carry no file attributes; the mount-root attribute says something is mounted here.
    const bool mountRoot = (status.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
                           (status.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    // The attribute mask tells whether the attribute is supported at all, so an unsupported one
    // reads as 0, just like a folder without a mount.
    entry.mountStatus = mountRoot ? 1 : 0;
    // Returning here leaves a folder's sizes at 0 and its link count at 1.
    return entry;
  }
  entry.linkCount = status.stx_nlink;
  entry.totalSize = static_cast<std::int64_t>(status.stx_size);
  entry.allocSize = allocationSize(status.stx_blocks);
  return entry;
}

}  // namespace

ssize_t DirectoryEntryReader::readKernelBatch(int descriptor, std::byte* buffer, std::size_t size) {
  return ::getdents64(descriptor, buffer, size);
}

DirectoryEntryReader::DirectoryEntryReader(std::function<bool()> isCancelled, BatchRead batchRead)
    : isCancelled_(std::move(isCancelled)), batchRead_(std::move(batchRead)) {}

std::vector<ParsedEntry> DirectoryEntryReader::readDirectoryEntries(
    int descriptor, std::span<std::byte> buffer, DiskScanIssueSet& issues,
    std::vector<ParsedEntry> reuse) const {
  std::vector<ParsedEntry> entries = std::move(reuse);
  entries.clear();
  if (cancelled()) {
    issues.insert(DiskScanIssue::cancelled);
    return entries;
  }
  for (;;) {
    // Cleared so that a batch read failing without setting errno is not judged by a stale value.
    errno = 0;
    const ssize_t filled = batchRead_(descriptor, buffer.data(), buffer.size());
    if (filled == 0) {
      return entries;
    }
    if (filled < 0) {
      if (errno == ENOTSUP || errno == EINVAL) {
        // Names gathered by earlier batches are dropped here, since the fallback rewinds and lists
        // the whole folder; keeping them would list entries twice.
        return readDirectoryEntriesFallback(descriptor, issues);
      }
      issues.insert(DiskScanIssue::unreadable);
      return entries;
    }
    // The clamp keeps parsing inside the buffer even if the batch read reports more than it was
    // given room for. `size - offset` below cannot wrap, because a record is accepted only when
    // its length fits the remaining bytes.
    const auto size = std::min(static_cast<std::size_t>(filled), buffer.size());
    // A malformed record ends the batch; the next call goes on after it.
    for (std::size_t offset = 0; size - offset >= nameOffset + 1;) {
      std::uint16_t length = 0;
      // Copied rather than read through a cast pointer, which would break the aliasing and
      // alignment rules.
      std::memcpy(&length, buffer.data() + offset + recordLengthOffset, sizeof length);
      // A usable record has at least 20 bytes: the 19 before the name and one for its terminator.
      // This also rules out a zero length, which would loop forever.
      if (length < nameOffset + 1 || length > size - offset) {
        break;
      }
      const auto* name = reinterpret_cast<const char*>(buffer.data() + offset + nameOffset);
      const std::size_t nameLength = ::strnlen(name, length - nameOffset);
      // No terminator was found within the record. With a length of 24, five bytes remain for name
      // and padding: "a" gives 1, while five non-zero bytes give 5 and end the batch.
      if (nameLength == length - nameOffset) {
        break;
      }
      // Advanced before the name is judged, so that a skipped name still moves on to the next
      // record.
      offset += length;
      const std::string_view entryName(name, nameLength);
      if (nameLength == 0 || isDotOrDotDot(entryName)) {
        continue;
      }
      entries.push_back(examine(descriptor, std::string(entryName)));
    }
    if (cancelled()) {
      issues.insert(DiskScanIssue::cancelled);
      return entries;
    }
  }
}

std::vector<ParsedEntry> DirectoryEntryReader::readDirectoryEntriesFallback(
    int descriptor, DiskScanIssueSet& issues) const {
  // The stream takes over the descriptor it adopts, so it gets a duplicate and the caller's own
  // one is left alone.
  UniqueFd duplicate(::fcntl(descriptor, F_DUPFD_CLOEXEC, 0));
  if (!duplicate) {
    issues.insert(DiskScanIssue::unreadable);
    return {};
  }
  std::optional<DirectoryStream> stream = DirectoryStream::adopt(std::move(duplicate));
  if (!stream) {
    issues.insert(DiskScanIssue::unreadable);
    return {};
  }
  // The batch call may already have moved the shared offset.
  stream->rewind();
  if (cancelled()) {
    issues.insert(DiskScanIssue::cancelled);
    return {};
  }
  std::vector<ParsedEntry> entries;
  for (;;) {
    const dirent* raw = stream->next();
    if (raw == nullptr) {
      // Null means both the end and a failure, and errno tells them apart, so no call that may
      // change errno can go between `next` and this test.
      if (errno != 0) {
        issues.insert(DiskScanIssue::unreadable);
      }
      return entries;
    }
    const std::string_view name = raw->d_name;
    if (!isDotOrDotDot(name)) {
      ParsedEntry entry;
      entry.name = name;
      struct stat status {};
      if (::fstatat(stream->descriptor(), raw->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
        entry.error = static_cast<std::uint32_t>(errno);
      } else {
        entry.dev = static_cast<std::uint64_t>(status.st_dev);
        entry.objType = objectType(status.st_mode);
        entry.fileID = status.st_ino;
        entry.linkCount = static_cast<std::uint32_t>(status.st_nlink);
        entry.totalSize = S_ISDIR(status.st_mode) ? 0 : static_cast<std::int64_t>(status.st_size);
        entry.allocSize = allocationSize(Detail::nonNegative(status.st_blocks));
      }
      entries.push_back(std::move(entry));
    }
    if (cancelled()) {
      issues.insert(DiskScanIssue::cancelled);
      return entries;
    }
  }
}

}  // namespace corvane::Detail
