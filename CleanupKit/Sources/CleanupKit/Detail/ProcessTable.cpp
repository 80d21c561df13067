/*
 * Lists processes in one pass over the proc folder: a name that reads as a process id gives an
 * entry, with the owner from fstatat and the program from its "exe" link. Both lookups start from
 * the open folder's descriptor. A failed status skips the entry, while an unreadable link only
 * leaves its path empty.
 */
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>

#include <CleanupKit/Detail/DirectoryStream.hpp>
#include <CleanupKit/Detail/ProcessTable.hpp>

namespace corvane::Detail::ProcessTable {
namespace {

std::optional<pid_t> processIdentifier(std::string_view name) {
  // At most nine digits fit a 32-bit pid_t, so std::stol cannot throw here and the cast loses
  // nothing.
  if (name.empty() || name.size() > 9 || name.find_first_not_of("0123456789") != name.npos) {
    return std::nullopt;
  }
  const pid_t pid = static_cast<pid_t>(std::stol(std::string(name)));
  return pid > 0 ? std::optional<pid_t>(pid) : std::nullopt;
}

std::optional<std::string> executableLink(int procDescriptor, const std::string& name) {
  const std::string link = name + "/exe";
  std::string target(4096, '\0');
  const ssize_t length = ::readlinkat(procDescriptor, link.c_str(), target.data(), target.size());
  // readlinkat cuts a long target silently, so a full buffer counts as failure; 4095 bytes is the
  // longest accepted.
  if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) {
    return std::nullopt;
  }
  target.resize(static_cast<std::size_t>(length));
  // The kernel marks a program that was replaced or removed since it started.
  constexpr std::string_view deleted = " (deleted)";
  if (target.ends_with(deleted)) {
    target.erase(target.size() - deleted.size());
  }
  return target;
}

}  // namespace

std::optional<std::vector<Entry>> entries(std::string_view procRoot) {
  UniqueFd descriptor(::open(std::string(procRoot).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!descriptor) {
    return std::nullopt;
  }
  std::optional<detail::DirectoryStream> stream =
      detail::DirectoryStream::adopt(std::move(descriptor));
  if (!stream) {
    return std::nullopt;
  }
  std::vector<Entry> found;
  while (const dirent* entry = stream->next()) {
    const std::optional<pid_t> pid = processIdentifier(entry->d_name);
    if (!pid) {
      continue;
    }
    struct stat status {};
    if (::fstatat(stream->descriptor(), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
      continue;
    }
    found.push_back(
        Entry{*pid, status.st_uid, executableLink(stream->descriptor(), entry->d_name)});
  }
  // This needs next() to clear errno before each read, since a failed lookup in the loop can leave
  // it set.
  if (errno != 0) {
    return std::nullopt;
  }
  return found;
}

}  // namespace corvane::Detail::ProcessTable
