/*
 * Refuses a path that a Debian package owns by searching dpkg's file lists. requireUnowned opens
 * the database folder and the info folder in it, then walks the entries; readList loads a list
 * through the info folder's descriptor and listNames searches the text. A list that names the path
 * and a list that cannot be read both end in a failure, so an unreadable list is not taken as "not
 * owned".
 */
#include <cerrno>
#include <string>
#include <unistd.h>

#include <sys/stat.h>

#include <PlatformKit/UniqueFd.hpp>
#include <UninstallHelperCore/PackageOwnership.hpp>

namespace corvane::PackageOwnership {
namespace {

// The largest list read; dpkg's longest lists are a few MiB.
constexpr off_t maximumListBytes = 64 * 1024 * 1024;
constexpr std::string_view listSuffix = ".list";
constexpr std::string_view infoName = "info";

Unexpected<UninstallCoreFailure> unavailable(std::optional<int> errorNumber) {
  return Unexpected(UninstallCoreFailure{
      std::string(UninstallCoreFailure::packageDatabaseUnavailable), errorNumber});
}

CoreExpected<std::string> readList(int info, const char* name) {
  // O_NOFOLLOW makes a symbolic link fail here, and O_NONBLOCK keeps a FIFO from blocking the open
  // before the file type is checked below.
  const UniqueFd file(::openat(info, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!file) {
    return unavailable(errno);
  }
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) {
    return unavailable(errno);
  }
  // The size is limited before it becomes an allocation. No system call failed here, so the
  // failure has no error number.
  if (!S_ISREG(status.st_mode) || status.st_size > maximumListBytes) {
    return unavailable(std::nullopt);
  }
  std::string text(static_cast<std::size_t>(status.st_size), '\0');
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t count = ::read(file.get(), text.data() + done, text.size() - done);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count < 0) {
      return unavailable(errno);
    }
    if (count == 0) {
      break;  // shorter than when it was measured: dpkg rewrote it meanwhile
    }
    done += static_cast<std::size_t>(count);
  }
  text.resize(done);
  return text;
}

}  // namespace

bool listNames(std::string_view list, std::string_view path) {
  while (!list.empty()) {
    const std::size_t end = list.find('\n');
    const std::string_view line = list.substr(0, end);
    // For "/opt/tool" the lines "/opt/tool" and "/opt/tool/bin" match, while "/opt/toolbox" does
    // not, as a "b" follows the prefix instead of a slash.
    if (line.starts_with(path) && (line.size() == path.size() || line[path.size()] == '/')) {
      return true;
    }
    // A last line without a newline takes the rest of the text, which ends the loop.
    list.remove_prefix(end == std::string_view::npos ? list.size() : end + 1);
  }
  return false;
}

CoreStatus requireUnowned(std::string_view database, std::string_view path,
                          FileOperations::Ancestors ancestors) {
  const CoreExpected<DirectoryHandle> admin = FileOperations::openDirectory(database, ancestors);
  if (!admin) {
    return unavailable(admin.error().errorNumber);
  }
  const CoreExpected<DirectoryHandle> info = FileOperations::openChild(admin->fd(), infoName);
  if (!info) {
    return unavailable(info.error().errorNumber);
  }
  if (ancestors == FileOperations::Ancestors::rootOwned) {
    if (CoreStatus safe = FileOperations::requireOwnerAndPermissions(
            info->fd(), 0, {.exactPrivate = false, .rejectAllowACL = true});
        !safe) {
      return unavailable(safe.error().errorNumber);
    }
  }
  return FileOperations::forEachEntry(
      info->fd(), UninstallCoreFailure::packageDatabaseUnavailable,
      [&info, path](const char* entry) -> CoreStatus {
        const std::string_view name = entry;
        // An entry named just ".list" is as long as the suffix and is skipped, as are hidden
        // names.
        if (name.size() <= listSuffix.size() || !name.ends_with(listSuffix) ||
            name.starts_with('.')) {
          return {};
        }
        const CoreExpected<std::string> list = readList(info->fd(), entry);
        if (!list) {
          return Unexpected(list.error());
        }
        if (listNames(*list, path)) {
          return Unexpected(UninstallCoreFailure::plain(UninstallCoreFailure::packageOwned));
        }
        return {};
      });
}

}  // namespace corvane::PackageOwnership
