// Facts about one process that every engine reads the same way from /proc/<pid>: the program it
// runs and the user it runs as. The /proc root is a parameter, so tests use fixture trees.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace corvane::ProcFs {

// The user ids of the "Uid:" line of /proc/<pid>/status.
struct UserIds {
  uid_t real = 0;
  uid_t effective = 0;

  bool operator==(const UserIds&) const = default;
};

// The process ids listed in `procRoot` (its numeric entries above 0), ascending.
[[nodiscard]] std::vector<std::int32_t> processIdentifiers(std::string_view procRoot);

// The path of the program `pid` runs: the text of /proc/<pid>/exe with symbolic links resolved.
// A program replaced or removed since it started is still named by its path (the kernel's
// " (deleted)" mark is dropped). Nothing when the link cannot be read: the process is gone, is a
// kernel thread, or belongs to another user.
[[nodiscard]] std::optional<std::string> executablePath(std::string_view procRoot,
                                                        std::int32_t pid);

// The real and effective user of `pid`; nothing when its status cannot be read or parsed.
[[nodiscard]] std::optional<UserIds> userIds(std::string_view procRoot, std::int32_t pid);

// The "Uid:" line of a /proc/<pid>/status text; nothing when missing or malformed.
[[nodiscard]] std::optional<UserIds> parseUserIds(std::string_view statusText);

}  // namespace corvane::ProcFs
