/*
 * Puts POSIX file calls behind functions that report failure as a value: the plain questions
 * answer false or nothing, the operations return an error made from errno. Both ways of reading a
 * file open it through openRegularFile, which checks the opened descriptor, and then count the
 * bytes against the limit again as they arrive. The isDeletable overloads feed one another, the
 * shortest supplying the folder lookup, the next the entry's owner, and the last deciding.
 * writeAtomically puts writeAll between creating a temporary file and renaming it.
 */
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

#include <sys/stat.h>

#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/UniqueFd.hpp>

namespace corvane::FileSystem {
namespace {

// A string_view need not end in a NUL, which the system calls rely on, hence the copy.
std::string terminated(std::string_view path) {
  return std::string(path);
}

struct DirectoryCloser {
  void operator()(DIR* stream) const { ::closedir(stream); }
};

Result<std::string> readToEnd(int descriptor, std::size_t maximumBytes) {
  std::string content;
  char chunk[65536];
  for (;;) {
    const ssize_t count = ::read(descriptor, chunk, sizeof chunk);
    if (count < 0) {
      if (errno == EINTR) {
        continue;
      }
      return Unexpected(PlatformError::posix(errno, "read"));
    }
    if (count == 0) {
      return content;
    }
    // Compared with the room left, which cannot wrap because content never grows past the limit.
    // With a limit of 10 and 8 bytes held, 2 more are accepted and 3 are refused.
    if (static_cast<std::size_t>(count) > maximumBytes - content.size()) {
      return Unexpected(PlatformError::posix(EFBIG, "read"));
    }
    content.append(chunk, static_cast<size_t>(count));
  }
}

}  // namespace

bool exists(std::string_view path) {
  struct stat info {};
  return ::stat(terminated(path).c_str(), &info) == 0;
}

bool isDirectory(std::string_view path) {
  struct stat info {};
  return ::stat(terminated(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isSymbolicLink(std::string_view path) {
  struct stat info {};
  return ::lstat(terminated(path).c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

std::optional<std::string> destinationOfSymbolicLink(std::string_view path) {
  const std::string text = terminated(path);
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t length = ::readlink(text.c_str(), buffer.data(), buffer.size());
    if (length < 0) {
      return std::nullopt;
    }
    // readlink cuts a long target without saying so, and a completely filled buffer may be such a
    // cut. 255 bytes in a buffer of 256 are therefore the whole target, while 256 lead to another
    // try with 512.
    if (static_cast<size_t>(length) < buffer.size()) {
      buffer.resize(static_cast<size_t>(length));
      return buffer;
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::string resolvingSymlinks(std::string_view path) {
  const std::string standardized = Path::standardize(path);
  if (standardized.empty()) {
    return standardized;
  }
  // Given no buffer, realpath allocates the result with malloc, so it has to go back through free.
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(standardized.c_str(), nullptr),
                                                       &std::free);
  if (!resolved) {
    return standardized;
  }
  return Path::standardize(resolved.get());
}

FolderAccess folderAccess(std::string_view folder) {
  const std::string path = terminated(folder);
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    return {};
  }
  // AT_EACCESS asks for the effective ids, where the default is the real ones. Changing entries
  // takes write and search permission together.
  return {.exists = true,
          .canChangeEntries = ::faccessat(AT_FDCWD, path.c_str(), W_OK | X_OK, AT_EACCESS) == 0,
          .isSticky = (status.st_mode & S_ISVTX) != 0,
          .owner = status.st_uid};
}

bool isDeletable(std::string_view path) {
  return isDeletable(path, [](const std::string& folder) { return folderAccess(folder); });
}

bool isDeletable(std::string_view path,
                 const std::function<FolderAccess(const std::string&)>& accessOf) {
  const std::string entry = Path::standardize(path);
  if (entry.empty() || entry == "/") {
    return false;
  }
  struct stat entryInfo {};
  // lstat, so that a link is judged by its own owner and a dangling one can still be removed. A
  // missing entry goes on without an owner, which the next overload refuses.
  return isDeletable(
      entry,
      ::lstat(entry.c_str(), &entryInfo) == 0 ? std::optional(entryInfo.st_uid) : std::nullopt,
      accessOf);
}

bool isDeletable(std::string_view path, std::optional<uid_t> entryOwner,
                 const std::function<FolderAccess(const std::string&)>& accessOf) {
  const std::string entry = Path::standardize(path);
  if (entry.empty() || entry == "/" || !entryOwner) {
    return false;
  }
  const FolderAccess folder = accessOf(Path::deletingLastComponent(entry));
  if (!folder.exists || !folder.canChangeEntries) {
    return false;
  }
  // Outside a sticky folder the entry's owner does not matter; write access to the folder is
  // enough.
  if (!folder.isSticky) {
    return true;
  }
  const uid_t user = ::geteuid();
  // In a sticky /tmp owned by root, user 1000 may remove an entry of their own but not one of user
  // 1001.
  return user == 0 || user == *entryOwner || user == folder.owner;
}

bool isWritable(std::string_view path) {
  return ::faccessat(AT_FDCWD, terminated(path).c_str(), W_OK, AT_EACCESS) == 0;
}

bool isExecutableFile(std::string_view path) {
  const std::string file = terminated(path);
  struct stat status {};
  // The type is checked as well because execute permission on a folder means it may be searched.
  return ::stat(file.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
         ::faccessat(AT_FDCWD, file.c_str(), X_OK, AT_EACCESS) == 0;
}

Result<std::vector<std::string>> contentsOfDirectory(std::string_view path) {
  UniqueFd folder(::open(terminated(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder) {
    return Unexpected(PlatformError::posix(errno, "open"));
  }
  const std::unique_ptr<DIR, DirectoryCloser> stream(::fdopendir(folder.get()));
  if (!stream) {
    return Unexpected(PlatformError::posix(errno, "fdopendir"));
  }
  // Released only after fdopendir has succeeded: before that the stream does not own the
  // descriptor, and afterwards closedir closes it, so keeping it here would close it twice.
  static_cast<void>(folder.release());  // the stream owns the descriptor now
  std::vector<std::string> names;
  for (;;) {
    // readdir returns null both at the end and on an error, and only errno tells them apart. It is
    // cleared before each call because anything in between may have set it.
    errno = 0;
    const dirent* entry = ::readdir(stream.get());
    if (entry == nullptr) {
      if (errno != 0) {
        return Unexpected(PlatformError::posix(errno, "readdir"));
      }
      return names;
    }
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") {
      names.emplace_back(name);
    }
  }
}

Result<std::string> readFile(std::string_view path, std::size_t maximumBytes) {
  return readRegularFile(path, maximumBytes);
}

namespace {

// The regular file at `path` opened for reading, refused as `readRegularFile` refuses it.
Result<UniqueFd> openRegularFile(std::string_view path, std::size_t maximumBytes) {
  // The system would stop at the NUL and open "a" for "a\0b", a different file from the one named.
  if (path.find('\0') != std::string_view::npos) {
    return Unexpected(PlatformError::posix(EINVAL, "open"));
  }
  // Non-blocking, so that opening a FIFO does not wait for a writer.
  UniqueFd file(::open(terminated(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!file) {
    return Unexpected(PlatformError::posix(errno, "open"));
  }
  struct stat info {};
  // Asked of the descriptor, not the path, so the answers hold for the very file that is read,
  // even if the path is replaced meanwhile.
  if (::fstat(file.get(), &info) != 0) {
    return Unexpected(PlatformError::posix(errno, "fstat"));
  }
  if (!S_ISREG(info.st_mode)) {
    return Unexpected(PlatformError::posix(EINVAL, "open (not a regular file)"));
  }
  // Refuses a large file before reading any of it. The size may be out of date or, as under /proc,
  // given as 0, so the readers count for themselves too.
  if (static_cast<std::uint64_t>(info.st_size) > maximumBytes) {
    return Unexpected(PlatformError::posix(EFBIG, "read"));
  }
  return file;
}

}  // namespace

Result<std::string> readRegularFile(std::string_view path, std::size_t maximumBytes) {
  const Result<UniqueFd> file = openRegularFile(path, maximumBytes);
  if (!file) {
    return Unexpected(file.error());
  }
  return readToEnd(file->get(), maximumBytes);
}

// The view handed to `line` points into the block or into `unfinished`, both of which are reused,
// so the callback must copy what it wants to keep.
Status readLines(std::string_view path, std::size_t maximumBytes,
                 const std::function<void(std::string_view)>& line) {
  const Result<UniqueFd> file = openRegularFile(path, maximumBytes);
  if (!file) {
    return Unexpected(file.error());
  }
  // Only a line that runs on from one block into the next is copied.
  std::string unfinished;
  char block[65536];
  std::size_t total = 0;
  for (;;) {
    const ssize_t count = ::read(file->get(), block, sizeof block);
    if (count < 0) {
      if (errno == EINTR) {
        continue;
      }
      return Unexpected(PlatformError::posix(errno, "read"));
    }
    if (count == 0) {
      break;
    }
    if (static_cast<std::size_t>(count) > maximumBytes - total) {
      return Unexpected(PlatformError::posix(EFBIG, "read"));
    }
    total += static_cast<std::size_t>(count);
    std::string_view rest(block, static_cast<std::size_t>(count));
    // Blocks "ab\ncd" and "ef\n" give "ab" straight from the first block; "cd" then waits in
    // `unfinished` and is handed on as "cdef".
    for (std::size_t end = rest.find('\n'); end != std::string_view::npos; end = rest.find('\n')) {
      if (unfinished.empty()) {
        line(rest.substr(0, end));
      } else {
        unfinished.append(rest.substr(0, end));
        line(unfinished);
        unfinished.clear();
      }
      rest.remove_prefix(end + 1);
    }
    unfinished.append(rest);
  }
  // Text that ends in "\n" leaves nothing here, so "a\n" is one line and not a second, empty one.
  if (!unfinished.empty()) {
    line(unfinished);
  }
  return {};
}

Status writeAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return Unexpected(PlatformError::posix(errno, "write"));
    }
    // write may take fewer bytes than offered: after 60 of 100 the loop goes on with the remaining
    // 40.
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return {};
}

Status writeAtomically(std::string_view path, std::string_view bytes, mode_t mode) {
  const std::string target = terminated(path);
  const std::string folder = Path::deletingLastComponent(target);
  // rename works only within one file system, so the temporary file goes beside its target:
  // "notes" is written as ".notes." and six characters that mkostemp fills in place.
  std::string temporary = Path::appendingComponent(folder.empty() ? "." : folder,
                                                   "." + Path::lastComponent(target) + ".XXXXXX");
  const UniqueFd file(::mkostemp(temporary.data(), O_CLOEXEC));
  if (!file) {
    return Unexpected(PlatformError::posix(errno, "mkostemp"));
  }
  // The callers build the error before this runs, so unlink cannot change the errno it reports.
  auto discard = [&](PlatformError error) -> Status {
    ::unlink(temporary.c_str());
    return Unexpected(std::move(error));
  };
  // mkostemp creates the file with mode 0600; fchmod sets the requested mode exactly, without the
  // umask.
  if (::fchmod(file.get(), mode) != 0) {
    return discard(PlatformError::posix(errno, "fchmod"));
  }
  if (Status written = writeAll(file.get(), bytes); !written) {
    return discard(written.error());
  }
  // The content has to reach the disk before the rename, or a crash could leave the target's name
  // on an incomplete file.
  if (::fsync(file.get()) != 0) {
    return discard(PlatformError::posix(errno, "fsync"));
  }
  // Replaces the name itself: if the target is a symbolic link, the link gives way to the new file
  // and what it pointed to stays as it was.
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    return discard(PlatformError::posix(errno, "rename"));
  }
  // Make the rename itself durable; a failure here loses nothing already written.
  if (const UniqueFd directory(
          ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      directory) {
    ::fsync(directory.get());
  }
  return {};
}

Status createDirectories(std::string_view path, mode_t mode) {
  std::string current;
  // "/a/b" is built from the top as "/", "/a" and "/a/b", since mkdir creates only the last folder
  // of a path.
  for (const std::string& component : Path::components(Path::standardize(path))) {
    if (component == "/") {
      current = "/";
      continue;
    }
    current = Path::appendingComponent(current, component);
    if (::mkdir(current.c_str(), mode) != 0 && errno != EEXIST) {
      return Unexpected(PlatformError::posix(errno, "mkdir"));
    }
  }
  // EEXIST is also what mkdir reports for a plain file, so only this check tells whether a folder
  // is really there.
  if (!isDirectory(path)) {
    return Unexpected(PlatformError::posix(ENOTDIR, "mkdir"));
  }
  return {};
}

}  // namespace corvane::FileSystem
