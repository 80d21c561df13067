#include <algorithm>
#include <charconv>
#include <dirent.h>
#include <memory>

#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/ProcFs.hpp>

namespace corvane::ProcFs {
namespace {

constexpr std::string_view deletedMark = " (deleted)";

std::optional<std::uint64_t> decimal(std::string_view text) {
  std::uint64_t value = 0;
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) {
    return std::nullopt;
  }
  return value;
}

std::string entryPath(std::string_view procRoot, std::int32_t pid, std::string_view file) {
  std::string path(procRoot);
  path += '/';
  path += std::to_string(pid);
  path += '/';
  path += file;
  return path;
}

struct DirectoryCloser {
  void operator()(DIR* stream) const { ::closedir(stream); }
};

}  // namespace

std::vector<std::int32_t> processIdentifiers(std::string_view procRoot) {
  std::vector<std::int32_t> pids;
  const std::unique_ptr<DIR, DirectoryCloser> folder(::opendir(std::string(procRoot).c_str()));
  if (!folder) {
    return pids;
  }
  while (const dirent* entry = ::readdir(folder.get())) {
    const std::optional<std::uint64_t> pid = decimal(entry->d_name);
    if (pid && *pid > 0 && *pid <= INT32_MAX) {
      pids.push_back(static_cast<std::int32_t>(*pid));
    }
  }
  std::sort(pids.begin(), pids.end());
  return pids;
}

std::optional<std::string> executablePath(std::string_view procRoot, std::int32_t pid) {
  std::optional<std::string> target =
      FileSystem::destinationOfSymbolicLink(entryPath(procRoot, pid, "exe"));
  if (!target || target->empty() || target->front() != '/') {
    return std::nullopt;
  }
  if (target->ends_with(deletedMark)) {
    target->resize(target->size() - deletedMark.size());
  }
  return FileSystem::resolvingSymlinks(*target);
}

std::optional<UserIds> userIds(std::string_view procRoot, std::int32_t pid) {
  const Result<std::string> status = FileSystem::readFile(entryPath(procRoot, pid, "status"));
  if (!status) {
    return std::nullopt;
  }
  return parseUserIds(*status);
}

std::optional<UserIds> parseUserIds(std::string_view statusText) {
  std::size_t start = 0;
  while (start < statusText.size()) {
    std::size_t end = statusText.find('\n', start);
    if (end == std::string_view::npos) {
      end = statusText.size();
    }
    std::string_view line = statusText.substr(start, end - start);
    start = end + 1;
    if (!line.starts_with("Uid:")) {
      continue;
    }
    line.remove_prefix(4);
    std::vector<std::uint64_t> ids;
    while (!line.empty()) {
      const std::size_t first = line.find_first_not_of(" \t");
      if (first == std::string_view::npos) {
        break;
      }
      line.remove_prefix(first);
      const std::size_t stop = line.find_first_of(" \t");
      const std::optional<std::uint64_t> id = decimal(line.substr(0, stop));
      if (!id || *id > UINT32_MAX) {
        return std::nullopt;
      }
      ids.push_back(*id);
      line.remove_prefix(stop == std::string_view::npos ? line.size() : stop);
    }
    if (ids.size() < 2) {
      return std::nullopt;
    }
    return UserIds{static_cast<uid_t>(ids[0]), static_cast<uid_t>(ids[1])};
  }
  return std::nullopt;
}

}  // namespace corvane::ProcFs
