#include <algorithm>
#include <array>
#include <fcntl.h>
#include <unistd.h>

#include <CleanupKit/Detail/DirectoryStream.hpp>
#include <CleanupKit/Guards/ProcessHoldings.hpp>
#include <PlatformKit/KernelText.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/ProcFs.hpp>
#include <PlatformKit/UniqueFd.hpp>

namespace corvane {
namespace {

constexpr std::string_view deletedMark = " (deleted)";

std::string_view withoutDeletedMark(std::string_view path) {
  if (path.ends_with(deletedMark)) {
    path.remove_suffix(deletedMark.size());
  }
  return path;
}

// The target of the link `name` in the folder `folder`; nothing when it cannot be read.
std::optional<std::string> linkTarget(int folder, const char* name) {
  std::array<char, 4096> buffer{};
  const ssize_t length = ::readlinkat(folder, name, buffer.data(), buffer.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) {
    return std::nullopt;
  }
  return std::string(buffer.data(), static_cast<std::size_t>(length));
}

// The whole content of the file `name` in `folder`; nothing when it cannot be read.
std::optional<std::string> contentOf(int folder, const char* name) {
  const UniqueFd file(::openat(folder, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!file) {
    return std::nullopt;
  }
  std::string content;
  std::array<char, 65536> buffer{};
  for (;;) {
    const ssize_t count = ::read(file.get(), buffer.data(), buffer.size());
    if (count < 0) {
      return std::nullopt;
    }
    if (count == 0) {
      return content;
    }
    content.append(buffer.data(), static_cast<std::size_t>(count));
  }
}

// Collects the held paths that lie in one of the watched folders.
class Collector {
 public:
  explicit Collector(const std::vector<std::string>& folders) : folders_(folders) {}

  void add(std::string_view path) {
    if (std::any_of(folders_.begin(), folders_.end(), [&](const std::string& folder) {
          return Path::isEqualOrUnder(path, folder);
        })) {
      paths_.emplace_back(path);
    }
  }

  void addLink(int folder, const char* name) {
    if (const std::optional<std::string> target = linkTarget(folder, name)) {
      if (const std::optional<std::string_view> path = ProcessHoldings::linkedPath(*target)) {
        add(*path);
      }
    }
  }

  // One process: its working folder, every open file and every mapped file. A process without a
  // program to name (a kernel thread, one that has ended, another user's) holds nothing this
  // user could see: it costs one question.
  void addProcess(int process) {
    if (!linkTarget(process, "exe")) {
      return;
    }
    addLink(process, "cwd");
    std::optional<Detail::DirectoryStream> descriptors = Detail::DirectoryStream::adopt(
        UniqueFd(::openat(process, "fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
    if (descriptors) {
      while (const dirent* entry = descriptors->next()) {
        if (entry->d_name[0] != '.') {
          addLink(descriptors->descriptor(), entry->d_name);
        }
      }
    }
    if (const std::optional<std::string> maps = contentOf(process, "maps")) {
      KernelText::forEachLine(*maps, [this](std::string_view line) {
        if (const std::optional<std::string_view> path = ProcessHoldings::mappedPath(line)) {
          add(*path);
        }
      });
    }
  }

  std::vector<std::string> take() { return std::move(paths_); }

 private:
  const std::vector<std::string>& folders_;
  std::vector<std::string> paths_;
};

}  // namespace

std::optional<ProcessHoldings> ProcessHoldings::read(std::string_view procRoot,
                                                     const std::vector<std::string>& folders) {
  const Result<std::vector<std::int32_t>> pids = ProcFs::processIdentifiers(procRoot);
  if (!pids) {
    return std::nullopt;
  }
  const UniqueFd root(
      ::open(std::string(procRoot).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_PATH));
  if (!root) {
    return std::nullopt;
  }
  Collector collector(folders);
  if (const std::optional<std::string> sockets = contentOf(root.get(), "net/unix")) {
    KernelText::forEachLine(*sockets, [&collector](std::string_view line) {
      if (const std::optional<std::string_view> path = ProcessHoldings::socketPath(line)) {
        collector.add(*path);
      }
    });
  }
  for (const std::int32_t pid : *pids) {
    const UniqueFd process(::openat(root.get(), std::to_string(pid).c_str(),
                                    O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_PATH));
    if (process) {
      collector.addProcess(process.get());
    }
  }
  return ProcessHoldings(collector.take());
}

ProcessHoldings::ProcessHoldings(std::vector<std::string> paths) : paths_(std::move(paths)) {
  std::sort(paths_.begin(), paths_.end());
  paths_.erase(std::unique(paths_.begin(), paths_.end()), paths_.end());
}

bool ProcessHoldings::holdsAnythingIn(std::string_view path) const {
  if (std::binary_search(paths_.begin(), paths_.end(), path)) {
    return true;
  }
  // Everything inside `path` sorts right after `path` + "/".
  const std::string inside = path == "/" ? std::string("/") : std::string(path) + "/";
  const auto next = std::lower_bound(paths_.begin(), paths_.end(), inside);
  return next != paths_.end() && next->starts_with(inside);
}

std::optional<std::string_view> ProcessHoldings::mappedPath(std::string_view line) {
  // address, permissions, offset, device and inode, each followed by blanks.
  for (int field = 0; field < 5; ++field) {
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string_view::npos) {
      return std::nullopt;
    }
    line.remove_prefix(start);
    const std::size_t end = line.find(' ');
    if (end == std::string_view::npos) {
      return std::nullopt;
    }
    line.remove_prefix(end);
  }
  const std::size_t start = line.find_first_not_of(' ');
  if (start == std::string_view::npos || line[start] != '/') {
    return std::nullopt;
  }
  return withoutDeletedMark(line.substr(start));
}

std::optional<std::string_view> ProcessHoldings::socketPath(std::string_view line) {
  const std::vector<std::string_view> fields = KernelText::fields(line);
  if (fields.size() < 8 || !fields[7].starts_with('/')) {
    return std::nullopt;
  }
  // A path with blanks is cut into fields: it runs to the end of the line.
  return KernelText::trimmed(line.substr(static_cast<std::size_t>(fields[7].data() - line.data())));
}

std::optional<std::string_view> ProcessHoldings::linkedPath(std::string_view target) {
  if (!target.starts_with('/')) {
    return std::nullopt;
  }
  return withoutDeletedMark(target);
}

}  // namespace corvane
