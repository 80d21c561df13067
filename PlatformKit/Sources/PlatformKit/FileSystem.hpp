// File-system questions and small whole-file operations that the engines share. Nothing here
// caches: every call asks the file system again, so a check made at execution time sees the
// current state.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

#include <PlatformKit/PlatformError.hpp>

namespace corvane::FileSystem {

// Something exists at `path`; links are followed, so a dangling link does not exist.
[[nodiscard]] bool exists(std::string_view path);
// Something exists at `path` and is a folder, links followed.
[[nodiscard]] bool isDirectory(std::string_view path);
// `path` itself is a symbolic link (not followed).
[[nodiscard]] bool isSymbolicLink(std::string_view path);

// The text stored in the symbolic link at `path`; nothing when `path` is not a readable link.
[[nodiscard]] std::optional<std::string> destinationOfSymbolicLink(std::string_view path);

// The standardised path with every symbolic link resolved, for a path that exists; the
// standardised path unchanged when it cannot be resolved (missing, unreadable, a link loop).
[[nodiscard]] std::string resolvingSymlinks(std::string_view path);

// What removing an entry asks of the folder that holds it (links followed, effective ids).
struct FolderAccess {
  bool exists = false;
  bool canChangeEntries = false;  // writable and searchable
  bool isSticky = false;
  uid_t owner = 0;
};
[[nodiscard]] FolderAccess folderAccess(std::string_view folder);

// The current user may remove the entry at `path` (not following a final link): the entry exists,
// its folder is writable and searchable, and in a sticky folder the user owns the entry or the
// folder or is root. "/" has no folder and is never removable.
[[nodiscard]] bool isDeletable(std::string_view path);
// The same, with the folder's answers from `accessOf` (given the folder's path), for a caller that
// asks about many entries of one folder within a moment.
[[nodiscard]] bool isDeletable(std::string_view path,
                               const std::function<FolderAccess(const std::string&)>& accessOf);
// The same with the owner that lstat found for the standardised `path` a moment ago (nothing: lstat
// failed), for a caller that has just read the entry's status.
[[nodiscard]] bool isDeletable(std::string_view path, std::optional<uid_t> entryOwner,
                               const std::function<FolderAccess(const std::string&)>& accessOf);
// The current user may write to `path` (effective ids; a read-only file system says no).
[[nodiscard]] bool isWritable(std::string_view path);
// `path` is a regular file (links followed) that the current user may execute (effective ids).
[[nodiscard]] bool isExecutableFile(std::string_view path);

// The names directly inside the folder at `path` (a final link is followed), hidden ones
// included, without "." and "..", in no particular order. Fails when `path` is missing, not a
// folder or cannot be read.
[[nodiscard]] Result<std::vector<std::string>> contentsOfDirectory(std::string_view path);

// Longer content than any file of our own or of the kernel's holds.
inline constexpr std::size_t defaultReadLimit = 64 * 1024 * 1024;

// The whole content of a regular file, as `readRegularFile` reads it: a FIFO or device is refused
// without blocking, and so is content longer than `maximumBytes`.
[[nodiscard]] Result<std::string> readFile(std::string_view path,
                                           std::size_t maximumBytes = defaultReadLimit);

// The whole content of the regular file at `path` (links followed), for files that come from
// outside: anything but a regular file (a FIFO, a device) is refused without blocking, and so is
// content longer than `maximumBytes` (EFBIG).
[[nodiscard]] Result<std::string> readRegularFile(std::string_view path, std::size_t maximumBytes);

// Hands `line` each line of the regular file at `path` (refused as `readRegularFile` refuses it)
// without its "\n", the last one also when no "\n" ends it, reading block by block: a large file
// is never held whole, so parsing it leaves no large free block in the heap. Lines handed before
// a failure (a file grown beyond `maximumBytes` while read) stay handed.
[[nodiscard]] Status readLines(std::string_view path, std::size_t maximumBytes,
                               const std::function<void(std::string_view)>& line);

// Writes all of `bytes` to the open `descriptor`, resuming after interruptions and short writes.
[[nodiscard]] Status writeAll(int descriptor, std::string_view bytes);

// Replaces `path` with `bytes` so that readers see either the old or the new content: a private
// temporary file in the same folder is written, flushed and renamed over it.
[[nodiscard]] Status writeAtomically(std::string_view path, std::string_view bytes,
                                     mode_t mode = 0600);

// Creates `path` and its missing parents with `mode`; an existing folder is fine.
[[nodiscard]] Status createDirectories(std::string_view path, mode_t mode = 0700);

}  // namespace corvane::FileSystem
