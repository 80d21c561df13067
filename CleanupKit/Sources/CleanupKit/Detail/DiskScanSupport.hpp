// Small pieces every disk usage walk shares: child paths, status figures and checked opens.
#pragma once

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <limits>
#include <string>
#include <string_view>

#include <sys/stat.h>

#include <CleanupKit/DiskUsage/FileIdentity.hpp>
#include <PlatformKit/UniqueFd.hpp>

namespace corvane::Detail {

using MonotonicClock = std::chrono::steady_clock;

// The flags every walk opens folders with: read only, a folder, never through a final link.
inline constexpr int directoryOpenFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// "/" and the name under "/", else the folder, "/" and the name.
[[nodiscard]] inline std::string childPath(std::string_view folder, std::string_view name) {
  std::string path;
  path.reserve(folder.size() + 1 + name.size());
  if (folder != "/") {
    path.append(folder);
  }
  path.push_back('/');
  path.append(name);
  return path;
}

[[nodiscard]] inline std::uint64_t nonNegative(std::int64_t value) {
  return value < 0 ? 0 : static_cast<std::uint64_t>(value);
}

// Blocks × 512; negative counts are 0 and a count too large for 64 bits saturates.
[[nodiscard]] inline std::uint64_t allocatedBytes(std::int64_t blocks) {
  const std::uint64_t count = nonNegative(blocks);
  constexpr std::uint64_t limit = std::numeric_limits<std::uint64_t>::max() / 512;
  return count > limit ? std::numeric_limits<std::uint64_t>::max() : count * 512;
}

[[nodiscard]] inline FileIdentity identityOf(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

[[nodiscard]] inline bool isDataless(const DatalessProbe& probe, const FileIdentity& identity) {
  return probe && probe(identity);
}

// Opens the folder `name` of `parent` (AT_FDCWD with an absolute path for a root) and accepts it
// only when it is still the object `expected` describes. Gives the descriptor, or nothing with
// `changed` set when the opened folder is another one or cannot be examined.
struct CheckedOpen {
  UniqueFd descriptor;
  bool openFailed = false;
  bool changed = false;
  int error = 0;
};

[[nodiscard]] inline CheckedOpen openCheckedDirectory(int parent, const char* name,
                                                      const struct stat& expected) {
  CheckedOpen result;
  result.descriptor = UniqueFd(::openat(parent, name, directoryOpenFlags));
  if (!result.descriptor) {
    result.error = errno;
    result.openFailed = true;
    return result;
  }
  struct stat opened {};
  if (::fstat(result.descriptor.get(), &opened) != 0 || opened.st_dev != expected.st_dev ||
      opened.st_ino != expected.st_ino) {
    result.descriptor.reset();
    result.changed = true;
  }
  return result;
}

// Seconds from `start` to now on the monotonic clock.
[[nodiscard]] inline double secondsSince(MonotonicClock::time_point start) {
  return std::chrono::duration<double>(MonotonicClock::now() - start).count();
}

}  // namespace corvane::Detail
